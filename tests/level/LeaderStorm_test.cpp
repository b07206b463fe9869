// The Storm level's leader formation, loaded with the game's level: it loads cleanly, waits
// in the menu, and in a run the leader sweeps its path with the followers close behind.
#include <fstream>
#include <sstream>

#include "gameflow/GameManager.h"
#include "movement/MoveFollowLeader.h"
#include "movement/MoveFollowPath.h"
#include "platform/Ui.h"
#include "player/MainPlayer.h"
#include "support/GameFixture.h"

namespace lhtest {
namespace {

using lh::SceneObject;

// The game's level with the formation's two files included, as the Storm level includes them.
std::string LevelWithLeader() {
  std::ifstream in(std::string(LH_SOURCE_DIR) + "/assets/level.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  auto add = [&](const std::string& list, const std::string& file) {
    size_t at = s.find("\"" + list + "\": [");
    EXPECT_NE(at, std::string::npos) << list;
    s.insert(s.find('[', at) + 1, "\n    { \"include\": \"" + file + "\" },");
  };
  add("templates", "storm/leader.templates.json");
  add("objects", "storm/leader.objects.json");
  return s;
}

class LeaderStorm : public GameTest {
 protected:
  LeaderStorm() { world.GetAssets().SetRoot(std::string(LH_SOURCE_DIR) + "/assets"); }
};

TEST_F(LeaderStorm, TheFormationWaitsInTheMenuThenSweepsWithItsTailClose) {
  lh::LoadResult r = Load(LevelWithLeader());
  ASSERT_TRUE(r.ok) << r.error;
  std::vector<SceneObject*> members;
  for (const char* name : {"Leader", "Follower1", "Follower2", "Follower3"}) {
    SceneObject* o = world.Find(name);
    ASSERT_NE(o, nullptr) << name;
    members.push_back(o);
  }
  ASSERT_NE(members[0]->GetComponent<MoveFollowPath>(), nullptr);
  auto positions = [&] {
    std::vector<glm::vec3> p;
    for (SceneObject* o : members) p.push_back(o->GetTransform().Position());
    return p;
  };
  Step(30);
  std::vector<glm::vec3> menu = positions();
  Step(30);
  EXPECT_EQ(positions(), menu);  // nothing moves out of play
  world.Find("Play")->GetComponent<lh::Button>()->Click();
  // One lap: both sweeps reach the hero's column, in the top lane and then the bottom one,
  // and each follower stays close behind the one before it.
  std::vector<glm::vec3> strikes = {{-6.5f, 1.17f, 0}, {-6.5f, -1.03f, 0}};
  std::vector<float> nearest(strikes.size(), 100.0f);
  float widestGap = 0.0f;
  for (int frame = 0; frame < 60 * 24; ++frame) {
    GameManager::MainPlayer()->hitPoints = 100;  // the hero idles through the whole lap
    Step();
    ASSERT_TRUE(GameManager::IsGameInPlay());
    std::vector<glm::vec3> p = positions();
    for (size_t i = 0; i < strikes.size(); ++i) nearest[i] = std::min(nearest[i], glm::distance(p[0], strikes[i]));
    if (frame > 120)
      for (size_t i = 1; i < p.size(); ++i) widestGap = std::max(widestGap, glm::distance(p[i], p[i - 1]));
  }
  EXPECT_LT(nearest[0], 0.2f);
  EXPECT_LT(nearest[1], 0.2f);
  EXPECT_LT(widestGap, 2.5f);
  EXPECT_GT(widestGap, 0.8f);  // a tail, not a heap
  for (const std::string& e : log.Errors())
    if (e != "Loading failed file not found in " + SavePath()) ADD_FAILURE() << e;
}

}  // namespace
}  // namespace lhtest
