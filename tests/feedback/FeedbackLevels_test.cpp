// Both shipped levels carry the game-feel effects, wired to what they watch, and they work
// there: a super jump in a run leaves sparkles behind the hero.
#include "feedback/DeathMoment.h"
#include "feedback/HitFeedback.h"
#include "feedback/PickupFeedback.h"
#include "feedback/ScrollPace.h"
#include "feedback/ShieldBubble.h"
#include "feedback/SuperJumpTrail.h"
#include "gameflow/GameManager.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"
#include "player/MainPlayer.h"
#include "support/GameFixture.h"

namespace lhtest {
namespace {

// Loads a level file named by the parameter, checks the references of its feedback components,
// then plays it far enough to see one of them work.
class FeedbackLevels : public GameTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // Asset paths inside the levels resolve against this root, so it is set before the test body
  // loads the level.
  FeedbackLevels() { world.GetAssets().SetRoot(std::string(LH_SOURCE_DIR) + "/assets"); }
};

TEST_P(FeedbackLevels, EveryEffectIsWiredAndASuperJumpLeavesSparkles) {
  lh::LoadResult r = lh::LevelLoader::LoadFile(world, std::string(LH_SOURCE_DIR) + "/assets/" + GetParam());
  ASSERT_TRUE(r.ok) << r.error;
  lh::SceneObject* feedback = world.Find("Feedback");
  ASSERT_NE(feedback, nullptr);
  auto* hits = feedback->GetComponent<HitFeedback>();
  auto* pickups = feedback->GetComponent<PickupFeedback>();
  auto* shield = feedback->GetComponent<ShieldBubble>();
  auto* trail = feedback->GetComponent<SuperJumpTrail>();
  auto* death = feedback->GetComponent<DeathMoment>();
  auto* pace = feedback->GetComponent<ScrollPace>();
  ASSERT_TRUE(hits && pickups && shield && trail && death && pace);
  EXPECT_TRUE(hits->flash && hits->cameraRig);
  EXPECT_TRUE(pickups->burstPrefab && pickups->textCanvas && pickups->camera);
  EXPECT_TRUE(shield->bubble && trail->jump && trail->sparkles && death->holdBack && pace->spawner);
  // The sizes are checked first, since the loops below would pass on empty lists.
  EXPECT_EQ(pace->quads.size(), 2u);
  EXPECT_EQ(pace->offsets.size(), 1u);
  for (auto& q : pace->quads) EXPECT_TRUE(q);
  for (auto& o : pace->offsets) EXPECT_TRUE(o);

  Step();
  // A level may open in play or on its menu. In the second case the run is started through the
  // Play button, as a player would do it.
  if (!GameManager::IsGameInPlay()) world.Find("Play")->GetComponent<lh::Button>()->Click();
  Step(30);
  ASSERT_TRUE(GameManager::IsGameInPlay());
  // The release of mouse button 1 is the input that sets off the super jump; the six frames after
  // it give the trail time to emit.
  world.GetInput().ReleaseMouseButton(1);
  Step(6);
  EXPECT_TRUE(trail->sparkles->IsPlaying());
  EXPECT_FALSE(trail->sparkles->Particles().empty());
  // Accepts a clean log or one whose first error is the failed load of a save. The front() in the
  // message is evaluated only on failure, when the list is not empty.
  EXPECT_TRUE(log.Errors().empty() || log.Errors().front().find("Loading failed") != std::string::npos)
      << log.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(FeedbackShipped, FeedbackLevels, ::testing::Values("level.json", "storm.json"),
                         [](const ::testing::TestParamInfo<const char*>& test) {
                           // Cuts at the first dot, so "level.json" becomes "level": GoogleTest
                           // does not accept a dot in a test name.
                           return std::string(test.param).substr(0, std::string(test.param).find('.'));
                         });

}  // namespace
}  // namespace lhtest
