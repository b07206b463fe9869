// Where every UI widget sits on screen. Canvases are laid out in reference pixels
// (1920x1080, y up, origin bottom left); the backend scales that to the window.
// Shared by drawing and by clicks, so what is hit is what is drawn.
#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace lh {

class World;
class SceneObject;

struct UiBox {
  glm::vec2 min{0.0f}, max{0.0f};
  glm::vec2 Size() const { return max - min; }
  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

struct UiNode {
  SceneObject* object;
  UiBox box;
  float alpha;        // product of the fade groups above and at it
  bool interactable;  // no fade group above it says otherwise
};

class UiLayout {
 public:
  static constexpr glm::vec2 kReference{1920.0f, 1080.0f};

  // Lays out every active canvas, lowest sorting order first; nodes come in drawing order
  // (parents before children, children in order).
  void Build(World& world);
  const std::vector<UiNode>& Nodes() const { return nodes_; }
  // The topmost live, interactable button or slider under a point, or nullptr.
  const UiNode* ControlAt(glm::vec2 point) const;
  const UiNode* NodeOf(const SceneObject& object) const;

 private:
  void Visit(SceneObject& object, const UiBox& parent, float alpha, bool interactable);
  std::vector<UiNode> nodes_;
  std::vector<SceneObject*> scratch_;
};

}  // namespace lh
