// Position, rotation and scale of a scene object, relative to its parent.
// World units, x to the right, y up; rotation is a quaternion, in practice about z only.
#pragma once

#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace lh {

class SceneObject;

enum class Space { World, Self };

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& Object() const { return *owner_; }

  // --- Local values (relative to the parent) ---
  glm::vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(glm::vec3 p) { localPosition_ = p; }
  glm::quat LocalRotation() const { return localRotation_; }
  void SetLocalRotation(glm::quat q) { localRotation_ = glm::normalize(q); }
  glm::vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(glm::vec3 s) { localScale_ = s; }

  // --- World values ---
  glm::vec3 Position() const;
  void SetPosition(glm::vec3 worldPosition);
  glm::quat Rotation() const;
  void SetRotation(glm::quat worldRotation);
  // Rotation about z in degrees, in [0, 360).
  float RotationZ() const;
  void SetRotationZ(float degrees);
  // World scale, ignoring any skew from rotated parents.
  glm::vec3 LossyScale() const;

  glm::vec3 Up() const { return Rotation() * glm::vec3(0, 1, 0); }
  glm::vec3 Right() const { return Rotation() * glm::vec3(1, 0, 0); }

  // Moves by `v`, given in world coordinates or along the object's own axes.
  void Translate(glm::vec3 v, Space space);
  // Turns about the z axis by `degrees` (counter-clockwise), in world or own space.
  void RotateZ(float degrees, Space space = Space::Self);

  glm::mat4 LocalToWorld() const;
  glm::vec3 TransformPoint(glm::vec3 local) const;
  glm::vec3 InverseTransformPoint(glm::vec3 world) const;

  // --- Hierarchy ---
  Transform* Parent() const { return parent_; }
  // Re-parents; with worldPositionStays the object keeps its world position, rotation and scale.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  const std::vector<Transform*>& Children() const { return children_; }
  size_t ChildCount() const { return children_.size(); }
  Transform* Child(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  // The direct child with this name; "a/b" walks down a path. nullptr when there is none.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& ancestor) const;

 private:
  friend class World;

  SceneObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  glm::vec3 localPosition_{0.0f};
  glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale_{1.0f};
};

}  // namespace lh
