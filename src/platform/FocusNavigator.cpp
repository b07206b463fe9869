#include "platform/FocusNavigator.h"

#include <algorithm>

#include "platform/Input.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "platform/World.h"

namespace lh {
namespace {

// Every scope that is live now, in any world.
std::vector<FocusScope*>& LiveScopes() {
  static std::vector<FocusScope*> scopes;
  return scopes;
}
uint64_t showings = 0;

void Collect(const SceneObject& object, std::vector<Button*>& out, bool root) {
  if (!object.ActiveInHierarchy()) return;
  if (!root && object.GetComponent<FocusScope>()) return;  // a nested screen keeps its own
  if (Button* b = object.GetComponent<Button>(); b && b->IsLive() && b->interactable) out.push_back(b);
  for (Transform* child : object.GetTransform().Children()) Collect(child->Object(), out, false);
}

}  // namespace

FocusScope::~FocusScope() { std::erase(LiveScopes(), this); }

void FocusScope::Authored(Fields& f) { f("wrap", wrap); }

void FocusScope::LiveChanged(bool live) {
  std::erase(LiveScopes(), this);
  if (!live) return;
  LiveScopes().push_back(this);
  shownAt_ = ++showings;
}

FocusScope* FocusScope::Top(const World& world) {
  FocusScope* top = nullptr;
  for (FocusScope* s : LiveScopes())
    if (s->IsLive() && &s->GetWorld() == &world && (!top || s->shownAt_ > top->shownAt_)) top = s;
  return top;
}

void FocusScope::Buttons(std::vector<Button*>& out) const {
  out.clear();
  Collect(Object(), out, true);
}

const SceneObject* FocusNavigator::Focused() const {
  const SceneObject* o = focused_.Get();
  const Button* b = o ? o->GetComponent<Button>() : nullptr;
  return b && b->IsLive() && b->interactable && scope_ ? o : nullptr;
}

void FocusNavigator::Step(World& world) {
  FocusScope* scope = FocusScope::Top(world);
  if (!scope) {
    scope_.Reset();
    focused_.Reset();
    return;
  }
  std::vector<Button*> buttons;
  scope->Buttons(buttons);
  auto at = std::find_if(buttons.begin(), buttons.end(),
                         [&](const Button* b) { return &b->Object() == focused_.Get(); });
  if (scope_.Get() != scope || at == buttons.end()) {
    // A screen that has just come up, or a focused button that went away: the first one.
    scope_ = scope;
    focused_ = buttons.empty() ? nullptr : &buttons.front()->Object();
    return;
  }
  const Input& input = world.GetInput();
  int step = (input.ButtonDown("MenuDown") || input.ButtonDown("MenuRight")) -
             (input.ButtonDown("MenuUp") || input.ButtonDown("MenuLeft"));
  if (step != 0) {
    auto n = static_cast<ptrdiff_t>(buttons.size());
    ptrdiff_t i = (at - buttons.begin()) + step;
    i = scope->wrap ? (i + n) % n : std::clamp<ptrdiff_t>(i, 0, n - 1);
    focused_ = &buttons[static_cast<size_t>(i)]->Object();
    return;
  }
  if (input.ButtonDown("MenuPress")) (*at)->Click();
}

}  // namespace lh
