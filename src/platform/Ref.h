// Weak handles to scene objects, their transforms and their components.
//
// A handle remembers its object by an id that carries a generation: once the object is
// destroyed the id goes stale and the handle tests empty, exactly like one that was never
// set. Game code keeps handles, never raw pointers, across frames and inside routines.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

namespace lh {

class SceneObject;
class Component;
class Transform;

struct ObjectId {
  uint32_t index = 0;       // 0 is never a live object
  uint32_t generation = 0;
  bool operator==(const ObjectId&) const = default;
};

// Process-wide table from ids to live objects. Ids of every world share it, so a handle that
// outlives its world (a class-wide field kept between tests) still tests empty.
class ObjectRegistry {
 public:
  static ObjectId Add(SceneObject* object);
  static void Remove(ObjectId id);
  static SceneObject* Resolve(ObjectId id) {
    auto& slots = Slots();
    if (id.index == 0 || id.index >= slots.size()) return nullptr;
    const Slot& slot = slots[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
  }
  static bool IsAlive(ObjectId id) { return Resolve(id) != nullptr; }

 private:
  struct Slot {
    SceneObject* object = nullptr;
    uint32_t generation = 1;
  };
  // Here, not out of line: every handle's test reads it.
  static std::vector<Slot>& Slots() {
    static std::vector<Slot> slots(1);  // slot 0 stays empty
    return slots;
  }
};

namespace detail {
ObjectId OwnerIdOf(const SceneObject* object);
ObjectId OwnerIdOf(const Component* component);
ObjectId OwnerIdOf(const Transform* transform);
}  // namespace detail

template <class T>
class Ref {
 public:
  using RefTarget = T;

  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target) {
    if (target) owner_ = detail::OwnerIdOf(target);
  }
  Ref(T& target) : Ref(&target) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : owner_(other.OwnerId()), ptr_(other.Get()) {
    if (!ptr_) owner_ = {};
  }

  // The target, or nullptr once it is gone.
  T* Get() const { return ObjectRegistry::IsAlive(owner_) ? ptr_ : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }

  void Reset() { *this = Ref(); }
  ObjectId OwnerId() const { return owner_; }

  // Identity of the target; two empty handles are equal.
  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  ObjectId owner_;
  T* ptr_ = nullptr;
};

}  // namespace lh
