// The Storm level's meteor shower and drone formations, played in the real level: they come
// on screen, pass the hero and go, within their bounds, and stand still outside a run.
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "gameflow/GameManager.h"
#include "player/MainPlayer.h"
#include "spawning/CubeShower.h"
#include "support/GameFixture.h"
#include "ui/UIManager.h"

namespace lhtest {
namespace {

using lh::SceneObject;

class StormContent : public GameTest {
 protected:
  StormContent() { world.GetAssets().SetRoot(std::string(LH_SOURCE_DIR) + "/assets"); }
  // The game's level with the shower and formation files included, as the Storm level has them.
  void LoadLevel() {
    std::ifstream in(std::string(LH_SOURCE_DIR) + "/assets/level.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string level = text.str();
    auto insert = [&](const std::string& list, const std::string& includes) {
      size_t at = level.find("\"" + list + "\": [");
      ASSERT_NE(at, std::string::npos) << list;
      level.insert(level.find('[', at) + 1, includes);
    };
    insert("templates",
           R"({ "include": "storm/shower.templates.json" }, { "include": "storm/formations.templates.json" },)");
    insert("objects", R"({ "include": "storm/shower.objects.json" }, { "include": "storm/formations.objects.json" },)");
    lh::LoadResult r = lh::LevelLoader::LoadText(world, level, "level.json");
    ASSERT_TRUE(r.ok) << r.error;
  }
  std::vector<SceneObject*> Live(const char* name) {
    std::vector<SceneObject*> out, all;
    world.Roots(all);
    for (SceneObject* root : all)
      for (lh::Transform* t : Subtree(root->GetTransform()))
        if (t->Object().Name() == name) out.push_back(&t->Object());
    return out;
  }
  static std::vector<lh::Transform*> Subtree(lh::Transform& t) {
    std::vector<lh::Transform*> out{&t};
    for (size_t i = 0; i < out.size(); ++i)
      for (lh::Transform* c : out[i]->Children()) out.push_back(c);
    return out;
  }
  static bool OnScreen(glm::vec3 p) { return std::abs(p.x) < 8.9f && std::abs(p.y) < 4.5f; }
};

TEST_F(StormContent, MeteorsAndDronesComeAndGoDuringARun) {
  LoadLevel();
  SceneObject* track = world.Find("FormationTrack");
  ASSERT_NE(track, nullptr);
  glm::vec3 trackAt = track->GetTransform().Position();
  Step(120);  // two seconds on the main menu: nothing of theirs moves or appears
  EXPECT_EQ(track->GetTransform().Position(), trackAt);
  EXPECT_TRUE(Live("ShowerMeteor(Clone)").empty());
  EXPECT_TRUE(Live("FormationDrone(Clone)").empty());

  UIManager::Instance()->HandleStartGame();
  MainPlayer* player = GameManager::MainPlayer();
  ASSERT_NE(player, nullptr);
  player->acceptDamages.clear();  // the hero takes no hits, so the run goes on

  size_t mostMeteors = 0, mostDrones = 0;
  bool meteorSeen = false, meteorReturned = false, droneSeen = false, dronePassed = false;
  std::map<SceneObject*, float> lastY;
  for (int frame = 0; frame < 90 * 60; ++frame) {
    Step();
    std::vector<SceneObject*> meteors = Live("ShowerMeteor(Clone)"), drones = Live("FormationDrone(Clone)");
    mostMeteors = std::max(mostMeteors, meteors.size());
    mostDrones = std::max(mostDrones, drones.size());
    for (SceneObject* m : meteors) {
      glm::vec3 p = m->GetTransform().Position();
      meteorSeen |= OnScreen(p);
      if (lastY.count(m) && p.y > lastY[m] + 10.0f) meteorReturned = true;  // fell out, back at the marker
      lastY[m] = p.y;
      ASSERT_GT(p.x, -100.0f);  // past there a mover would clear the spawner's enemies
    }
    for (SceneObject* d : drones) {
      glm::vec3 p = d->GetTransform().Position();
      droneSeen |= OnScreen(p);
      dronePassed |= p.x < -9.5f;
    }
  }
  EXPECT_TRUE(IsInPlay(GameManager::Instance()->GameStage()));
  EXPECT_TRUE(meteorSeen);
  EXPECT_TRUE(meteorReturned);
  EXPECT_EQ(mostMeteors, 3u);
  EXPECT_TRUE(droneSeen);
  EXPECT_TRUE(dronePassed);
  EXPECT_EQ(mostDrones, Live("FormationPoint").size());  // one drone per spawn point, each once
  for (const std::string& e : log.Errors()) EXPECT_NE(e.find("Loading failed file not found"), std::string::npos) << e;
}

}  // namespace
}  // namespace lhtest
