// The screens' keys in the real level: the end screen takes no input while the death plays in
// slow motion (it is laid out but not shown yet), a new run never starts slowed, and a
// controller's Back leaves a screen as its Back button does.
#include "support/GameFixture.h"

#include "feedback/DeathMoment.h"
#include "gameflow/GameManager.h"
#include "platform/Input.h"
#include "platform/KeyBindings.h"
#include "platform/Ui.h"
#include "ui/UIManager.h"

namespace lhtest {
namespace {

class LevelEndOfRun : public GameTest {
 protected:
  LevelEndOfRun() {
    lh::LoadResult r = LoadShippedLevel("level.json");
    EXPECT_TRUE(r.ok) << r.error;
    Step(3);
  }
  lh::SceneObject& At(std::string_view path) { return world.Find("Canvas")->GetTransform().Find(path)->Object(); }
  void Click(std::string_view path) { At(path).GetComponent<lh::Button>()->Click(); }
  // Plays from the main menu, without a tap, until the hero has died.
  void PlayUntilTheEnd() {
    Click("MainMenu/Play");
    ASSERT_LT(StepUntil([] { return GameManager::GameOver(); }, 60 * 600), 60 * 600);
  }
  float EndAlpha() { return At("EndMenu").GetComponent<lh::FadeGroup>()->Alpha(); }
};

TEST_F(LevelEndOfRun, NothingPressedDuringTheDeathsSlowMotionStartsTheNextRun) {
  PlayUntilTheEnd();
  DeathMoment* moment = world.FindFirst<DeathMoment>();
  ASSERT_TRUE(moment->Slowing());
  ASSERT_TRUE(At("EndMenu").ActiveSelf()) << "laid out, but held back";
  // A hop pressed just after the lethal hit, then every other way to press Play again.
  const std::function<void()> presses[] = {
      [&] { lh::ApplyKey("Space", world.GetInput()); },
      [&] { lh::ApplyKey("Return", world.GetInput()); },
      [&] { lh::ApplyControllerButton("a", world.GetInput()); },
      [&] { Click("EndMenu/Panel/PlayAgain"); },
  };
  Step(3);
  for (const auto& press : presses) {
    press();
    Step();
    ASSERT_TRUE(moment->Slowing());
    EXPECT_LT(EndAlpha(), 0.01f) << "held back";
    EXPECT_EQ(GameManager::Instance()->GameStage(), GameStages::STAGE_END);
    EXPECT_EQ(world.GetFocus().Focused(), nullptr) << "no ring on a screen that does not show";
  }
  // Once the moment is over the screen fades in, and takes input once it has.
  StepUntil([&] { return !moment->Slowing(); });
  StepUntil([&] { return EndAlpha() >= 0.5f; });
  lh::ApplyKey("Space", world.GetInput());
  Step();
  EXPECT_EQ(GameManager::Instance()->GameStage(), GameStages::STAGE_END) << "half faded in";
  StepUntil([&] { return EndAlpha() >= 1.0f; });
  Step(2);  // the fade's end, then the focus comes to the screen
  EXPECT_EQ(GameManager::Instance()->GameStage(), GameStages::STAGE_END);
  ASSERT_NE(world.GetFocus().Focused(), nullptr);
  EXPECT_EQ(world.GetFocus().Focused()->Name(), "PlayAgain");
  lh::ApplyKey("Space", world.GetInput());
  Step();
  EXPECT_EQ(GameManager::Instance()->GameStage(), GameStages::STAGE_1);
  Step(60);
  EXPECT_NEAR(GameManager::Instance()->GameTime(), 60 * dt, 1e-4f) << "at the normal pace";
}

TEST_F(LevelEndOfRun, ARunStartedWhileTheDeathIsSlowedPlaysAtTheNormalPace) {
  PlayUntilTheEnd();
  ASSERT_TRUE(world.FindFirst<DeathMoment>()->Slowing());
  UIManager::Instance()->RestartGame();  // whatever asks for it
  Step(60);
  EXPECT_FALSE(world.FindFirst<DeathMoment>()->Slowing());
  EXPECT_NEAR(GameManager::Instance()->GameTime(), 60 * dt, 1e-4f);
}

TEST_F(LevelEndOfRun, AControllersBackLeavesEachScreenAsItsBackButtonDoes) {
  for (const char* open : {"Shop", "Skins", "Settings", "HowToPlay"}) {
    SCOPED_TRACE(open);
    Click(std::string("MainMenu/") + open);
    Step(2);
    ASSERT_FALSE(At("MainMenu").ActiveSelf());
    lh::ApplyControllerButton("back", world.GetInput());
    Step();
    EXPECT_TRUE(At("MainMenu").ActiveSelf());
    EXPECT_FALSE(At(open).ActiveSelf());
  }
  lh::ApplyControllerButton("back", world.GetInput());  // on the main menu: nothing
  Step();
  EXPECT_TRUE(At("MainMenu").ActiveSelf());
  EXPECT_EQ(GameManager::Instance()->GameStage(), GameStages::STAGE_INIT);
}

}  // namespace
}  // namespace lhtest
