// The level's interval pickups reach the hero: every template dropped at the world origin runs
// along one of the hero's lanes and passes the hero before it expires, and two minutes of the
// bot playing the real level take at least one.
#include <nlohmann/json.hpp>
#include <set>

#include "combat/PickUp.h"
#include "gameflow/GameManager.h"
#include "gameflow/WorldSettingsStuct.h"
#include "platform/Ui.h"
#include "player/Jump.h"
#include "player/MainPlayer.h"
#include "support/GameFixture.h"
#include "support/Process.h"

namespace lhtest {
namespace {

using lh::SceneObject;

class LevelGameLevelPickUps : public GameTest {
 protected:
  LevelGameLevelPickUps() { world.GetAssets().SetRoot(std::string(LH_SOURCE_DIR) + "/assets"); }
};

TEST_F(LevelGameLevelPickUps, EveryDropRunsAlongALaneAndPassesTheHeroBeforeItExpires) {
  lh::LoadResult r = LoadShippedLevel("level.json");
  ASSERT_TRUE(r.ok) << r.error;
  Step(3);
  world.Find("Play")->GetComponent<lh::Button>()->Click();
  Step();
  GameManager* gm = GameManager::Instance();
  ASSERT_TRUE(gm->testPickUps);
  EXPECT_GT(gm->testPickUpInterval, 0.0f);
  MainPlayer* player = GameManager::MainPlayer();
  const float heroX = player->GetTransform().Position().x;
  const float step = player->GetComponent<Jump>()->jumpHeight;
  auto* heroCollider = player->GetComponent<lh::Collider2D>();
  std::set<PickUpType> types;
  for (const lh::Template& t : gm->pickUps) {
    SceneObject* drop = world.Clone(t, glm::vec3(0.0f));
    ASSERT_NE(drop, nullptr);
    SCOPED_TRACE(drop->Name());
    PickUp* pickUp = drop->GetComponent<PickUp>();
    auto* collider = drop->GetComponent<lh::Collider2D>();
    ASSERT_TRUE(pickUp && collider);
    EXPECT_LT(gm->testPickUpInterval, 2 * pickUp->lifeTime) << "no screen full of pickups";
    types.insert(pickUp->pickUpType);
    lh::Ref<SceneObject> handle = drop;
    auto centre = [&] { return glm::vec2(handle->GetTransform().Position()) + collider->offset; };
    StepUntil(
        [&] {
          heroCollider->SetEnabled(false);  // watch them pass, untaken (a respawn switches it on)
          return !handle || centre().x <= heroX;
        },
        600);
    ASSERT_TRUE(handle) << "expired before it reached the hero";
    float lane = std::round((centre().y - WorldSettingsStuct::LEVEL1HEIGHT) / step);
    EXPECT_GE(lane, 0.0f);
    EXPECT_LE(lane, 2.0f);
    EXPECT_NEAR(centre().y, WorldSettingsStuct::LEVEL1HEIGHT + lane * step, 0.05f);
    world.DestroyNow(*handle);
  }
  EXPECT_EQ(types.size(), 6u) << "a life, the shield and the four shot types";
}

TEST(LevelGameLevelPickUpsRun, TwoMinutesOfTheBotTakeAPickUp) {
  ScratchDir scratch("pickups");
  // The random tapper never clicks menus: the script starts the run and plays again after a death
  // (a click on the hidden end screen does nothing).
  std::string input = "10 click Canvas/MainMenu/Play\n";
  for (int frame = 300; frame < 7200; frame += 300)
    input += std::to_string(frame) + " click Canvas/EndMenu/Panel/PlayAgain\n";
  WriteFile(scratch / "input.txt", input);
  ProcessResult r = RunGame({"--headless", "--seconds", "120", "--bot", "random", "--seed", "5", "--input",
                             (scratch / "input.txt").string(), "--state-out", (scratch / "state.json").string()},
                            scratch);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto report = nlohmann::json::parse(ReadFile(scratch / "state.json"));
  ASSERT_TRUE(report.contains("pickupsTaken"));
  EXPECT_GE(report["pickupsTaken"].get<int>(), 1);
}

}  // namespace
}  // namespace lhtest
