/*
 * Keeps each object's placement as values relative to its parent and works out world values on
 * demand by climbing the parent chain, so a moved parent carries its children along with nothing
 * to refresh. The world setters go the other way, undoing the parent's placement before they store
 * a local value. Re-parenting changes both ends of the link, then tells the owning object.
 */
#include "platform/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/Log.h"
#include "platform/SceneObject.h"

namespace lh {

glm::mat4 Transform::LocalToWorld() const {
  glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                    glm::scale(glm::mat4(1.0f), localScale_);
  // Read right to left: scale, then turn, then move, and the parents last. With scale 2, a turn of
  // 90 and position (5, 0), the point (1, 0) becomes (2, 0), (0, 2) and finally (5, 2).
  return parent_ ? parent_->LocalToWorld() * local : local;
}

glm::vec3 Transform::Position() const {
  if (!parent_) return localPosition_;
  return parent_->TransformPoint(localPosition_);
}

void Transform::SetPosition(glm::vec3 worldPosition) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPosition) : worldPosition;
}

glm::quat Transform::Rotation() const {
  return parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(glm::quat worldRotation) {
  glm::quat q = parent_ ? glm::inverse(parent_->Rotation()) * worldRotation : worldRotation;
  localRotation_ = glm::normalize(q);
}

float Transform::RotationZ() const {
  glm::vec3 right = Right();
  float degrees = glm::degrees(std::atan2(right.y, right.x));
  // atan2 gives -180 to 180, so -90 becomes 270. A tiny negative angle plus 360 can round to
  // exactly 360, which the next test folds to 0.
  if (degrees < 0.0f) degrees += 360.0f;
  if (degrees >= 360.0f) degrees -= 360.0f;
  return degrees;
}

void Transform::SetRotationZ(float degrees) {
  SetRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)));
}

glm::vec3 Transform::LossyScale() const {
  return parent_ ? parent_->LossyScale() * localScale_ : localScale_;
}

void Transform::Translate(glm::vec3 v, Space space) {
  glm::vec3 worldDelta = space == Space::Self ? Rotation() * v : v;
  SetPosition(Position() + worldDelta);
}

void Transform::RotateZ(float degrees, Space space) {
  glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1));
  if (space == Space::Self) {
    localRotation_ = glm::normalize(localRotation_ * turn);
  } else {
    SetRotation(turn * Rotation());
  }
}

glm::vec3 Transform::TransformPoint(glm::vec3 local) const {
  return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 world) const {
  return glm::vec3(glm::inverse(LocalToWorld()) * glm::vec4(world, 1.0f));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
  if (owner_->IsDestroyed() || (parent && parent->Object().IsDestroyed())) return;
  if (parent && parent->Object().IsTemplate() != owner_->IsTemplate()) {
    Log::Error(Concat("Cannot put \"", owner_->Path(), "\" under \"", parent->Object().Path(),
                      "\": templates and level objects do not mix"));
    return;
  }
  // Read before the link changes, since all three are worked out through parent_.
  glm::vec3 position = Position();
  glm::quat rotation = Rotation();
  glm::vec3 scale = LossyScale();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(position);
    SetRotation(rotation);
    glm::vec3 parentScale = parent_ ? parent_->LossyScale() : glm::vec3(1.0f);
    // A world scale of 2 under a parent scale of 4 is stored as 0.5. An axis the parent scales to
    // 0 cannot be divided out and takes the world value as it is.
    for (int i = 0; i < 3; ++i) localScale_[i] = parentScale[i] != 0.0f ? scale[i] / parentScale[i] : scale[i];
  }
  owner_->HierarchyChanged();
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* node = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    // The first child of that name is followed without backtracking: with two children "a", a "b"
    // under the second is not found.
    for (Transform* child : node->children_) {
      if (child->Object().Name() == name) {
        next = child;
        break;
      }
    }
    if (!next) return nullptr;
    node = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return node == this ? nullptr : const_cast<Transform*>(node);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

}  // namespace lh
