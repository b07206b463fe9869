// Pausing a run: offered only while one is in play, the frozen run under the pause screen,
// the way on from the same values, and the settings opened from the pause.
#include "ui/UiLevel.h"

#include "combat/InteractiveBody.h"
#include "gameflow/GameRecord.h"

namespace lhtest {
namespace {

TEST_F(UiTest, OnlyARunInPlayWithThePlayerAliveCanBePaused) {
  Build();
  Step();
  auto refused = [&](const char* when) {
    SCOPED_TRACE(when);
    ui->PauseGame();
    EXPECT_FALSE(world.Paused());
    world.GetInput().PressButton("Pause");
    Step();
    EXPECT_FALSE(world.Paused());
    EXPECT_FALSE(Screen("Pause").ActiveSelf());
  };
  refused("on the main menu");
  ui->HandleStartGame();
  Step();
  player->isDead = true;
  refused("while the player dies");
  player->isDead = false;
  gm->GameEnd(false);
  refused("at the end screen");
  ui->RestartGame();
  Step();
  world.GetInput().PressButton("Pause");
  Step();
  EXPECT_TRUE(world.Paused());
  EXPECT_EQ(Showing(), "HUD Pause");
}

TEST_F(UiTest, APausedRunStandsStillAndGoesOnFromTheSameValues) {
  Build();
  Step();
  ui->HandleStartGame();
  Step(40);  // the HUD is still fading in
  InteractiveBody::SetInvincibleOn();
  Step(5);
  world.GetInput().PressButton("Pause");
  Step();  // the frame of the press is a whole one
  ASSERT_TRUE(world.Paused());
  struct Values {
    int score;
    float gameTime, wait, invincibility, hudAlpha;
    bool operator==(const Values&) const = default;
  };
  auto now = [&] { return Values{gm->GameScore(), gm->GameTime(), GameManager::wait, UIManager::timer, Alpha("HUD")}; };
  const Values paused = now();
  ASSERT_GT(paused.invincibility, 0.0f);
  ASSERT_LT(paused.hudAlpha, 1.0f);
  Step(120);
  EXPECT_TRUE(now() == paused);
  EXPECT_EQ(Showing(), "HUD Pause");
  // The pause screen's own controls live on: the settings' captions follow the switch.
  ui->SetSoundOff();
  Step();
  EXPECT_EQ(Widget<lh::TextLabel>("Settings/SoundOff").color, lh::colors::kWhite);

  world.GetInput().PressButton("Pause");
  Step();  // this paused frame takes the press and goes on
  EXPECT_FALSE(world.Paused());
  EXPECT_EQ(Showing(), "HUD");
  EXPECT_TRUE(now() == paused);
  Step();
  EXPECT_FLOAT_EQ(gm->GameTime(), paused.gameTime + dt);
  EXPECT_FLOAT_EQ(UIManager::timer, paused.invincibility + dt);
  EXPECT_FLOAT_EQ(Alpha("HUD"), paused.hudAlpha + dt);
}

TEST_F(UiTest, SettingsOpenedFromThePauseGoBackToItAndSave) {
  Build();
  Step();
  ui->HandleStartGame();
  Step();
  Click("PauseGame");
  ASSERT_TRUE(world.Paused());
  struct Case {
    const char* what;
    std::function<void()> back;
    const char* showing;
    bool paused;
  };
  const Case cases[] = {
      {"Back", [&] { Click("CloseControlSettings"); }, "HUD Pause", true},
      {"the Pause button", [&] { world.GetInput().PressButton("Pause"); Step(); }, "HUD Pause", true},
      {"Resume", [&] { Click("ResumeGame"); }, "HUD", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!world.Paused()) ui->PauseGame();
    MainPlayer::cash = GameRecord::Load().money + 1;
    Click("ShowPauseSettings");
    EXPECT_EQ(Showing(), "HUD Settings");
    EXPECT_EQ(GameRecord::Load().money, MainPlayer::cash) << "opening saved";
    MainPlayer::cash += 1;
    c.back();
    EXPECT_EQ(Showing(), c.showing);
    EXPECT_EQ(world.Paused(), c.paused);
    EXPECT_EQ(GameRecord::Load().money, MainPlayer::cash) << "closing saved";
  }
  // Opened from the main menu, Back leads to the main menu.
  ui->ShowMainMenuFromRun();
  Click("ShowControlSettings");
  Click("CloseControlSettings");
  EXPECT_EQ(Showing(), "MainMenu");
}

}  // namespace
}  // namespace lhtest
