// The UI manager's part in going from one level to another: a request for the next level, a
// run that starts at once where PlayLevel leads, and a menu level that the run's Main menu
// buttons lead to.
#include <gtest/gtest.h>

#include "registry/GameClasses.h"
#include "ui/UiLevel.h"

namespace lhtest {
namespace {

TEST_F(UiTest, PlayLevelAsksForTheLevelAndARunThere) {
  Build();
  Step();
  ui->PlayLevel("storm.json");
  EXPECT_EQ(world.RequestedLevel(), "storm.json");
  EXPECT_EQ(world.RequestedArrival(), UIManager::kPlayOnArrival);
  EXPECT_EQ(gm->GameStage(), GameStages::STAGE_INIT);  // nothing changes here before the switch

  world.ClearLevelRequest();
  log.Clear();
  ui->PlayLevel("");
  EXPECT_TRUE(world.RequestedLevel().empty());
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("PlayLevel"), std::string::npos);
}

TEST_F(UiTest, ALevelReachedThroughPlayLevelStartsItsRunAtOnce) {
  world.SetArrival(UIManager::kPlayOnArrival);
  Build();
  Step();
  EXPECT_EQ(gm->GameStage(), GameStages::STAGE_1);
  EXPECT_TRUE(player->Object().ActiveSelf());
  EXPECT_EQ(Showing(), "HUD");
  EXPECT_TRUE(Channel("Music").IsPlaying());
  EXPECT_FALSE(Channel("StartMusic").IsPlaying());
  Step(60);
  EXPECT_EQ(gm->GameScore(), 5);
}

TEST_F(UiTest, MainMenuFromARunAsksForTheMenuLevelWhenThereIsOne) {
  for (std::string menuLevel : {"", "level.json"}) {
    SCOPED_TRACE(menuLevel);
    ResetGameStatics();
    lh::World w;  // a world of its own per case, as each level has
    w.GetStorage().SetDataDirectory(dataDir.string());
    w.GetAssets().SetRoot(world.GetAssets().Root());
    ASSERT_TRUE(lh::LevelLoader::LoadText(w, UiLevel(), "ui.json").ok);
    auto* game = w.Find("Game")->GetComponent<GameManager>();
    auto* manager = w.Find("UI")->GetComponent<UIManager>();
    game->menuLevel = menuLevel;
    w.Step(dt);
    manager->HandleStartGame();
    for (int i = 0; i < 30; ++i) w.Step(dt);
    manager->ShowMainMenuFromRun();
    EXPECT_EQ(w.RequestedLevel(), menuLevel);
    EXPECT_TRUE(w.RequestedArrival().empty());  // the menu, not a run
    // This level's own menu meanwhile, should the other one not load.
    EXPECT_EQ(game->GameStage(), GameStages::STAGE_INIT);
    EXPECT_TRUE(w.Find("Canvas")->GetTransform().Find("MainMenu")->Object().ActiveSelf());
  }
}

}  // namespace
}  // namespace lhtest
