// The lookup behind the game's one-per-world managers: the registered instance, else the first
// live one in the current world (registered from then on), else an error line and nullptr.
#pragma once

#include <string_view>

#include "platform/Log.h"
#include "platform/Ref.h"
#include "platform/World.h"

namespace lh {

template <class T>
T* LookUpSingleton(Ref<T>& registered, std::string_view missingMessage) {
  if (!registered)
    if (World* world = World::Current()) registered = world->FindFirst<T>();
  if (!registered) Log::Error(missingMessage);
  return registered.Get();
}

}  // namespace lh
