// A world for the game's behaviours: the game's classes registered, its process-wide values
// reset before and after each test, a fresh data directory, and audio channels recording;
// with builders for what many tests start from (the hero, an enemy that kills, a mover, the
// shipped levels).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "support/WorldFixture.h"

class GameManager;
class MainPlayer;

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

  // The hero: an object "Player" with a MainPlayer of 100 hit points, made while the object is
  // off (so no hook has run yet): `parts` first adds what the test needs before the MainPlayer,
  // in order, and `configure` then sets the MainPlayer up; the object is switched on last. A
  // test that wants the manager to know the hero passes its object to StartGame.
  MainPlayer& MakeHero(const std::function<void(lh::SceneObject&)>& parts = {},
                       const std::function<void(MainPlayer&)>& configure = {});
  // An enemy at `at` whose touch kills whatever its damage may hurt (damage -1, an enemy's
  // body); it hits from the next step on. `tag` is the object's tag ("" for none).
  lh::SceneObject& MakeKiller(glm::vec3 at, std::string tag = "");
  // An inactive object "Mover" at `at`, turned `rotationZ` degrees, carrying M; switch it on
  // once it is configured.
  template <class M>
  M& Mover(glm::vec3 at, float rotationZ = 0.0f) {
    lh::SceneObject& o = world.Create("Mover");
    o.SetActive(false);
    o.GetTransform().SetPosition(at);
    o.GetTransform().SetRotationZ(rotationZ);
    return o.AddComponent<M>();
  }
  // One of the game's own level files (`file` under assets/, e.g. "level.json"), with the
  // assets directory the game's.
  lh::LoadResult LoadShippedLevel(std::string_view file);

  std::filesystem::path dataDir;
};

}  // namespace lhtest
