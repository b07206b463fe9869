// The game's level file: what the game relies on in it, and that a run of it is the same
// every time for the same seed and input.
#include <nlohmann/json.hpp>

#include "support/GameFixture.h"
#include "support/Process.h"

#include "combat/Damage.h"
#include "combat/InteractiveBody.h"
#include "registry/GameClasses.h"
#include "gameflow/GameManager.h"
#include "gameflow/GameRecord.h"
#include "gameflow/WorldSettingsStuct.h"
#include "movement/MoveInDirection.h"
#include "persistence/NrbfCodec.h"
#include "platform/Rendering.h"
#include "platform/Storage.h"
#include "platform/Ui.h"
#include "player/Jump.h"
#include "player/MainPlayer.h"
#include "shop/UI_Shop.h"
#include "spawning/EnemySpawner.h"
#include "ui/UIManager.h"

namespace lhtest {
namespace {

using lh::SceneObject;

class LevelGameLevel : public GameTest {
 protected:
  LevelGameLevel() { world.GetAssets().SetRoot(std::string(LH_SOURCE_DIR) + "/assets"); }
  void LoadLevel() {
    lh::LoadResult r = LoadShippedLevel("level.json");
    ASSERT_TRUE(r.ok) << r.error;
    roots = r.roots;
  }
  std::vector<SceneObject*> roots;
};

TEST_F(LevelGameLevel, ThePlayerIsCreatedBeforeTheManagerAppliesTheSave) {
  PlayerData saved = GameRecord::Load();
  saved.extraMoneyMultiplier = 4;
  saved.maxHitPoints = 220;
  ASSERT_TRUE(lh::Storage::ReplaceAtomically(SavePath(), EncodePlayerData(saved)));
  LoadLevel();
  auto at = [&](const char* name) {
    return std::find_if(roots.begin(), roots.end(), [&](SceneObject* o) { return o->Name() == name; }) - roots.begin();
  };
  EXPECT_LT(at("Player"), at("Game"));
  EXPECT_EQ(MainPlayer::extraMoneyMultiplier, 4);
  EXPECT_EQ(GameManager::MainPlayer()->GetMaxHitPoints(), 220);
}

TEST_F(LevelGameLevel, ItHasWhatTheGameLooksFor) {
  LoadLevel();
  MainPlayer* player = GameManager::MainPlayer();
  ASSERT_NE(player, nullptr);
  glm::vec3 p = player->GetTransform().Position();
  EXPECT_GT(p.x, -7.6f);  // inside the band where a passing enemy holds the character up
  EXPECT_LT(p.x, -6.0f);
  EXPECT_FLOAT_EQ(p.y, WorldSettingsStuct::LEVEL1HEIGHT);
  Jump* jump = player->GetComponent<Jump>();
  ASSERT_NE(jump, nullptr);
  EXPECT_FLOAT_EQ(jump->MIN_Y, -1.03f);
  EXPECT_FLOAT_EQ(jump->MAX_Y, 1.17f);
  EXPECT_FLOAT_EQ(jump->airTimeDecrease, 0.05f);
  EXPECT_TRUE(jump->allowDrop);
  EXPECT_TRUE(jump->dropSound);
  EXPECT_NE(jump->dropAudioSource.Get(), nullptr);

  EnemySpawner* spawner = world.FindFirst<EnemySpawner>();
  ASSERT_NE(spawner, nullptr);
  ASSERT_EQ(spawner->spawnPoints.size(), 3u);
  // The lanes are the steps of the jump ladder from the lowest lane up.
  float lanes[] = {WorldSettingsStuct::LEVEL1HEIGHT, WorldSettingsStuct::LEVEL1HEIGHT + jump->jumpHeight,
                   WorldSettingsStuct::LEVEL3HEIGHT};
  for (int i = 0; i < 3; ++i) {
    glm::vec3 s = spawner->spawnPoints[i]->Position();
    EXPECT_GT(s.x, 8.0f);  // off the right edge
    EXPECT_NEAR(s.y, lanes[i], 1e-5f);
  }
  const std::pair<const lh::Template*, const char*> kinds[] = {
      {&spawner->defaultObstaclePrefab, nullptr},
      {&spawner->moneyObstaclePrefab, "EnemyMoney"},
      {&spawner->healthObstaclePrefab, "EnemyHealth"},
      {&spawner->bossObstaclePrefab, "EnemyBoss"},
      {&spawner->invincibilityObstaclePrefab, "EnemyInvincibility"}};
  for (auto [t, name] : kinds) {
    SceneObject* root = t->Get();
    ASSERT_NE(root, nullptr);
    if (name) {
      EXPECT_EQ(root->Name(), name);
    }
    EXPECT_EQ(root->Tag(), "Enemy");
    EXPECT_NE(root->GetComponent<Damage>(), nullptr) << root->Name();
    EXPECT_NE(root->GetComponent<lh::Collider2D>(), nullptr) << root->Name();
    MoveInDirection* mover = root->GetComponent<MoveInDirection>();
    ASSERT_NE(mover, nullptr) << root->Name();
    EXPECT_LT(mover->direction.x, 0.0f);  // to the left
  }
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"Loading failed file not found in " + SavePath()});

  // The game opens on the main menu with its music; Play starts the game music at the
  // settings slider's volume.
  Step(3);
  auto* music = world.Find("Music")->GetComponent<lh::AudioChannel>();
  auto* menuMusic = world.Find("StartMusic")->GetComponent<lh::AudioChannel>();
  EXPECT_EQ(GameManager::Instance()->GameStage(), GameStages::STAGE_INIT);
  EXPECT_TRUE(world.Find("MainMenu")->ActiveInHierarchy());
  EXPECT_TRUE(menuMusic->IsPlaying());
  EXPECT_FALSE(music->IsPlaying());
  world.Find("Play")->GetComponent<lh::Button>()->Click();
  Step(3);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_FLOAT_EQ(music->Volume(), 0.6f);
  EXPECT_FALSE(menuMusic->IsPlaying());
  // Both go on under the pause screen.
  EXPECT_TRUE(music->playsWhilePaused);
  EXPECT_TRUE(menuMusic->playsWhilePaused);
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(LevelGameLevel, APauseHoldsEveryClockAndTimerAndTakesNoInputUntilItEnds) {
  LoadLevel();
  Step(3);
  world.Find("Play")->GetComponent<lh::Button>()->Click();
  GameManager* gm = GameManager::Instance();
  EnemySpawner* spawner = world.FindFirst<EnemySpawner>();
  Jump* jump = world.FindFirst<Jump>();
  ASSERT_GT(StepUntil([&] { return world.FindWithTag("Enemy") != nullptr; }), 0);
  world.GetInput().ReleaseMouseButton(0);  // a hop: the air timer runs
  Step(10);
  // Everything that counts in a run, and where every moving thing is.
  auto values = [&] {
    std::vector<float> v = {float(gm->GameScore()), gm->GameTime(), gm->currentStageTime, GameManager::wait,
                            spawner->currDelayTime, spawner->currSecondSpawnDelayTime, spawner->currentTime,
                            jump->airTimer, jump->superJumpTimer, UIManager::timer};
    std::vector<SceneObject*> enemies;
    world.FindAllWithTag("Enemy", enemies);
    for (SceneObject* e : enemies) v.push_back(e->GetTransform().Position().x);
    v.push_back(GameManager::MainPlayer()->GetTransform().Position().y);
    return v;
  };
  world.GetInput().PressButton("Pause");
  Step();
  ASSERT_TRUE(world.Paused());
  const std::vector<float> paused = values();
  ASSERT_GT(paused[7], 0.0f) << "in the air";
  for (int frame = 0; frame < 90; ++frame) {
    if (frame % 10 == 0) {
      world.GetInput().ReleaseMouseButton(0);
      world.GetInput().ReleaseMouseButton(1);
      world.GetInput().PressButton("Jump");
    }
    Step();
  }
  EXPECT_EQ(values(), paused);
  EXPECT_TRUE(world.Find("Pause")->ActiveInHierarchy());
  world.GetInput().PressButton("Pause");
  Step();
  EXPECT_FALSE(world.Paused());
  EXPECT_EQ(values(), paused);
  Step();
  std::vector<float> later = values();
  EXPECT_FLOAT_EQ(later[1], paused[1] + dt);
  EXPECT_FLOAT_EQ(later[7], paused[7] + dt);
  EXPECT_LT(later[10], paused[10]) << "the first enemy moves on";
}

// A run's shrinks of the air time also shorten that run's super-jump cooldown; they end with the
// run. What the player owns (and the save keeps, and the shop reads) is the cooldown runs start
// with: only a bought reduction lowers it.
TEST_F(LevelGameLevel, PlayingNeverBuysTheSuperJumpUpgrade) {
  struct Case {
    int bought;     // reductions bought before the run
    float owned;    // the cooldown every run starts with
    int tier;       // the shop's super-jump tier
  };
  for (Case c : {Case{0, 1.3f, 0}, Case{1, 1.25f, 1}}) {
    SCOPED_TRACE(c.bought);
    ResetGameStatics();
    std::filesystem::remove(SavePath());
    lh::World w;
    w.GetStorage().SetDataDirectory(dataDir.string());
    w.GetAssets().SetRoot(world.GetAssets().Root());
    ASSERT_TRUE(lh::LevelLoader::LoadFile(w, std::string(LH_SOURCE_DIR) + "/assets/level.json").ok);
    w.Step(dt);
    Jump* jump = GameManager::MainPlayer()->GetComponent<Jump>();
    for (int i = 0; i < c.bought; ++i) jump->DecreaseJumpCooldown();
    w.Find("Play")->GetComponent<lh::Button>()->Click();
    // Kept alive past the first two shrinks (at 150 and 300 points).
    while (GameManager::Instance()->GameScore() < 320) {
      InteractiveBody::SetInvincibleOn();
      w.Step(dt);
    }
    EXPECT_NEAR(jump->superJumpCooldown, c.owned - 0.1f, 1e-4f) << "the run shrank its own cooldown";
    EXPECT_FLOAT_EQ(jump->OwnedCooldown(), c.owned);
    EXPECT_EQ(UI_Shop::TiersBought(), (std::array<int32_t, 4>{0, 0, 0, c.tier})) << "during the run";
    UIManager::Instance()->RestartGame();  // saves before the new run starts
    w.Step(dt);
    PlayerData saved = GameRecord::Load();
    EXPECT_FLOAT_EQ(saved.superJumpCooldown, c.owned);
    EXPECT_FLOAT_EQ(jump->superJumpCooldown, c.owned) << "the next run starts from what is owned";
    EXPECT_EQ(UI_Shop::TiersBought(), (std::array<int32_t, 4>{0, 0, 0, c.tier})) << "after the restart";
  }
}

// The backdrop: still on the menu, scrolling in parallax at three speeds through a run with no
// jump in what is seen (each picture repeats every 16 units, so its phase in that period moves
// by exactly its speed every frame, across the snap back too), and still again on the end screen.
TEST_F(LevelGameLevel, TheBackdropScrollsInParallaxOnlyWhileARunIsInPlay) {
  LoadLevel();
  auto* sky = world.Find("Sky")->GetComponent<lh::SpriteDisplay>();
  lh::Transform& hills = world.Find("FarHills")->GetTransform();
  lh::Transform& ground = world.Find("Ground")->GetTransform();
  // Where each picture stands within its 16-unit period (the sky's offset is a whole period).
  auto phases = [&] {
    auto wrap = [](float x) { return x - std::floor(x / 16.0f) * 16.0f; };
    return std::vector<float>{wrap(sky->TextureOffset("_MainTex").y * 16.0f), wrap(hills.Position().x),
                              wrap(ground.Position().x)};
  };
  auto still = [&](const char* when) {
    std::vector<float> before = phases();
    glm::vec2 skyOffset = sky->TextureOffset("_MainTex");
    glm::vec3 h = hills.Position(), g = ground.Position();
    Step(60);
    EXPECT_EQ(phases(), before) << when;
    EXPECT_EQ(sky->TextureOffset("_MainTex"), skyOffset) << when;
    EXPECT_EQ(hills.Position(), h) << when;
    EXPECT_EQ(ground.Position(), g) << when;
  };
  Step(3);
  still("on the main menu");

  world.Find("Play")->GetComponent<lh::Button>()->Click();
  Step();
  ASSERT_TRUE(GameManager::IsGameInPlay());
  const float speeds[] = {0.4f, 1.5f, 4.0f};  // units per second leftwards: far to near
  std::vector<float> previous = phases();
  int snaps = 0;
  for (int frame = 0; frame < 300; ++frame) {
    float groundBefore = ground.Position().x;
    Step();
    if (ground.Position().x > groundBefore) ++snaps;
    std::vector<float> now = phases();
    for (int i = 0; i < 3; ++i) {
      float moved = previous[i] - now[i];
      if (moved < -8.0f) moved += 16.0f;  // the phase came round its period
      EXPECT_NEAR(moved, speeds[i] * dt, 2e-3f) << "layer " << i << ", frame " << frame;
    }
    previous = now;
  }
  EXPECT_GE(snaps, 1) << "five seconds of play snap the ground back at least once";
  for (const std::string& e : log.Errors()) EXPECT_EQ(e.find("Scroll"), std::string::npos) << e;

  GameManager::Instance()->GameEnd(true);
  Step();
  ASSERT_TRUE(GameManager::GameOver());
  still("on the end screen");
}

TEST(LevelGameLevelRun, TheSameSeedAndInputGiveTheSameMinuteAndItsPinnedScene) {
  ScratchDir scratch("determinism");
  // Play from the menu, hop and super-jump, pause a while, and play again whenever a run is
  // over (a click on the end screen while hidden or fading in does nothing): two restarts, and
  // most of the minute is play.
  std::string input = "20 click Canvas/MainMenu/Play\n600 key Escape\n700 key Escape\n";
  for (int frame = 30; frame < 3600; frame += 71) input += std::to_string(frame) + " release 0\n";
  for (int frame = 100; frame < 3600; frame += 331) input += std::to_string(frame) + " release 1\n";
  for (int frame = 250; frame < 3600; frame += 100) input += std::to_string(frame) + " click Canvas/EndMenu/Panel/PlayAgain\n";
  WriteFile(scratch / "input.txt", input);
  auto run = [&](const char* out) {
    std::filesystem::remove_all(scratch / "data");
    ProcessResult r = RunGame({"--headless", "--seconds", "60", "--seed", "11", "--input",
                               (scratch / "input.txt").string(), "--state-out", (scratch / out).string()},
                              scratch);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return ReadFile(scratch / out);
  };
  std::string first = run("a.json"), second = run("b.json");
  EXPECT_EQ(first, second);
  auto report = nlohmann::json::parse(first);
  // The pin: where every object stands at the end, and the run's numbers. A change of the
  // game's behaviour changes them; the commit that changes them says why. (Last moved when the
  // end screen stopped taking clicks until it has faded in, after the death's slow motion: a
  // click in the slow motion had restarted a run early, and slowed; the clicks on play again
  // came every 120 frames then, now every 100 so that two of them still restart.)
  EXPECT_EQ(report["sceneHash"], "8c774607dd24d6f5");
  EXPECT_EQ(report["stage"], "STAGE_END");
  EXPECT_EQ(report["score"], 87);
  EXPECT_EQ(report["highScore"], 129);
  EXPECT_EQ(report["cash"], 0);
  std::string log = ReadFile(scratch / "data/lanehop.log");
  size_t refused = 0;
  for (size_t at = log.find("PlayAgain cannot be clicked"); at != std::string::npos;
       at = log.find("PlayAgain cannot be clicked", at + 1))
    ++refused;
  EXPECT_EQ(refused, 34u - 2u) << "two of the 34 clicks on play again restarted a run";
}

}  // namespace
}  // namespace lhtest
