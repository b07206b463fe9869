#include "platform/FocusNavigator.h"

#include <algorithm>
#include <cmath>

#include "platform/Input.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "platform/UiLayout.h"
#include "platform/World.h"

namespace lh {
namespace {

// Every scope that is live now, in any world.
std::vector<FocusScope*>& LiveScopes() {
  static std::vector<FocusScope*> scopes;
  return scopes;
}
uint64_t showings = 0;

// A button or slider that a press or drag would work now.
bool Workable(const SceneObject& object) {
  if (const Button* b = object.GetComponent<Button>(); b && b->IsLive() && b->interactable) return true;
  const Slider* s = object.GetComponent<Slider>();
  return s && s->IsLive() && s->interactable;
}

void Collect(SceneObject& object, std::vector<SceneObject*>& out, bool root) {
  if (!object.ActiveInHierarchy()) return;
  if (!root && object.GetComponent<FocusScope>()) return;  // a nested screen keeps its own
  if (Workable(object)) out.push_back(&object);
  for (Transform* child : object.GetTransform().Children()) Collect(child->Object(), out, false);
}

}  // namespace

FocusScope::~FocusScope() { std::erase(LiveScopes(), this); }

void FocusScope::Authored(Fields& f) { LH_FIELDS(f, wrap, back); }

void FocusScope::LiveChanged(bool live) {
  std::erase(LiveScopes(), this);
  if (!live) return;
  LiveScopes().push_back(this);
  shownAt_ = ++showings;
}

FocusScope* FocusScope::Top(const World& world) {
  FocusScope* top = nullptr;
  for (FocusScope* s : LiveScopes())
    if (s->IsLive() && &s->GetWorld() == &world && (!top || s->shownAt_ > top->shownAt_) && !BlockedByFade(s->Object()))
      top = s;
  return top;
}

void FocusScope::Controls(std::vector<SceneObject*>& out) const {
  out.clear();
  Collect(Object(), out, true);
}

const SceneObject* FocusNavigator::Focused() const {
  const SceneObject* o = focused_.Get();
  return o && scope_ && Workable(*o) ? o : nullptr;
}

void FocusNavigator::Step(World& world) {
  FocusScope* scope = FocusScope::Top(world);
  if (!scope) {
    scope_.Reset();
    focused_.Reset();
    return;
  }
  std::vector<SceneObject*>& buttons = controls_;
  scope->Controls(buttons);
  auto at = std::find(buttons.begin(), buttons.end(), focused_.Get());
  if (scope_.Get() != scope || at == buttons.end()) {
    // A screen that has just come up, or a focused button that went away: the first one.
    scope_ = scope;
    focused_ = buttons.empty() ? nullptr : buttons.front();
    return;
  }
  const Input& input = world.GetInput();
  if (input.ButtonDown("MenuBack")) {
    if (Button* back = scope->back.Get()) back->Click();
    return;
  }
  glm::vec2 dir{0.0f};
  if (input.ButtonDown("MenuUp"))
    dir = {0.0f, 1.0f};
  else if (input.ButtonDown("MenuDown"))
    dir = {0.0f, -1.0f};
  else if (input.ButtonDown("MenuLeft"))
    dir = {-1.0f, 0.0f};
  else if (input.ButtonDown("MenuRight"))
    dir = {1.0f, 0.0f};
  // A focused slider takes Left and Right for itself: a tenth of its range a press.
  if (Slider* slider = (*at)->GetComponent<Slider>(); slider && dir.x != 0.0f) {
    slider->SetValue(slider->Value() + dir.x * (slider->MaxValue() - slider->MinValue()) / 10.0f);
    return;
  }
  if (dir != glm::vec2(0.0f)) {
    size_t from = static_cast<size_t>(at - buttons.begin());
    focused_ = buttons[Move(world, buttons, from, dir, scope->wrap)];
    return;
  }
  if (input.ButtonDown("MenuPress"))
    if (Button* button = (*at)->GetComponent<Button>()) button->Click();
}

size_t FocusNavigator::Move(World& world, const std::vector<SceneObject*>& buttons, size_t from, glm::vec2 dir,
                            bool wrap) {
  // Where the buttons are drawn, laid out only when a key asks (menus are small).
  UiLayout layout;
  layout.Build(world);
  std::vector<glm::vec2> centre(buttons.size());
  bool placed = true;
  for (size_t i = 0; i < buttons.size(); ++i) {
    const UiNode* node = layout.NodeOf(*buttons[i]);
    placed = placed && node;
    if (node) centre[i] = (node->box.min + node->box.max) * 0.5f;
  }
  constexpr float kSame = 1.0f;  // reference pixels: closer than this is the same row or column
  bool anyOffAxis = false;
  if (placed)
    for (size_t i = 0; i < buttons.size(); ++i)
      anyOffAxis = anyOffAxis || std::abs(glm::dot(centre[i] - centre[from], dir)) > kSame;
  auto n = static_cast<ptrdiff_t>(buttons.size());
  if (!anyOffAxis) {
    // Nothing lies that way (one row, one column, or not laid out): the screen's order, Up
    // and Left back, Down and Right on.
    ptrdiff_t step = dir.y > 0.0f || dir.x < 0.0f ? -1 : 1;
    ptrdiff_t i = static_cast<ptrdiff_t>(from) + step;
    return static_cast<size_t>(wrap ? (i + n) % n : std::clamp<ptrdiff_t>(i, 0, n - 1));
  }
  // The nearest button that way, a sideways offset counting double; past the edge, the one
  // farthest the other way (the top row from the bottom one).
  glm::vec2 side{-dir.y, dir.x};
  size_t best = from;
  float bestScore = 0.0f;
  bool found = false;
  for (int pass = 0; pass < (wrap ? 2 : 1) && !found; ++pass) {
    for (size_t i = 0; i < buttons.size(); ++i) {
      glm::vec2 d = centre[i] - centre[from];
      float along = glm::dot(d, dir), across = std::abs(glm::dot(d, side));
      if (pass == 0 ? along <= kSame : along >= -kSame) continue;
      float score = pass == 0 ? along + 2.0f * across : along + 0.25f * across;
      if (!found || score < bestScore) {
        best = i;
        bestScore = score;
        found = true;
      }
    }
  }
  return best;
}

}  // namespace lh
