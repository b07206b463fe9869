// A world for the game's behaviours: the game's classes registered, its process-wide values
// reset before and after each test, a fresh data directory, and audio channels recording.
#pragma once

#include <filesystem>
#include <string>

#include "support/WorldFixture.h"

class GameManager;

namespace lhtest {

class GameTest : public WorldTest {
 protected:
  GameTest();
  ~GameTest() override;

  // Steps frames of `dt` until `predicate` holds (at most `limit` frames); returns the frames stepped.
  template <class Predicate>
  int StepUntil(Predicate predicate, int limit = 10000) {
    int n = 0;
    while (!predicate() && n < limit) {
      Step();
      ++n;
    }
    return n;
  }
  std::string SavePath() const { return (dataDir / "player.fun").string(); }
  // A game manager in play (no interval pickups) for `player`, made after it as the level does.
  GameManager& StartGame(lh::SceneObject* player = nullptr);

  std::filesystem::path dataDir;
};

}  // namespace lhtest
