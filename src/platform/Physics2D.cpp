/*
 * Keeps one Box2D sensor body per live collider and turns new overlaps into pairs of collider
 * handles. A step first walks the world's colliders, creating bodies for those that have none and
 * copying shape and pose across, then lets Box2D find contacts, and finally hands them to the
 * caller. Bodies live in slots addressed by an index that the collider stores in body_ and the
 * fixture carries as user data, which is how a contact leads back to its colliders. Freed slots
 * are reused, so the slot, the free list and body_ have to change together.
 */
#include "platform/Physics2D.h"

#include <algorithm>
#include <cmath>

#include <box2d/box2d.h>

#include "platform/SceneObject.h"
#include "platform/World.h"

namespace lh {

// Box2D 2.4 as used here:
// - Kinematic bodies never touch each other, so every trigger is a dynamic body with gravity
//   scale 0, moved by SetTransform.
// - A body moved only by SetTransform falls asleep and loses its contact events: sleeping is off.
// - Creating or destroying bodies inside a contact callback aborts: the listener only records,
//   and the world dispatches after the step.
// - The step runs with a time step of 0: contacts are found and updated, nothing is integrated.
struct Physics2D::Impl : b2ContactListener, b2ContactFilter {
  struct Body {
    b2Body* body = nullptr;
    Collider2D* collider = nullptr;
    ObjectId owner;
    // What the body was last given, to skip unchanged poses.
    glm::vec2 position{NAN};
    // NaN equals nothing, itself included, so a fresh slot fails the comparisons in Sync and is
    // sure to get its shape and first transform.
    glm::quat rotation{NAN, NAN, NAN, NAN};
    glm::vec2 scale{NAN};
    ColliderShape shape = ColliderShape::Box;
    glm::vec2 size{NAN}, offset{NAN};
    float radius = NAN;
  };

  explicit Impl(World& w) : world(w), b2world(b2Vec2(0.0f, 0.0f)) {
    b2world.SetContactListener(this);
    b2world.SetContactFilter(this);
    b2world.SetAllowSleeping(false);
  }

  void BeginContact(b2Contact* contact) override {
    begun.emplace_back(contact->GetFixtureA()->GetUserData().pointer, contact->GetFixtureB()->GetUserData().pointer);
  }
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    // Two colliders of one object never touch each other.
    return bodies[a->GetUserData().pointer].owner != bodies[b->GetUserData().pointer].owner;
  }

  // Reuses the last freed slot or grows the vector. The body has no fixture yet and can touch
  // nothing until Sync has given it a shape.
  int32_t Create(Collider2D& collider) {
    int32_t index;
    if (!freeBodies.empty()) {
      index = freeBodies.back();
      freeBodies.pop_back();
    } else {
      index = static_cast<int32_t>(bodies.size());
      bodies.emplace_back();
    }
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.gravityScale = 0.0f;
    def.allowSleep = false;
    def.fixedRotation = true;
    // Taken only after the vector has grown, because emplace_back may move the elements.
    Body& b = bodies[index];
    b = Body{};
    b.body = b2world.CreateBody(&def);
    b.collider = &collider;
    b.owner = collider.Object().Id();
    return index;
  }

  void Reshape(int32_t index, glm::vec2 scale) {
    Body& b = bodies[index];
    const Collider2D& c = *b.collider;
    b.scale = scale;
    b.shape = c.shape;
    b.size = c.size;
    b.offset = c.offset;
    b.radius = c.radius;
    glm::vec2 absScale = glm::abs(scale);
    // The offset keeps the sign of the scale while the extents drop it: offset 0.5 at scale -1
    // puts the centre at -0.5, so a mirrored object mirrors its collider.
    b2Vec2 center(c.offset.x * scale.x, c.offset.y * scale.y);
    b2Fixture* fixture = b.body->GetFixtureList();
    // True for circle to circle and box to box. A body without a fixture gives false and gets one
    // from Replace.
    bool sameKind = fixture && (fixture->GetType() == b2Shape::e_circle) == (c.shape == ColliderShape::Circle);
    if (c.shape == ColliderShape::Circle) {
      // Radius 0.5 at scale (2, -3) gives 1.5. The lower bound keeps a zero radius or scale from
      // making a degenerate shape.
      float r = std::max(c.radius * std::max(absScale.x, absScale.y), 0.001f);
      if (sameKind) {
        // In place, so an ongoing contact stays one contact.
        auto* circle = static_cast<b2CircleShape*>(fixture->GetShape());
        circle->m_radius = r;
        circle->m_p = center;
        fixture->Refilter();
        return;
      }
      b2CircleShape circle;
      circle.m_radius = r;
      circle.m_p = center;
      Replace(index, circle);
    } else {
      // SetAsBox takes half extents: width 2 at x scale 3 gives hx 3.
      float hx = std::max(0.5f * c.size.x * absScale.x, 0.001f);
      float hy = std::max(0.5f * c.size.y * absScale.y, 0.001f);
      if (sameKind) {
        static_cast<b2PolygonShape*>(fixture->GetShape())->SetAsBox(hx, hy, center, 0.0f);
        fixture->Refilter();
        return;
      }
      b2PolygonShape box;
      box.SetAsBox(hx, hy, center, 0.0f);
      Replace(index, box);
    }
  }

  // A body holds at most one fixture, so dropping the head of the list is enough. CreateFixture
  // clones the shape, which lets callers pass one from their stack.
  void Replace(int32_t index, const b2Shape& shape) {
    b2Body* body = bodies[index].body;
    if (b2Fixture* old = body->GetFixtureList()) body->DestroyFixture(old);
    b2FixtureDef def;
    def.shape = &shape;
    def.isSensor = true;
    def.density = 0.0f;
    // An index stays right when the vector moves its elements; a pointer to the Body would not.
    def.userData.pointer = static_cast<uintptr_t>(index);
    body->CreateFixture(&def);
  }

  void Sync(int32_t index) {
    Body& b = bodies[index];
    const Collider2D& c = *b.collider;
    const Transform& t = c.Object().GetTransform();
    glm::vec3 scale3 = t.LossyScale();
    glm::vec2 scale(scale3.x, scale3.y);
    if (scale != b.scale || c.shape != b.shape || c.size != b.size || c.offset != b.offset || c.radius != b.radius)
      Reshape(index, scale);
    glm::vec3 p = t.Position();
    glm::quat q = t.Rotation();
    glm::vec2 position(p.x, p.y);
    if (position == b.position && q == b.rotation) return;
    b.position = position;
    b.rotation = q;
    // Reduces the 3D rotation to the direction of the x axis in the xy plane: a quarter turn about
    // z gives (0, 1, 0), and atan2(1, 0) is pi/2.
    glm::vec3 right = q * glm::vec3(1, 0, 0);
    b.body->SetTransform(b2Vec2(p.x, p.y), std::atan2(right.y, right.x));
  }

  World& world;
  b2World b2world;
  std::vector<Body> bodies;
  std::vector<int32_t> freeBodies;
  std::vector<std::pair<uintptr_t, uintptr_t>> begun;
};

Physics2D::Physics2D(World& world) : impl_(std::make_unique<Impl>(world)) {}
Physics2D::~Physics2D() = default;

size_t Physics2D::BodyCount() const { return impl_->bodies.size() - impl_->freeBodies.size(); }

// Disabling keeps the slot and the body but drops its contacts, so a collider switched on again
// inside another one begins a new contact.
void Physics2D::SetLive(Collider2D& collider, bool live) {
  if (collider.body_ < 0) return;  // made at the next step
  impl_->bodies[collider.body_].body->SetEnabled(live);
}

void Physics2D::Remove(Collider2D& collider) {
  if (collider.body_ < 0) return;
  Impl::Body& b = impl_->bodies[collider.body_];
  impl_->b2world.DestroyBody(b.body);
  // Emptied before the slot is offered for reuse; with body_ back at -1 a second call does
  // nothing.
  b = Impl::Body{};
  impl_->freeBodies.push_back(collider.body_);
  collider.body_ = -1;
}

void Physics2D::Step(std::vector<Contact>& begun) {
  Impl& impl = *impl_;
  impl.world.ForEach<Collider2D>([&](Collider2D& collider) {
    // A collider that has never been live gets no body, and one switched off catches up with its
    // transform in the first step after it is live again.
    if (!collider.IsLive()) return;
    if (collider.body_ < 0) collider.body_ = impl.Create(collider);
    impl.Sync(collider.body_);
  });
  impl.begun.clear();
  impl.b2world.Step(0.0f, 1, 1);
  for (auto [a, b] : impl.begun) {
    Collider2D* ca = impl.bodies[a].collider;
    Collider2D* cb = impl.bodies[b].collider;
    // Weak handles, so the pair can be tested if an object is destroyed before the caller gets to
    // it.
    if (ca && cb) begun.emplace_back(Ref<Collider2D>(ca), Ref<Collider2D>(cb));
  }
}

Collider2D::~Collider2D() {
  // The world and its physics must still exist here, since the body is given back through them.
  if (body_ >= 0) GetWorld().GetPhysics().Remove(*this);
}

void Collider2D::LiveChanged(bool live) { GetWorld().GetPhysics().SetLive(*this, live); }

void Collider2D::Authored(Fields& f) { LH_FIELDS(f, shape, size, radius, offset); }

}  // namespace lh
