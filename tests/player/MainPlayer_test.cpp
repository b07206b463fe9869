// The main player: lives and respawns, the money bonus, the high score, firing, and the
// wallet's purchases.
#include "support/GameFixture.h"

#include "combat/Damage.h"
#include "combat/Enemy.h"
#include "registry/GameClasses.h"
#include "gameflow/GameManager.h"
#include "gameflow/GameRecord.h"
#include "player/Jump.h"
#include "player/MainPlayer.h"
#include "player/PlayerMovement.h"
#include "ui/UIManager.h"

namespace lhtest {
namespace {

using lh::SceneObject;

class Player : public GameTest {
 protected:
  // A game in play with a player at (-6.5, -1), as the level has it.
  void Build(bool infiniteLives = true, int lives = 3) {
    auto parts = [&](SceneObject& p) {
      p.GetTransform().SetPosition({-6.5f, -1.0f, 0.0f});
      p.AddComponent<lh::SpriteDisplay>();
      p.AddComponent<lh::Collider2D>();
      p.AddComponent<PlayerMovement>();
      p.AddComponent<Jump>();
      channel = &p.AddComponent<lh::AudioChannel>();
    };
    player = &MakeHero(parts, [&](MainPlayer& m) {
      m.infiniteLives = infiniteLives;
      m.numStartingLives = lives;
      m.respawnDelay = 2.0f;
      m.shootAudioSource = *channel;
      m.shootSound = lh::SoundClip::Make("pew", 0.1f);
      m.acceptDamages = {DamageType::EnemyBody};
    });
    gm = &StartGame(&player->Object());
    Step();
  }
  // An enemy that forces death touches the player: the death begins in the next frame step.
  // The manager ends the run at once; unless asked to keep it over, the stage is put back in
  // play so that the player's side goes on as in a run.
  void Die(bool runGoesOn = true) {
    SceneObject& enemy = MakeKiller(player->GetTransform().Position());
    Step();
    world.DestroyNow(enemy);
    player->GetTransform().SetPosition({3, 3, 0});
    if (runGoesOn) gm->gameStage = GameStages::STAGE_1;
  }
  // Death held small and faded, and the "Reset" look that grows back from 0.6 over 0.25 s, as
  // the level has them.
  lh::Animator& GiveAnimator() {
    lh::Animator& a = player->Object().AddComponent<lh::Animator>();
    lh::AnimationClip death, reset;
    death.trigger = "Death";
    death.duration = 0.6f;
    death.scaleTo = glm::vec3(0.2f);
    death.tintTo = {1, 0.3f, 0.3f, 0.2f};
    death.hold = true;
    reset.trigger = "Reset";
    reset.duration = 0.25f;
    reset.scaleFrom = glm::vec3(0.6f);
    a.clips = {death, reset};
    player->animator = a;
    return a;
  }
  int Shots() const { return static_cast<int>(channel->History().size()); }

  GameManager* gm = nullptr;
  MainPlayer* player = nullptr;
  lh::AudioChannel* channel = nullptr;
};

TEST_F(Player, WithInfiniteLivesADeathCostsNothingAndThePlayerComesBack) {
  dt = 0.1f;
  Build();
  player->ChangeShotType(ShotType::LASER);
  Die();
  EXPECT_TRUE(player->IsDead());
  Step();  // DeathStart: movement off
  EXPECT_FALSE(player->GetComponent<PlayerMovement>()->Enabled());
  // No animation: DeathComplete on the next frame, then 2 s of respawn delay.
  EXPECT_EQ(StepUntil([&] { return !player->IsDead(); }), 21);
  EXPECT_EQ(player->NumLives(), 3);
  EXPECT_EQ(player->GetTransform().Position(), glm::vec3(-6.5f, -1.0f, 0.0f));
  EXPECT_EQ(player->HitPoints(), 100);
  EXPECT_EQ(player->currentShotType, ShotType::REGULAR);
  EXPECT_TRUE(player->GetComponent<PlayerMovement>()->Enabled());
  EXPECT_TRUE(log.Contains("make sure you have an animator"));
}

TEST_F(Player, TheLastLifeEndsInOutOfLivesWithNoRespawn) {
  dt = 0.1f;
  Build(/*infiniteLives=*/false, /*lives=*/1);
  Die();
  Step(40);
  EXPECT_EQ(player->NumLives(), 0);
  EXPECT_TRUE(player->OutOfLives());
  EXPECT_TRUE(player->IsDead());
  // A restart brings everything back, one frame later at the start.
  player->GetComponent<lh::SpriteDisplay>()->color = lh::colors::kBlack;
  player->RestartGame();
  EXPECT_FALSE(player->OutOfLives());
  EXPECT_EQ(player->NumLives(), 1);
  EXPECT_EQ(player->GetComponent<lh::SpriteDisplay>()->color, lh::colors::kWhite);
  EXPECT_NE(player->GetTransform().Position(), glm::vec3(-6.5f, -1.0f, 0.0f));
  Step();
  EXPECT_EQ(player->GetTransform().Position(), glm::vec3(-6.5f, -1.0f, 0.0f));
}

TEST_F(Player, PlayingAgainSoonAfterADeathStartsAWholeRun) {
  dt = 0.1f;
  // Half a second into the end screen the death animation still runs; at 1.5 s the respawn
  // is pending.
  for (int endScreenFrames : {5, 15}) {
    SCOPED_TRACE(endScreenFrames);
    ResetGameStatics();
    Build();
    lh::Animator& animator = GiveAnimator();
    player->deathAnimationLength = 0.6f;
    player->deathSound = lh::SoundClip::Make("death", 1.0f);  // hidden for its last 0.4 s
    auto* sprite = player->GetComponent<lh::SpriteDisplay>();
    auto* collider = player->GetComponent<lh::Collider2D>();
    Die(/*runGoesOn=*/false);
    ASSERT_EQ(gm->GameStage(), GameStages::STAGE_END);
    Step(endScreenFrames);
    EXPECT_FALSE(collider->Enabled());  // off since the death began; the run is over
    gm->GameRestart();
    Step();
    player->hitPoints = 60;  // hurt early in the new run
    for (int frame = 2; frame <= 40; ++frame) {  // the old death and respawn would play out by now
      Step();
      SCOPED_TRACE(frame);
      ASSERT_TRUE(sprite->Enabled());
      ASSERT_TRUE(collider->Enabled());
      ASSERT_FALSE(player->IsDead());
    }
    EXPECT_EQ(player->HitPoints(), 60);  // no late respawn refilled it
    EXPECT_EQ(animator.ScaleFactor(), glm::vec3(1.0f));
    EXPECT_EQ(animator.Tint(), lh::colors::kWhite);
    world.DestroyNow(player->Object());
    world.DestroyNow(gm->Object());
  }
}

TEST_F(Player, ARestartLooksWholeAtOnceAndResetsTheJumpBeforeTheRespawn) {
  dt = 0.1f;
  Build();
  lh::Animator& animator = GiveAnimator();
  animator.SetTrigger("Death");
  Step(10);
  ASSERT_EQ(animator.ScaleFactor(), glm::vec3(0.2f));  // held
  Jump* jump = player->GetComponent<Jump>();
  Jump::s_maxAirTime = 3.0f;
  Jump::s_superJunpCooldown = 0.9f;
  jump->maxTimeInTheAir = 2.5f;  // shrunk during the run
  jump->airTimer = 1.7f;
  jump->superJumpCooldown = 0.2f;
  jump->startSuperJumpCooldown = true;
  player->RestartGame();
  EXPECT_EQ(animator.ScaleFactor(), glm::vec3(0.6f));  // the "Reset" look, at once
  EXPECT_FLOAT_EQ(jump->maxTimeInTheAir, 3.0f);
  EXPECT_FLOAT_EQ(jump->airTimer, 0.0f);
  EXPECT_FLOAT_EQ(jump->superJumpCooldown, 0.9f);
  EXPECT_FALSE(jump->startSuperJumpCooldown);
  Step(3);
  EXPECT_EQ(animator.ScaleFactor(), glm::vec3(1.0f));
}

TEST_F(Player, ADeathStopsTheEffectsAndTheRespawnBringsThemBack) {
  dt = 0.1f;
  Build();
  lh::Transform& body = player->GetTransform();
  auto& fx = world.Create("Sparks", &body).AddComponent<lh::ParticleEffect>();
  SceneObject& shield = world.Create("Shield", &body);
  SceneObject& hat = world.Create("Hat", &body);
  player->playerFX = {fx};
  player->invincibilityGO = shield;
  player->extraParts = {hat};
  Step(3);
  ASSERT_FALSE(fx.Particles().empty());
  Die();
  Step();  // DeathStart
  EXPECT_FALSE(fx.IsPlaying());
  EXPECT_TRUE(fx.Particles().empty());  // cleared, not left to fade
  EXPECT_FALSE(shield.ActiveSelf());
  EXPECT_FALSE(hat.ActiveSelf());
  EXPECT_FALSE(player->GetComponent<PlayerMovement>()->Enabled());
  StepUntil([&] { return !player->IsDead(); });
  EXPECT_TRUE(fx.IsPlaying());
  EXPECT_TRUE(hat.ActiveSelf());
  EXPECT_FALSE(shield.ActiveSelf());  // invincibility shows again only when it starts again
  EXPECT_TRUE(player->GetComponent<PlayerMovement>()->Enabled());
}

TEST_F(Player, MoneyStopsAtTheLargestInt) {
  Build();
  MainPlayer::cash = INT32_MAX - 150;
  gm->gameScore = 1000;
  GameManager::wait = -100.0f;  // hold the clock still
  Step(3);
  EXPECT_EQ(MainPlayer::cash, INT32_MAX);
  for (int32_t price : {-10, INT32_MIN}) {  // a negative price pays
    MainPlayer::cash = INT32_MAX - 5;
    EXPECT_TRUE(player->TypeSpendMoneyAmount(price));
    EXPECT_EQ(MainPlayer::cash, INT32_MAX) << price;
  }
}

TEST_F(Player, AddLifeStopsAtFour) {
  Build();
  for (auto [before, after] : {std::pair{4, 4}, std::pair{0, 1}, std::pair{3, 4}}) {
    player->numLives = before;
    player->AddLife();
    EXPECT_EQ(player->NumLives(), after);
  }
}

TEST_F(Player, EveryFrameAtAMultipleOfAThousandPaysAndTheHighScoreFollows) {
  Build();
  MainPlayer::cash = 0;
  for (auto [score, paid] : {std::pair{0, 0}, std::pair{999, 0}, std::pair{1000, 300}, std::pair{2000, 300}}) {
    MainPlayer::cash = 0;
    gm->gameScore = score;
    GameManager::wait = -100.0f;  // hold the clock still
    Step(3);
    EXPECT_EQ(MainPlayer::cash, paid) << score;
  }
  EXPECT_EQ(MainPlayer::highscore, 2000);
  gm->gameScore = 10;
  Step();
  EXPECT_EQ(MainPlayer::highscore, 2000);
}

TEST_F(Player, ARunThatReachesTheBestOrBeyondItIsTheNewBest) {
  dt = 0.2f;  // one point a frame on the score clock
  struct Case {
    int32_t runScore, best;
  };
  // The best before each run is 50.
  for (Case c : {Case{50, 50}, Case{51, 51}, Case{80, 80}, Case{49, 50}}) {
    SCOPED_TRACE(c.runScore);
    ResetGameStatics();
    Build();
    MainPlayer::highscore = 50;
    StepUntil([&] { return UIManager::GetScore() == c.runScore; }, 200);
    ASSERT_EQ(UIManager::GetScore(), c.runScore);
    Die(/*runGoesOn=*/false);  // the run ends on the score it reached
    ASSERT_EQ(gm->GameStage(), GameStages::STAGE_END);
    Step(5);
    EXPECT_EQ(MainPlayer::highscore, c.best);
    gm->GameRestart();  // playing again writes the save
    EXPECT_EQ(GameRecord::Load().highScore, c.best);
    world.DestroyNow(player->Object());
    world.DestroyNow(gm->Object());
  }
}

TEST_F(Player, FireIsIgnoredWhileDeadAndAfterTheRun) {
  Build();
  world.GetInput().PressButton("Fire1");
  Step();
  EXPECT_EQ(Shots(), 1);  // the sound plays although no shot template exists
  player->isDead = true;
  world.GetInput().PressButton("Fire1");
  Step();
  EXPECT_EQ(Shots(), 1);
  player->isDead = false;
  gm->gameStage = GameStages::STAGE_END;
  world.GetInput().PressButton("Fire1");
  Step();
  EXPECT_EQ(Shots(), 1);
}

TEST_F(Player, PayingNeedsEnoughCash) {
  Build();
  MainPlayer::cash = 50;
  EXPECT_FALSE(player->TypeSpendMoneyAmount(51));
  EXPECT_EQ(MainPlayer::cash, 50);
  EXPECT_TRUE(player->TypeSpendMoneyAmount(50));
  EXPECT_EQ(MainPlayer::cash, 0);
}

TEST_F(Player, UpgradesTakeEffectAtOnce) {
  Build();
  using T = Item::ItemType;
  struct Case {
    T item;
    int maxBefore, maxAfter;
  };
  for (Case c : {Case{T::ExtraHealth_1, 119, 139}, Case{T::ExtraHealth_1, 120, 120}, Case{T::ExtraHealth_3, 100, 160},
                 Case{T::ExtraHealth_4, 299, 379}, Case{T::ExtraHealth_4, 300, 300}}) {
    player->maxHitPoints = c.maxBefore;
    player->hitPoints = 1;
    player->BoughtItem(c.item);
    EXPECT_EQ(player->GetMaxHitPoints(), c.maxAfter) << lh::EnumName(c.item);
    EXPECT_EQ(player->HitPoints(), c.maxAfter == c.maxBefore ? 1 : c.maxAfter);
  }
  player->BoughtItem(T::Invincibility_4);
  player->BoughtItem(T::Invincibility_2);
  EXPECT_FLOAT_EQ(UIManager::GetMaxTime(), 5.0f);
  MainPlayer::extraMoneyMultiplier = 5;
  player->BoughtItem(T::ExtraMoney_1);
  EXPECT_EQ(MainPlayer::extraMoneyMultiplier, 2);
  Jump* jump = player->GetComponent<Jump>();
  jump->airTimeDecrease = 0.05f;
  jump->superJumpCooldown = 1.0f;
  for (T tier : {T::SuperJumpCooldown_1, T::SuperJumpCooldown_4}) player->BoughtItem(tier);
  EXPECT_FLOAT_EQ(jump->superJumpCooldown, 0.9f);
  player->BoughtItem(static_cast<T>(17));
  EXPECT_TRUE(log.Contains("Bought Item: 17"));
  player->BoughtItem(Item::CustomItemType::None);
  EXPECT_TRUE(log.Contains("Bought Item: None"));
}

}  // namespace
}  // namespace lhtest
