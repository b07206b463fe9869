// The UI manager's screens: the start hook, the menus' controls and their saves, the fades of
// the HUD, the end screen and the main menu, the end screen's texts, two managers, and the
// way from a run back to the main menu.
#include <sys/inotify.h>
#include <unistd.h>

#include <functional>

#include "ui/UiLevel.h"

#include "combat/Damage.h"
#include "combat/Enemy.h"
#include "combat/LifeTime.h"
#include "combat/PickUp.h"
#include "registry/GameClasses.h"
#include "persistence/NrbfCodec.h"
#include "gameflow/GameRecord.h"
#include "persistence/SaveSystem.h"
#include "platform/Storage.h"
#include "player/PlayerMovement.h"
#include "spawning/EnemySpawner.h"

namespace lhtest {
namespace {

using lh::SceneObject;

// Counts writes of the save file from its construction on: an atomic replace is a rename onto
// the file, an in-place write a close after writing.
class SaveCounter {
 public:
  explicit SaveCounter(const std::filesystem::path& dir) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_GE(::inotify_add_watch(fd_, dir.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE), 0);
  }
  ~SaveCounter() { ::close(fd_); }
  int Count() {
    alignas(inotify_event) char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) {
      for (char* p = buffer; p < buffer + n;) {
        auto* e = reinterpret_cast<inotify_event*>(p);
        if (e->len > 0 && std::string_view(e->name) == "player.fun") ++count_;
        p += sizeof(inotify_event) + e->len;
      }
    }
    return count_;
  }

 private:
  int fd_;
  int count_ = 0;
};

TEST_F(UiTest, TheStartHookShowsTheMenuOrTheRunAndAppliesTheSavedSettings) {
  for (const char* stage : {"STAGE_INIT", "STAGE_1"}) {
    SCOPED_TRACE(stage);
    ResetGameStatics();
    std::filesystem::remove_all(dataDir);
    lh::World w;  // a world of its own, as each launch has
    w.GetStorage().SetDataDirectory(dataDir.string());
    w.GetAssets().SetRoot(world.GetAssets().Root());
    PlayerData saved = GameRecord::Load();
    saved.InvincibilityTime = 5.0f;
    saved.sounds = false;
    saved.volume = 0.3f;
    ASSERT_TRUE(lh::Storage::ReplaceAtomically(SavePath(), EncodePlayerData(saved)));
    UiLevelOptions o;
    o.stage = stage;
    ASSERT_TRUE(lh::LevelLoader::LoadText(w, UiLevel(o), "ui.json").ok);
    w.Step(dt);
    auto active = [&](const char* path) { return w.Find("Canvas")->GetTransform().Find(path)->Object().ActiveSelf(); };
    bool menu = std::string_view(stage) == "STAGE_INIT";
    EXPECT_EQ(active("MainMenu"), menu);
    EXPECT_EQ(active("HUD"), !menu);
    EXPECT_FALSE(active("EndMenu"));
    EXPECT_FALSE(active("Settings"));
    EXPECT_FLOAT_EQ(UIManager::GetMaxTime(), 5.0f);
    EXPECT_FALSE(UIManager::GetSoundBool());
    EXPECT_FLOAT_EQ(UIManager::GetVolume(), 0.3f);
  }
}

TEST_F(UiTest, PlayStartsTheRunFromNothingHoweverLongTheMenuShowed) {
  Build();
  Step(150);  // 2.5 s on the menu: the score clock runs there too
  ASSERT_EQ(gm->GameStage(), GameStages::STAGE_INIT);
  ASSERT_GT(gm->GameScore(), 10);
  ASSERT_GT(GameManager::wait, 0.0f);
  EXPECT_TRUE(Channel("StartMusic").IsPlaying());
  ui->HandleStartGame();
  EXPECT_EQ(gm->GameStage(), GameStages::STAGE_1);
  EXPECT_EQ(gm->GameScore(), 0);
  EXPECT_EQ(gm->GameTime(), 0.0f);
  EXPECT_EQ(GameManager::wait, 0.0f);
  EXPECT_TRUE(player->Object().ActiveSelf());
  EXPECT_TRUE(Channel("Music").IsPlaying());
  EXPECT_FALSE(Channel("StartMusic").IsPlaying());
  EXPECT_EQ(Showing(), "HUD");
  Step(60);
  EXPECT_EQ(gm->GameScore(), 5);
}

TEST_F(UiTest, TheMenuButtonsShowTheirScreens) {
  Build();
  Step();
  // A walk through the menus as a player takes it, from the main menu and back, by the buttons
  // the level binds to the manager's operations.
  struct Case {
    const char* click;
    const char* showing;
  };
  Case cases[] = {
      {"ShowInstructions", "Instructions"},
      {"ShowMainMenu", "MainMenu"},
      {"ShowCustomization", "Skins"},
      {"ShowMainMenu", "MainMenu"},
      {"ShowControlSettings", "Settings"},
      {"ShowMainMenu", "MainMenu"},
      {"ShowShopMenu(true)", "Backdrop Shop"},
      {"ShowShopMenu(false)", "Backdrop"},
      {"SetBackgroundOff", ""},
      {"ShowMainMenu", "MainMenu"},
      {"HandleStartGame", "HUD"},
      {"", "EndMenu"},  // the run ends
      {"RestartGame", "HUD"},
      {"", "EndMenu"},
      {"ShowMainMenuFromRun", "MainMenu"},
  };
  for (const Case& c : cases) {
    if (*c.click)
      Click(c.click);
    else
      gm->GameEnd(false);
    EXPECT_EQ(Showing(), c.showing) << "after " << (*c.click ? c.click : "the end of the run");
  }
  EXPECT_EQ(gm->GameStage(), GameStages::STAGE_INIT);
  Click("SetSoundOff");
  EXPECT_FALSE(UIManager::GetSoundBool());
  Click("SetSoundOn");
  EXPECT_TRUE(UIManager::GetSoundBool());
  Click("QuitGame");
  EXPECT_TRUE(world.QuitRequested());
}

TEST_F(UiTest, TheMainMenuSaysSoWhileProgressCannotBeSaved) {
  Build();
  Step();
  lh::SceneObject& notice = Screen("MainMenu/SaveNotice");
  EXPECT_FALSE(notice.ActiveSelf()) << "a session that saves says nothing";
  Click("HandleStartGame");
  world.GetStorage().EnterReadOnly("the data directory is read-only");
  gm->GameEnd(false);
  Click("ShowMainMenuFromRun");
  EXPECT_TRUE(notice.ActiveSelf()) << "back from a run";
  Click("ShowInstructions");
  Click("ShowMainMenu");
  EXPECT_TRUE(notice.ActiveSelf()) << "back from another screen";

  // A session that starts read-only says so on its first menu.
  ResetGameStatics();
  lh::World w;
  w.GetStorage().SetDataDirectory(dataDir.string());
  w.GetAssets().SetRoot(world.GetAssets().Root());
  w.GetStorage().EnterReadOnly("another copy of the game is running");
  ASSERT_TRUE(lh::LevelLoader::LoadText(w, UiLevel(), "ui.json").ok);
  w.Step(dt);
  EXPECT_TRUE(w.Find("Canvas")->GetTransform().Find("MainMenu/SaveNotice")->Object().ActiveSelf());
}

TEST_F(UiTest, TheSettingsScreenSavesWhenItOpensAndClosesAndTheShopWhenItOpens) {
  Build();
  Step();
  struct Case {
    const char* op;
    std::function<void()> run;
    int saves;
  };
  Case cases[] = {
      {"ShowControlSettings", [&] { ui->ShowControlSettings(); }, 1},
      {"SetSoundOff", [&] { ui->SetSoundOff(); }, 0},
      {"ShowMainMenu", [&] { ui->ShowMainMenu(); }, 1},
      {"ShowInstructions", [&] { ui->ShowInstructions(); }, 0},
      {"ShowCustomization", [&] { ui->ShowCustomization(); }, 0},
      {"ShowShopMenu(true)", [&] { ui->ShowShopMenu(true); }, 1},
      {"ShowShopMenu(false)", [&] { ui->ShowShopMenu(false); }, 0},
  };
  for (const Case& c : cases) {
    int before = GameRecord::Load().money;
    MainPlayer::cash = before + 1;
    SaveCounter saves(dataDir);
    c.run();
    EXPECT_EQ(saves.Count(), c.saves) << c.op;
    EXPECT_EQ(GameRecord::Load().money, c.saves ? before + 1 : before) << c.op;
  }
  EXPECT_FALSE(GameRecord::Load().sounds);  // the settings' Back saved the switch
}

TEST_F(UiTest, TheShopDoesNotOpenWithoutAMainMenu) {
  Build();
  Step();
  ui->mainMenu.Reset();
  Screen("EndMenu").SetActive(true);
  MainPlayer::cash = 500;
  SaveCounter saves(dataDir);
  ui->ShowShopMenu(true);
  EXPECT_EQ(saves.Count(), 0);
  EXPECT_EQ(Showing(), "EndMenu MainMenu");  // the menu itself is no longer the manager's
}

TEST_F(UiTest, TheEndScreenNamesTheResultAndTheScoreAndTakesTheHudAway) {
  Build();
  Step();
  ui->HandleStartGame();
  Step(37);
  ASSERT_EQ(gm->GameScore(), 3);
  for (bool victory : {false, true}) {
    ui->ShowGameOVer(victory);
    EXPECT_EQ(Widget<lh::TextLabel>("EndMenu/Result").text,
              victory ? "Congratulations. You won!" : "Sorry. You lost!");
    EXPECT_EQ(Widget<lh::TextLabel>("EndMenu/FinalScore").text, "Your final score is: 3");
    EXPECT_EQ(Widget<lh::TextLabel>("EndMenu/Question").text, "Would you like to play again?");
    EXPECT_EQ(Showing(), "EndMenu");
  }
}

TEST_F(UiTest, TheFirstOfTwoManagersStaysRegisteredAndOwnsTheVolume) {
  Build();
  SceneObject& other = world.Create("UI2");
  other.SetActive(false);
  lh::Slider& otherSlider = other.AddComponent<lh::Slider>();
  other.AddComponent<UIManager>().volumeSlider = otherSlider;
  other.SetActive(true);
  Step();
  EXPECT_EQ(UIManager::Instance(), ui);
  UIManager::SetVolume(0.25f);
  EXPECT_FLOAT_EQ(Widget<lh::Slider>("Settings/Volume").Value(), 0.25f);
  EXPECT_FLOAT_EQ(otherSlider.Value(), 0.0f);
  EXPECT_FLOAT_EQ(UIManager::GetVolume(), 0.25f);
}

// --- Fades ----------------------------------------------------------------------------------------

TEST_F(UiTest, FadesStepFromTheirFirstFrameAndLastAboutOneSecondOrTwoThirds) {
  dt = 1.0f / 64.0f;  // steps that add up exactly
  Build();
  ui->controlsMenu.Reset();  // so the main menu fades
  Screen("MainMenu").SetActive(true);
  Step();
  struct Case {
    const char* what;
    std::function<void()> start;
    const char* screen;
    bool show;
    float step;  // alpha per frame
    int frames;  // frames until the fade is over, counting the one it starts in
    float seconds;
  };
  // One after another in one game: each starts once the one before has ended.
  Case cases[] = {
      {"main menu out", [&] { ui->ShowInstructions(); }, "MainMenu", false, 1.5f / 64.0f, 43, 0.67f},
      {"HUD in", [&] { ui->HandleStartGame(); }, "HUD", true, 1.0f / 64.0f, 64, 1.0f},
      {"end screen in", [&] { gm->GameEnd(false); }, "EndMenu", true, 1.5f / 64.0f, 43, 0.67f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(c.frames * dt, c.seconds, dt);
    c.start();
    SceneObject& screen = Screen(c.screen);
    for (int frame = 1; frame <= c.frames; ++frame) {
      // Frame 1 is the one the fade starts in; its step is taken there.
      float expected = c.show ? std::min(1.0f, frame * c.step) : std::max(0.0f, 1.0f - frame * c.step);
      EXPECT_FLOAT_EQ(Alpha(c.screen), expected) << "frame " << frame;
      EXPECT_TRUE(screen.ActiveSelf()) << "frame " << frame;
      Step();
    }
    EXPECT_FLOAT_EQ(Alpha(c.screen), c.show ? 1.0f : 0.0f);
    EXPECT_EQ(screen.ActiveSelf(), c.show);
  }
}

TEST_F(UiTest, ANewFadeOfTheHudOrTheEndScreenStopsTheLastOne) {
  dt = 1.0f / 64.0f;
  Build();
  Step();
  struct Case {
    const char* screen;
    std::function<void()> start;
    float step;
  };
  Case cases[] = {
      {"HUD", [&] { ui->RestartGame(); }, 1.0f / 64.0f},
      {"EndMenu", [&] { ui->ShowGameOVer(false); }, 1.5f / 64.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    c.start();
    Step(20);
    c.start();  // from 0 again, alone
    Step(10);
    EXPECT_FLOAT_EQ(Alpha(c.screen), 11 * c.step);
  }
}

struct MainMenuCase {
  bool settingsScreen, fadeGroup;
  bool onAtStart;           // after the start hook, the menu authored off
  bool offAtOnce, offLater;  // after hiding the menu, then 43 frames later
};

class UiMainMenuRule : public UiTest, public ::testing::WithParamInterface<MainMenuCase> {};

TEST_P(UiMainMenuRule, SwitchesAtOnceBesideASettingsScreenAndOtherwiseOnlyFades) {
  const MainMenuCase& c = GetParam();
  dt = 1.0f / 64.0f;
  UiLevelOptions o;
  o.fadeGroups = c.fadeGroup;
  Build(o);
  if (!c.settingsScreen) ui->controlsMenu.Reset();
  Step();
  SceneObject& menu = Screen("MainMenu");
  EXPECT_EQ(menu.ActiveSelf(), c.onAtStart);
  menu.SetActive(true);
  ui->ShowInstructions();
  EXPECT_EQ(!menu.ActiveSelf(), c.offAtOnce);
  Step(43);
  EXPECT_EQ(!menu.ActiveSelf(), c.offLater);
}

INSTANTIATE_TEST_SUITE_P(UiTest, UiMainMenuRule,
                         ::testing::Values(MainMenuCase{true, true, true, true, true},
                                           MainMenuCase{true, false, true, true, true},
                                           MainMenuCase{false, true, false, false, true},
                                           MainMenuCase{false, false, false, false, false}));

// --- From a run back to the main menu -------------------------------------------------------------

class UiBackToTheMenu : public UiTest {
 protected:
  void SetUp() override {
    Build();
    Step();
  }
  // An enemy that forces death touches the player: the run ends in this frame.
  void Die() {
    MakeKiller(player->GetTransform().Position(), "Enemy");
    Step();
  }
  // The main menu, one save, and nothing of the run left, also some seconds later.
  void GoBackAndCheckTheMenu() {
    MainPlayer::cash = 4321;
    {
      SaveCounter saves(dataDir);
      ui->ShowMainMenuFromRun();
      EXPECT_EQ(saves.Count(), 1);
    }
    EXPECT_EQ(GameRecord::Load().money, 4321);
    EXPECT_EQ(gm->GameStage(), GameStages::STAGE_INIT);
    EXPECT_EQ(gm->GameScore(), 0);
    EXPECT_FALSE(EnemySpawner::enemy1);
    EXPECT_FALSE(InteractiveBody::GetInvincible());
    EXPECT_EQ(UIManager::timer, 0.0f);
    EXPECT_TRUE(Channel("StartMusic").IsPlaying());
    EXPECT_FALSE(Channel("Music").IsPlaying());
    Step(180);  // longer than a pending respawn and any fade
    EXPECT_EQ(world.FindWithTag("Enemy"), nullptr);
    EXPECT_EQ(world.Find("Decoy"), nullptr);
    EXPECT_EQ(Showing(), "MainMenu");
    EXPECT_FLOAT_EQ(Alpha("MainMenu"), 1.0f);
    EXPECT_FALSE(player->Object().ActiveSelf());
    EXPECT_EQ(gm->GameStage(), GameStages::STAGE_INIT);
  }
  // Play: a new run at 0 with the player whole at its start at once.
  void PlayAndCheckAFreshRun() {
    ui->HandleStartGame();
    Step();
    EXPECT_EQ(gm->GameStage(), GameStages::STAGE_1);
    EXPECT_TRUE(player->Object().ActiveSelf());
    EXPECT_FALSE(player->IsDead());
    EXPECT_EQ(player->HitPoints(), 100);
    EXPECT_EQ(player->NumLives(), 3);
    EXPECT_TRUE(player->GetComponent<lh::SpriteDisplay>()->Enabled());
    EXPECT_TRUE(player->GetComponent<lh::Collider2D>()->Enabled());
    EXPECT_TRUE(player->GetComponent<PlayerMovement>()->Enabled());
    EXPECT_EQ(player->GetTransform().Position(), glm::vec3(-6.5f, -1.03f, 0.0f));
    Step(179);
    EXPECT_EQ(gm->GameScore(), 15);
    EXPECT_EQ(Showing(), "HUD");
    EXPECT_EQ(player->GetTransform().Position(), glm::vec3(-6.5f, -1.03f, 0.0f));  // no respawn of the old run
  }
};

TEST_F(UiBackToTheMenu, FromTheEndScreenSoonAfterADeath) {
  ui->HandleStartGame();
  Step(30);
  Die();
  ASSERT_EQ(gm->GameStage(), GameStages::STAGE_END);
  player->GetTransform().SetPosition({0.0f, 1.17f, 0.0f});  // where the death found it
  Step(30);  // dying, its respawn two seconds off
  ASSERT_TRUE(player->IsDead());
  GoBackAndCheckTheMenu();
  ui->ShowMainMenuFromRun();  // again, from the menu itself: the hidden player is left alone
  for (const std::string& e : log.Errors()) EXPECT_EQ(e.find("could not start"), std::string::npos) << e;
  EXPECT_EQ(Showing(), "MainMenu");
  PlayAndCheckAFreshRun();
}

TEST_F(UiBackToTheMenu, FromARunInPlayWithEnemiesAnInvincibilityAndFadesGoing) {
  ui->controlsMenu.Reset();  // the main menu fades out on Play...
  ui->HandleStartGame();
  Step(10);  // ...and is still fading when the run is left
  ASSERT_TRUE(Screen("MainMenu").ActiveSelf());
  EnemySpawner::enemy1 = world.Create("Tracked");
  world.Create("Stray").SetTag("Enemy");
  SceneObject& decoy = world.Create("Decoy");  // another body of the run
  decoy.AddComponent<MainPlayer>();
  world.Create("Dropped").AddComponent<PickUp>().lifeTime = 60.0f;  // long-lived leftovers
  world.Create("Spark").AddComponent<LifeTime>().lifeTime = 60.0f;
  InteractiveBody::SetInvincibleOn();
  UIManager::timer = 1.0f;
  GoBackAndCheckTheMenu();
  EXPECT_EQ(world.Find("Tracked"), nullptr);
  EXPECT_EQ(world.Find("Dropped"), nullptr);
  EXPECT_EQ(world.Find("Spark"), nullptr);
  PlayAndCheckAFreshRun();
}

TEST_F(UiBackToTheMenu, FromThePauseScreenAsFromTheEndScreen) {
  ui->HandleStartGame();
  Step(30);
  world.Create("Stray").SetTag("Enemy");
  ui->PauseGame();
  Step();
  ASSERT_TRUE(world.Paused());
  GoBackAndCheckTheMenu();  // its later frames would stand still if the menu were frozen
  EXPECT_FALSE(world.Paused());
  PlayAndCheckAFreshRun();
}

}  // namespace
}  // namespace lhtest
