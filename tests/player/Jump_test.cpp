// The jump controller: steps up, the super jump's ceiling and cooldown, the drop after the
// air time, the hold over a passing enemy, the shrinking air time and the saved cooldown; and
// the drop control a level may allow.
#include "support/GameFixture.h"

#include <cmath>
#include <functional>

#include "registry/GameClasses.h"
#include "gameflow/GameManager.h"
#include "gameflow/GameRecord.h"
#include "persistence/NrbfCodec.h"
#include "platform/Storage.h"
#include "player/Jump.h"
#include "player/MainPlayer.h"
#include "ui/UIManager.h"

namespace lhtest {
namespace {

using lh::SceneObject;

class PlayerJumping : public GameTest {
 protected:
  void Build(float y = -1.03f, float savedCooldown = 0.0f) {
    if (savedCooldown != 0.0f) {
      PlayerData d = GameRecord::Load();
      d.superJumpCooldown = savedCooldown;
      ASSERT_TRUE(lh::Storage::ReplaceAtomically(SavePath(), EncodePlayerData(d)));
    }
    SceneObject& p = world.Create("Player");
    p.SetActive(false);
    p.GetTransform().SetPosition({-6.8f, y, 0});
    p.AddComponent<lh::SpriteDisplay>();
    jump = &p.AddComponent<Jump>();
    jump->MIN_Y = -1.03f;
    jump->MAX_Y = 1.17f;
    jump->airTimeDecrease = 0.05f;
    jump->minAirTime = 1.0f;
    player = &p.AddComponent<MainPlayer>();
    player->hitPoints = 100;
    p.SetActive(true);
    gm = &StartGame(&p);
    Step();                    // start hooks: the cooldown comes from the save
    gm->gameScore = 7;         // past the first score tick
    GameManager::time = 1e9f;  // and the score clock held still
  }
  float Y() const { return player->GetTransform().Position().y; }
  void Tap() {
    world.GetInput().ReleaseMouseButton(0);
    Step();
  }
  void SuperTap() {
    world.GetInput().ReleaseMouseButton(1);
    Step();
  }
  Jump* jump = nullptr;
  MainPlayer* player = nullptr;
  GameManager* gm = nullptr;
};

TEST_F(PlayerJumping, NothingHappensBeforeTheRunOrOnAScoreOfZero) {
  Build();
  for (auto [stage, score] : {std::pair{GameStages::STAGE_INIT, 7}, std::pair{GameStages::STAGE_1, 0}}) {
    gm->gameStage = stage;
    gm->gameScore = score;
    float timer = jump->airTimer;
    Tap();
    EXPECT_FLOAT_EQ(Y(), -1.03f);
    EXPECT_EQ(jump->airTimer, timer);
  }
}

TEST_F(PlayerJumping, ATapRisesOneStepUntilTheTopLane) {
  Build();
  Step(10);
  Tap();
  EXPECT_FLOAT_EQ(Y(), -1.03f + 1.1f);
  EXPECT_FLOAT_EQ(jump->airTimer, 0.0f);
  world.GetInput().PressButton("Jump");  // the key does the same
  Step();
  EXPECT_NEAR(Y(), 1.17f, 1e-5f);
  Tap();
  EXPECT_NEAR(Y(), 1.17f, 1e-5f);  // at MAX_Y: no higher
}

TEST_F(PlayerJumping, TheCharacterDropsAStepAfterItsTimeInTheAir) {
  dt = 0.125f;  // exact in binary: 24 frames are 3.0 s
  Build();
  Tap();
  Tap();
  EXPECT_NEAR(Y(), 1.17f, 1e-5f);
  Step(23);
  EXPECT_NEAR(Y(), 1.17f, 1e-5f);
  Step();  // 3.0 s after the last jump
  EXPECT_NEAR(Y(), 0.07f, 1e-5f);
  Step(24);
  EXPECT_NEAR(Y(), -1.03f, 1e-5f);
  Step(60);
  EXPECT_NEAR(Y(), -1.03f, 1e-5f);  // never below MIN_Y
}

TEST_F(PlayerJumping, TheSuperJumpHasACeilingAndACooldown) {
  Build(-0.3f);
  jump->superJumpCooldown = 0.5f;
  SuperTap();
  EXPECT_NEAR(Y(), 1.9f, 1e-5f);  // -0.3 + 2.2 stays below 2.0
  EXPECT_EQ(player->GetComponent<lh::SpriteDisplay>()->color, lh::Color(1.0f, 0.92156863f, 0.015686275f, 1.0f));
  player->GetTransform().SetPosition({-6.8f, -0.3f, 0});
  SuperTap();
  EXPECT_NEAR(Y(), -0.3f, 1e-5f);  // cooling down
  Tap();
  EXPECT_NEAR(Y(), 0.8f, 1e-5f);  // a plain jump is fine meanwhile
  player->GetTransform().SetPosition({-6.8f, -0.3f, 0});
  dt = 0.1f;
  Step(6);  // more than 0.5 s on the cooldown timer
  SuperTap();
  EXPECT_NEAR(Y(), 1.9f, 1e-5f);
}

TEST_F(PlayerJumping, ASuperJumpFromZeroWouldPassTheCeilingAndIsRefused) {
  Build(0.0f);
  Step(3);
  float timer = jump->airTimer;
  SuperTap();
  EXPECT_FLOAT_EQ(Y(), 0.0f);
  EXPECT_GT(jump->airTimer, timer);
}

TEST_F(PlayerJumping, AnEnemyPassingBelowHoldsTheCharacterUp) {
  dt = 1.0f / 32.0f;  // exact in binary
  Build();
  Tap();  // now in the middle lane at 0.07
  SceneObject& enemy = world.Create("Enemy");
  enemy.SetTag("Enemy");
  enemy.GetTransform().SetPosition({-6.5f, -1.03f + 0.02f, 0});  // at most 0.03 above the step below
  Step(200);
  EXPECT_NEAR(Y(), 0.07f, 1e-5f);  // held well past the 3 s air time
  enemy.GetTransform().SetPosition({-7.7f, -1.03f, 0});  // gone past -7.6
  Step(3);
  EXPECT_NEAR(Y(), 0.07f, 1e-5f);
  Step();
  EXPECT_NEAR(Y(), -1.03f, 1e-5f);  // about 0.1 s after the last hold it drops
}

TEST_F(PlayerJumping, TheAirTimeShrinksOncePerMultipleOfTheScore) {
  Build(-1.03f, /*savedCooldown=*/1.0f);  // the run starts with a cooldown of 1.0
  jump->scoreReqForAirTimeDecrease = 50;
  gm->gameScore = 100;
  Step();
  EXPECT_FLOAT_EQ(jump->maxTimeInTheAir, 2.95f);
  EXPECT_FLOAT_EQ(jump->superJumpCooldown, 0.95f);
  EXPECT_EQ(gm->GameScore(), 101);
  Step();
  EXPECT_FLOAT_EQ(jump->maxTimeInTheAir, 2.95f);  // the point took the score off the multiple
  // A restart brings back the air time of creation and the cooldown the run started with, less
  // what was bought meanwhile; the run's own shrinks are undone.
  jump->DecreaseJumpCooldown();
  EXPECT_FLOAT_EQ(jump->superJumpCooldown, 0.90f);
  jump->RestartJump();
  EXPECT_FLOAT_EQ(jump->maxTimeInTheAir, 3.0f);
  EXPECT_FLOAT_EQ(jump->superJumpCooldown, 0.95f);
}

TEST_F(PlayerJumping, TheHoldBandsBoundsAreTakenInDoublePrecision) {
  Build();
  Tap();  // the middle lane: the step below is at -1.03
  ASSERT_FLOAT_EQ(Y(), -1.03f + 1.1f);
  SceneObject& enemy = world.Create("Enemy");
  enemy.SetTag("Enemy");
  struct Case {
    float x, y;
    bool held;
  };
  const float belowMinus6 = std::nextafter(-6.0f, -7.0f), belowMinus7_6 = std::nextafter(-7.6f, -8.0f);
  // Float -7.6 lies just above double -7.6, and the float just above -1.0 lies more than
  // 0.03 above the step below once the sum is made in double.
  for (Case c : {Case{-6.5f, -1.0f, true}, Case{-6.5f, std::nextafter(-1.0f, 0.0f), false},
                 Case{-6.0f, -1.03f, false}, Case{belowMinus6, -1.03f, true}, Case{-7.6f, -1.03f, true},
                 Case{belowMinus7_6, -1.03f, false}}) {
    enemy.GetTransform().SetPosition({c.x, c.y, 0});
    jump->airTimer = 0.0f;
    Step();
    EXPECT_EQ(jump->airTimer == jump->maxTimeInTheAir - 0.1f, c.held) << c.x << ", " << c.y;
  }
}

TEST_F(PlayerJumping, TheCooldownEndsInTheFirstFrameItsTimerHasPassed) {
  dt = 0.125f;  // exact in binary
  Build();
  jump->superJumpCooldown = 0.5f;
  SuperTap();
  ASSERT_NEAR(Y(), 1.17f, 1e-5f);
  player->GetTransform().SetPosition({-6.8f, -1.03f, 0});
  Step(3);    // 0.375 s on the cooldown timer
  SuperTap();  // 0.5 s: not past the cooldown yet
  EXPECT_FLOAT_EQ(Y(), -1.03f);
  SuperTap();  // 0.625 s: ready, and in the same frame the jump goes
  EXPECT_NEAR(Y(), 1.17f, 1e-5f);
  EXPECT_TRUE(jump->startSuperJumpCooldown);  // cooling down anew
}

TEST_F(PlayerJumping, TheSuperJumpControlIsRefusedAsTheButtonIs) {
  Build();
  struct Case {
    const char* why;
    float y;
    int hitPoints;
    bool coolingDown, jumps;
  };
  // Last, since hit points of 0 end the run.
  for (Case c : {Case{"ready", -1.03f, 100, false, true}, Case{"cooling down", -1.03f, 100, true, false},
                 Case{"at the top", 1.17f, 100, false, false}, Case{"past the ceiling", 0.0f, 100, false, false},
                 Case{"no hit points", -1.03f, 0, false, false}}) {
    player->GetTransform().SetPosition({-6.8f, c.y, 0});
    player->hitPoints = c.hitPoints;
    jump->startSuperJumpCooldown = c.coolingDown;
    jump->superJumpTimer = 0.0f;
    Step();  // the controller reads the position
    jump->SuperJump();
    EXPECT_NEAR(Y(), c.jumps ? c.y + 2.2f : c.y, 1e-5f) << c.why;
  }
}

TEST_F(PlayerJumping, TheControllerGoesOnAfterTheRunEnds) {
  dt = 0.125f;
  Build();
  gm->gameStage = GameStages::STAGE_END;
  Tap();
  EXPECT_FLOAT_EQ(Y(), -1.03f + 1.1f);
  Step(24);  // 3.0 s in the air
  EXPECT_NEAR(Y(), -1.03f, 1e-5f);
}

TEST_F(PlayerJumping, TheSavedCooldownCountsOnlyBetweenZeroAndOnePointThree) {
  struct Case {
    float saved, expected;
  };
  // The authored cooldown is 0.5; a stored single-precision 1.3 (1.29999995) is accepted. A
  // stored value outside (0, 1.3] reaches the controller as 1.3: loading brings it into range.
  for (Case c : {Case{1.3f, 1.3f}, Case{1.35f, 1.3f}, Case{0.2f, 0.2f}, Case{-1.0f, 1.3f}}) {
    ResetGameStatics();
    std::filesystem::remove_all(dataDir);
    world.GetStorage().SetDataDirectory(dataDir.string());
    Build(-1.03f, c.saved);
    EXPECT_FLOAT_EQ(jump->superJumpCooldown, c.expected) << c.saved;
    EXPECT_FLOAT_EQ(Jump::s_superJunpCooldown, c.expected) << c.saved;
    world.DestroyNow(jump->Object());
    world.DestroyNow(gm->Object());
  }
}

// The drop control, on: the character with a sound channel of its own for the drop.
class PlayerDropping : public PlayerJumping {
 protected:
  void BuildDropping(float y = -1.03f) {
    Build(y);
    channel = &world.Create("DropSound", &player->GetTransform()).AddComponent<lh::AudioChannel>();
    jump->allowDrop = true;
    jump->dropSound = lh::SoundClip::Make("drop", 0.13f);
    jump->dropAudioSource = channel;
  }
  void Drop() {
    world.GetInput().PressButton("Drop");
    Step();
  }
  size_t Sounds() const { return channel->History().size(); }
  lh::AudioChannel* channel = nullptr;
  std::vector<SceneObject*> found;
};

TEST_F(PlayerJumping, WithTheDropOffTheDropButtonDoesNothing) {
  Build();
  Tap();
  ASSERT_NEAR(Y(), 0.07f, 1e-5f);
  float timer = jump->airTimer;
  world.GetInput().PressButton("Drop");
  Step();
  EXPECT_NEAR(Y(), 0.07f, 1e-5f);
  EXPECT_GT(jump->airTimer, timer);  // the air timer ran on as for any other frame
}

TEST_F(PlayerDropping, ADropTakesTheCharacterOneLaneDownAtOnce) {
  struct Case {
    const char* name;
    float from;
    std::function<void()> before;  // what happens first, in the frames before the drop
    float to;
    bool drops;  // with the sound, the air timer restarted and the tint white
  };
  auto nothing = [] {};
  const Case cases[] = {
      {"from the top lane", 1.17f, nothing, 0.07f, true},
      {"from the middle lane", 0.07f, nothing, -1.03f, true},
      {"at the lowest lane", -1.03f, nothing, -1.03f, false},
      {"from between the lowest two: to the lowest, no further", -0.5f, nothing, -1.03f, true},
      {"right after a jump", -1.03f, [this] { Tap(); }, -1.03f, true},
      {"right after a super jump, cooling down", -1.03f, [this] { SuperTap(); }, 0.07f, true},
      {"held above a passing enemy: into its lane, as asked", 0.07f,
       [this] {
         SceneObject& enemy = world.Create("Enemy");
         enemy.SetTag("Enemy");
         enemy.GetTransform().SetPosition({-6.5f, -1.01f, 0});
         Step(5);
         ASSERT_FLOAT_EQ(jump->airTimer, jump->maxTimeInTheAir - 0.1f);  // held
       },
       -1.03f, true},
  };
  BuildDropping();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player->GetTransform().SetPosition({-6.8f, c.from, 0});
    jump->airTimer = 0.0f;
    jump->startSuperJumpCooldown = false;
    jump->superJumpTimer = 0.0f;
    Step();
    c.before();
    bool coolingDown = jump->startSuperJumpCooldown;
    player->GetComponent<lh::SpriteDisplay>()->color = lh::Color(0, 0, 1, 1);
    float timer = jump->airTimer;
    size_t sounds = Sounds();
    Drop();
    EXPECT_NEAR(Y(), c.to, 1e-5f);
    EXPECT_EQ(Sounds(), sounds + (c.drops ? 1 : 0));
    if (c.drops) {
      EXPECT_EQ(channel->History().back().clip, "drop");
      EXPECT_FLOAT_EQ(jump->airTimer, 0.0f);  // counted afresh: no hold from the enemy now level
      EXPECT_EQ(player->GetComponent<lh::SpriteDisplay>()->color, lh::colors::kWhite);
      EXPECT_EQ(jump->startSuperJumpCooldown, coolingDown);  // a drop leaves the cooldown alone
    } else {
      EXPECT_GT(jump->airTimer, timer);
    }
    world.FindAllWithTag("Enemy", found);
    for (SceneObject* e : found) world.DestroyNow(*e);
  }
}

TEST_F(PlayerDropping, AfterADropTheAirTimeAndTheHoldGoOnFromTheNewLane) {
  dt = 0.125f;  // exact in binary: 24 frames are 3.0 s
  BuildDropping(1.17f);
  Drop();
  ASSERT_NEAR(Y(), 0.07f, 1e-5f);
  Step(23);
  EXPECT_NEAR(Y(), 0.07f, 1e-5f);
  Step();  // its full time in the air after the drop, then the usual descent
  EXPECT_NEAR(Y(), -1.03f, 1e-5f);

  // Dropped onto the step above a passing enemy: held there as after a jump.
  player->GetTransform().SetPosition({-6.8f, 1.17f, 0});
  SceneObject& enemy = world.Create("Enemy");
  enemy.SetTag("Enemy");
  enemy.GetTransform().SetPosition({-6.5f, -1.03f, 0});
  Drop();
  ASSERT_NEAR(Y(), 0.07f, 1e-5f);
  Step(100);
  EXPECT_NEAR(Y(), 0.07f, 1e-5f);
}

TEST_F(PlayerDropping, TheDropIsRefusedOrSilentAsTheOtherControlsAre) {
  BuildDropping(0.07f);
  // A tap in the same frame wins: up, not down.
  world.GetInput().ReleaseMouseButton(0);
  Drop();
  EXPECT_NEAR(Y(), 1.17f, 1e-5f);
  EXPECT_EQ(Sounds(), 0u);
  // The sound switch off: the drop, without its sound.
  UIManager::soundOnOff = false;
  Drop();
  EXPECT_NEAR(Y(), 0.07f, 1e-5f);
  EXPECT_EQ(Sounds(), 0u);
  UIManager::soundOnOff = true;
  // No drop sound authored: the drop all the same.
  jump->dropSound = {};
  Drop();
  EXPECT_NEAR(Y(), -1.03f, 1e-5f);
  // No hit points: no drop.
  player->GetTransform().SetPosition({-6.8f, 0.07f, 0});
  player->hitPoints = 0;
  Drop();
  EXPECT_NEAR(Y(), 0.07f, 1e-5f);
}

}  // namespace
}  // namespace lhtest
