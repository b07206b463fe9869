/*
 * Flattens the live canvases' object trees into a list of boxes in drawing order, then finds the
 * control under a point by searching that list from the back. Position, fade and clickability pass
 * down from parent to child during the walk. Nodes hold plain object pointers, so Build has to run
 * again once objects have been destroyed and before the list is used.
 */
#include "platform/UiLayout.h"

#include <algorithm>

#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "platform/World.h"

namespace lh {

void UiLayout::Build(World& world) {
  nodes_.clear();
  std::vector<Canvas*> canvases;
  world.ForEach<Canvas>([&](Canvas& c) {
    if (c.IsLive()) canvases.push_back(&c);
  });
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* canvas : canvases) {
    // A canvas inside another canvas is laid out with its parent.
    bool nested = false;
    for (SceneObject* p = canvas->Object().Parent(); p && !nested; p = p->Parent()) nested = p->GetComponent<Canvas>();
    if (!nested) Visit(canvas->Object(), UiBox{{0.0f, 0.0f}, kReference}, 1.0f, true);
  }
}

void UiLayout::Visit(SceneObject& object, const UiBox& parent, float alpha, bool interactable) {
  if (!object.ActiveInHierarchy()) return;
  UiBox box = parent;
  if (const UIRect* r = object.GetComponent<UIRect>(); r && !object.GetComponent<Canvas>()) {
    glm::vec2 size = parent.Size();
    glm::vec2 a0 = parent.min + size * r->anchorMin;
    glm::vec2 a1 = parent.min + size * r->anchorMax;
    // Default anchors and pivot of 0.5 with size 100 in a 1920x1080 parent give (910, 490) to
    // (1010, 590). With anchors 0 and 1, a size of -40 leaves a margin of 20 on every side.
    glm::vec2 extent = (a1 - a0) + r->size;
    glm::vec2 pivotAt = glm::mix(a0, a1, r->pivot) + r->position;
    box.min = pivotAt - extent * r->pivot;
    box.max = box.min + extent;
  }
  // Nested groups multiply, so 0.5 inside 0.5 draws at 0.25, and one group that refuses input
  // cannot be overruled further down.
  if (const FadeGroup* fade = object.GetComponent<FadeGroup>(); fade && fade->IsLive()) {
    alpha *= fade->Alpha();
    interactable = interactable && fade->interactable;
  }
  // Objects without a widget get a node too, so ControlAt can climb through them.
  nodes_.push_back({&object, box, alpha, interactable});
  for (Transform* child : object.GetTransform().Children()) Visit(child->Object(), box, alpha, interactable);
}

const UiNode* UiLayout::ControlAt(glm::vec2 point) const {
  // The topmost visible widget under the point takes the click; a label or picture inside a
  // button passes it up to the button. A panel over a button keeps it from the button.
  for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
    if (it->alpha <= 0.0f || !it->box.Contains(point)) continue;
    const SceneObject& o = *it->object;
    auto live = [](const Component* c) { return c && c->IsLive(); };
    bool target = live(o.GetComponent<Image>()) || live(o.GetComponent<TextLabel>()) ||
                  live(o.GetComponent<Button>()) || live(o.GetComponent<Slider>());
    if (!target) continue;
    for (const SceneObject* up = &o; up; up = up->Parent()) {
      const UiNode* node = NodeOf(*up);
      if (!node) break;
      const Button* b = up->GetComponent<Button>();
      const Slider* s = up->GetComponent<Slider>();
      if (live(b) || live(s)) {
        bool interactable = node->interactable && (b ? b->interactable : s->interactable);
        // A control that is switched off still ends the search, so the click does not reach what
        // lies beneath it.
        return interactable ? node : nullptr;
      }
    }
    return nullptr;
  }
  return nullptr;
}

const UiNode* UiLayout::NodeOf(const SceneObject& object) const {
  for (const UiNode& n : nodes_)
    if (n.object == &object) return &n;
  return nullptr;
}

}  // namespace lh
