/*
 * Numbers classes for type lookups, and forwards component and behaviour calls through the owning
 * object to its world. Apart from SetEnabled, the forwarding calls dereference object_, so the
 * component must be attached first.
 */
#include "platform/Component.h"

#include <typeindex>
#include <unordered_map>

#include "platform/SceneObject.h"
#include "platform/World.h"

namespace lh {

uint32_t classes::NumberOf(const std::type_info& type) {
  static std::unordered_map<std::type_index, uint32_t> numbers;
  // The size is taken before the insertion: the first class gets 0, the next 1, and a known class
  // keeps its number.
  auto [it, added] = numbers.try_emplace(std::type_index(type), static_cast<uint32_t>(numbers.size()));
  return it->second;
}

uint32_t classes::NextQuery() {
  static uint32_t next = 0;
  return next++;
}

Transform& Component::GetTransform() const { return object_->GetTransform(); }
World& Component::GetWorld() const { return object_->GetWorld(); }
const std::string& Component::Name() const { return object_->Name(); }

void Component::SetEnabled(bool enabled) {
  // Without an object there is no world to tell, so only the flag is stored.
  if (!object_) {
    enabled_ = enabled;
    return;
  }
  object_->GetWorld().SetEnabled(*this, enabled);
}

RoutineHandle Behaviour::StartRoutine(Routine routine) { return GetWorld().StartRoutine(*this, std::move(routine)); }

void Behaviour::StopRoutine(RoutineHandle& handle) {
  GetWorld().StopRoutine(handle);
  handle = {};
}

void Behaviour::StopAllRoutines() { GetWorld().StopRoutinesOf(*this); }

bool Behaviour::IsRunning(RoutineHandle handle) const { return GetWorld().IsRunning(handle); }

}  // namespace lh
