#include "platform/LevelSwitch.h"

#include "platform/LevelLoader.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace lh {

std::string RequestedLevelPath(const std::string& assetRoot, const std::string& request) {
  if (request.empty() || request.front() == '/' || assetRoot.empty()) return request;
  return Concat(assetRoot, "/", request);
}

LevelSwitch SwitchLevel(std::unique_ptr<World>& world, const std::function<void(World&)>& beforeLeaving,
                        const LevelLoader::Usable& usable) {
  if (!world || world->RequestedLevel().empty() || world->QuitRequested()) return LevelSwitch::kNone;
  const std::string root = world->GetAssets().Root();
  const std::string path = RequestedLevelPath(root, world->RequestedLevel());
  const std::string arrival = world->RequestedArrival();
  world->ClearLevelRequest();
  if (std::string error = LevelLoader::Check(root, path, usable); !error.empty()) {
    Log::Error(Concat("Cannot switch to the level ", path, ", staying in ", world->LevelFile(), ": ", error));
    return LevelSwitch::kRefused;
  }
  if (beforeLeaving) beforeLeaving(*world);

  // Made while the old world still holds the data directory, so the save lock is never let go.
  auto next = std::make_unique<World>();
  next->GetAssets().SetRoot(root);
  if (!world->GetStorage().DataDirectory().empty())
    next->GetStorage().SetDataDirectory(world->GetStorage().DataDirectory());
  next->GetRandom() = world->GetRandom();
  next->SetArrival(arrival);
  const std::string previous = world->LevelFile();
  // The old level goes before the new one is built: its managers are gone when the new
  // ones register.
  world.reset();
  world = std::move(next);
  if (LevelLoader::LoadFile(*world, path)) return LevelSwitch::kSwitched;
  // It loaded a moment ago: the file changed since. The level left is the best there is.
  Log::Error(Concat("The level ", path, " no longer loads; back to ", previous));
  world->SetArrival({});
  if (!previous.empty() && LevelLoader::LoadFile(*world, previous)) return LevelSwitch::kRefused;
  return LevelSwitch::kLost;
}

}  // namespace lh
