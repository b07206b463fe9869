// 2D trigger contacts. Every collider is a trigger: it reports when it begins to touch
// another, once per contact, to the behaviours of both objects. Colliders follow their
// transforms whatever moves them (scale included), and touch nothing while switched off.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Component.h"
#include "platform/EnumNames.h"
#include "platform/Ref.h"

namespace lh {

class World;

enum class ColliderShape : int32_t { Box, Circle };
LH_ENUM_NAMES(ColliderShape, {ColliderShape::Box, "Box"}, {ColliderShape::Circle, "Circle"})

class Collider2D : public Component {
 public:
  ~Collider2D() override;

  ColliderShape shape = ColliderShape::Box;
  glm::vec2 size{1.0f, 1.0f};    // box width and height, world units before the object's scale
  float radius = 0.5f;           // circle radius, before scale (the larger of x and y scale)
  glm::vec2 offset{0.0f, 0.0f};  // centre relative to the object, before scale

  void Authored(Fields& f) override;

 protected:
  void LiveChanged(bool live) override;

 private:
  friend class Physics2D;
  int32_t body_ = -1;
};

class Physics2D {
 public:
  using Contact = std::pair<Ref<Collider2D>, Ref<Collider2D>>;

  explicit Physics2D(World& world);
  ~Physics2D();
  Physics2D(const Physics2D&) = delete;
  Physics2D& operator=(const Physics2D&) = delete;

  // Moves every live collider to its object's pose and appends the contacts that began.
  void Step(std::vector<Contact>& begun);
  size_t BodyCount() const;

 private:
  friend class Collider2D;
  struct Impl;
  void SetLive(Collider2D& collider, bool live);
  void Remove(Collider2D& collider);
  std::unique_ptr<Impl> impl_;
};

}  // namespace lh
