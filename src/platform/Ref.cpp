/*
 * Gives scene objects ids from a table of reusable slots. Removal raises the slot's generation at
 * once, so old handles are stale before the slot is used again.
 */
#include "platform/Ref.h"

#include "platform/Component.h"
#include "platform/SceneObject.h"

namespace lh {
namespace {
std::vector<uint32_t>& FreeSlots() {
  static std::vector<uint32_t> free;
  return free;
}
}  // namespace

ObjectId ObjectRegistry::Add(SceneObject* object) {
  auto& slots = Slots();
  auto& free = FreeSlots();
  uint32_t index;
  if (!free.empty()) {
    index = free.back();
    free.pop_back();
  } else {
    index = static_cast<uint32_t>(slots.size());
    slots.emplace_back();
  }
  slots[index].object = object;
  return {index, slots[index].generation};
}

void ObjectRegistry::Remove(ObjectId id) {
  auto& slots = Slots();
  // A stale or repeated id stops here, so no slot enters the free list twice.
  if (id.index == 0 || id.index >= slots.size() || slots[id.index].generation != id.generation) return;
  slots[id.index].object = nullptr;
  // Skips 0 on wrap-around, the generation of a default id.
  if (++slots[id.index].generation == 0) slots[id.index].generation = 1;
  FreeSlots().push_back(id.index);
}

namespace detail {
ObjectId OwnerIdOf(const SceneObject* object) { return object->Id(); }
ObjectId OwnerIdOf(const Component* component) { return component->Object().Id(); }
ObjectId OwnerIdOf(const Transform* transform) { return transform->Object().Id(); }
}  // namespace detail

}  // namespace lh
