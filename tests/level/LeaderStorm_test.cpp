// The Storm level's leader formations, played in the real level: each pass is a fresh clone
// whose leader sweeps through a lane at the hero's column once, with its own followers close
// behind, and is gone soon after; the high and the low sweep both come round.
#include <map>

#include "gameflow/GameManager.h"
#include "movement/MoveFollowLeader.h"
#include "player/MainPlayer.h"
#include "support/GameFixture.h"
#include "ui/UIManager.h"

namespace lhtest {
namespace {

using lh::SceneObject;

class LevelLeaderStorm : public GameTest {
 protected:
  LevelLeaderStorm() { world.GetAssets().SetRoot(std::string(LH_SOURCE_DIR) + "/assets"); }
};

struct Pass {
  float nearestToStrike = 100.0f;                 // the leader's nearest to its lane at the hero's column
  float widestGap = 0.0f, narrowestGap = 100.0f;  // between neighbours once the tail has closed up
  float lastLeaderX = 0.0f;
  int frames = 0;  // alive
  std::string kind;
};

TEST_F(LevelLeaderStorm, EachPassIsAFreshFormationThatSweepsItsLaneOnceWithItsTailCloseAndGoes) {
  lh::LoadResult r = LoadShippedLevel("storm.json");
  ASSERT_TRUE(r.ok) << r.error;
  log.Clear();  // the missing save file's line
  Step(3);
  UIManager::Instance()->HandleStartGame();
  GameManager::MainPlayer()->acceptDamages.clear();  // the hero idles through a whole lap

  const std::map<std::string, glm::vec3> strikes = {{"LeaderHigh(Clone)", {-6.5f, 1.17f, 0}},
                                                    {"LeaderLow(Clone)", {-6.5f, -1.03f, 0}}};
  std::vector<Pass> passes;
  std::map<SceneObject*, size_t> alive;  // the passes on screen, by root
  for (int frame = 0; frame < 70 * 60; ++frame) {
    Step();
    ASSERT_TRUE(GameManager::IsGameInPlay());
    std::vector<SceneObject*> roots;
    world.Roots(roots);
    std::map<SceneObject*, size_t> now;
    for (SceneObject* root : roots) {
      auto strike = strikes.find(std::string(root->Name()));
      if (strike == strikes.end()) continue;
      auto known = alive.find(root);
      if (known == alive.end()) {
        known = alive.emplace(root, passes.size()).first;
        passes.push_back({});
        passes.back().kind = strike->first;
      }
      now[root] = known->second;
      std::vector<SceneObject*> members;
      for (const char* name : {"Leader", "Follower1", "Follower2", "Follower3"}) {
        lh::Transform* t = root->GetTransform().Find(name);
        ASSERT_NE(t, nullptr) << name;
        members.push_back(&t->Object());
      }
      // The clone's followers trail the clone's own leader, not the template's.
      EXPECT_EQ(members[1]->GetComponent<MoveFollowLeader>()->leaderTransform.Get(), &members[0]->GetTransform());
      Pass& pass = passes[known->second];
      glm::vec3 lead = members[0]->GetTransform().Position();
      pass.nearestToStrike = std::min(pass.nearestToStrike, glm::distance(lead, strike->second));
      pass.lastLeaderX = lead.x;
      if (++pass.frames > 150 && lead.x > -8.9f)
        for (size_t i = 1; i < members.size(); ++i) {
          float gap = glm::distance(members[i]->GetTransform().Position(), members[i - 1]->GetTransform().Position());
          pass.widestGap = std::max(pass.widestGap, gap);
          pass.narrowestGap = std::min(pass.narrowestGap, gap);
        }
    }
    alive = std::move(now);
  }
  std::map<std::string, int> finished;
  for (size_t i = 0; i < passes.size(); ++i) {
    const Pass& pass = passes[i];
    bool onItsWay = false;  // when the test stopped
    for (auto& [root, index] : alive) onItsWay |= index == i;
    if (onItsWay) continue;
    ++finished[pass.kind];
    EXPECT_LT(pass.nearestToStrike, 0.3f) << pass.kind;
    EXPECT_LT(pass.widestGap, 2.5f) << pass.kind;
    EXPECT_GT(pass.narrowestGap, 0.8f) << pass.kind;   // a tail, not a heap
    EXPECT_LT(pass.lastLeaderX, -10.0f) << pass.kind;  // once through, off the left edge, not back round
    EXPECT_LE(pass.frames, 7 * 60 + 1) << pass.kind;   // gone soon after
  }
  EXPECT_GE(finished["LeaderHigh(Clone)"], 2);
  EXPECT_GE(finished["LeaderLow(Clone)"], 2);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace lhtest
