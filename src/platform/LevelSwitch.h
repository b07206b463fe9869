// Replacing the level while the program runs: the program's loops call SwitchLevel after each
// frame, and it carries out the level request the frame left (World::RequestLevel).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/LevelLoader.h"

namespace lh {

class World;

enum class LevelSwitch {
  kNone,      // no request
  kSwitched,  // a new world runs the requested level
  kRefused,   // the level cannot load: one error line, and the current level runs on untouched
  kLost,      // the level changed on disk while switching and neither it nor the old one loads
};

// The requested file is checked first: one that cannot load, or that `usable` finds wanting
// (the program's word on what a level must hold: the engine does not know the game's screens),
// is refused, its request dropped. Otherwise `beforeLeaving` runs on the old world (the game
// saves there), the old world is
// destroyed (objects, templates, routines, physics bodies, sounds, the pause: nothing of it
// stays, and handles to it go empty) and a new one takes the level, with the same asset root
// and data directory, the random numbers going on from where they stood, and the request's
// arrival word. Values that live for the process (statics) are not touched. A quit requested
// in the same frame wins: the request waits, and the program ends.
LevelSwitch SwitchLevel(std::unique_ptr<World>& world, const std::function<void(World&)>& beforeLeaving = {},
                        const LevelLoader::Usable& usable = {});

// Where a requested level file is: an absolute path as it is, a relative one under the assets
// directory `assetRoot`.
std::string RequestedLevelPath(const std::string& assetRoot, const std::string& request);

}  // namespace lh
