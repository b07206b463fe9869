// The game-feel behaviours: each watches the game's state and shows it, and none changes the
// game's numbers. A small scene: a hero in play, a camera, and enemies that touch it.
#include <cmath>

#include "combat/Damage.h"
#include "combat/Enemy.h"
#include "combat/InteractiveBody.h"
#include "feedback/DeathMoment.h"
#include "feedback/HitFeedback.h"
#include "feedback/PickupFeedback.h"
#include "feedback/ScrollPace.h"
#include "feedback/ShieldBubble.h"
#include "feedback/SuperJumpTrail.h"
#include "gameflow/GameManager.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"
#include "player/Jump.h"
#include "player/MainPlayer.h"
#include "scenery/ScrollQuad.h"
#include "spawning/EnemySpawner.h"
#include "support/GameFixture.h"
#include "ui/UIManager.h"

namespace lhtest {
namespace {

using lh::SceneObject;

// A running game with a hero that takes EnemyBody damage, a camera and a canvas. Tests add the
// behaviour they need with Make and cause hits with Touch, then step frames and compare what is
// shown with the game's own numbers.
class FeedbackFeel : public GameTest {
 protected:
  FeedbackFeel() {
    player = &MakeHero([](SceneObject& p) { p.AddComponent<lh::SpriteDisplay>(); },
                       [](MainPlayer& m) { m.acceptDamages = {DamageType::EnemyBody}; });
    gm = &StartGame(&player->Object());
    SceneObject& cam = world.Create("Camera");
    cam.GetTransform().SetPosition({1, 2, -10});
    camera = &cam.AddComponent<lh::Camera>();
    SceneObject& canvas = world.Create("FeedbackCanvas");
    canvas.AddComponent<lh::Canvas>();
    canvasTransform = &canvas.GetTransform();
    Step();
  }
  // A behaviour B on a new object, set up before it goes live.
  template <class B, class Setup>
  B& Make(const char* name, Setup setup) {
    // Built inactive so that `setup` can fill in the references before the behaviour's first
    // frame.
    SceneObject& o = world.Create(name);
    o.SetActive(false);
    B& b = o.AddComponent<B>();
    setup(b);
    o.SetActive(true);
    return b;
  }
  // An enemy of that name, `damage` hit points strong, touching the hero now.
  SceneObject& Touch(const char* name, int32_t damage, glm::vec3 at = {-6, -1, 0}) {
    SceneObject& e = world.Create(name);
    e.GetTransform().SetPosition(at);
    e.AddComponent<lh::SpriteDisplay>();
    e.AddComponent<Damage>().damageType = DamageType::EnemyBody;
    e.GetComponent<Damage>()->damageAmount = damage;
    e.AddComponent<Enemy>();
    // The contact is handed to the player directly, so the hit happens inside this call and does
    // not depend on the position. The damage values are set before it because the hit reads them.
    player->OnTriggerContact(e.AddComponent<lh::Collider2D>());
    return e;
  }
  MainPlayer* player;
  GameManager* gm;
  lh::Camera* camera;
  lh::Transform* canvasTransform;
};

TEST_F(FeedbackFeel, LostHitPointsFlashTheHeroAndShakeTheCameraByTheDamageThenItComesBackToRest) {
  SceneObject& overlay = world.Create("Flash", &player->GetTransform());
  auto& flash = overlay.AddComponent<lh::SpriteDisplay>();
  auto& hits = Make<HitFeedback>("Feedback", [&](HitFeedback& h) {
    h.flash = &flash;
    h.cameraRig = &camera->GetTransform();
  });
  Step();
  EXPECT_EQ(flash.color.a, 0.0f) << "see-through until a hit";
  // Taken before the first hit, as the position every shake must return to.
  const glm::vec3 rest = camera->GetTransform().Position();

  // Heavier hits shake harder, up to the cap; a heal does not shake at all.
  struct Case {
    int32_t damage;
    float strength;
  };
  // Strength grows by 0.008 per point: 10 gives 0.08 and 25 gives 0.2. 80 would give 0.64 and is
  // held at 0.3. Damage of -5 is a heal.
  for (Case c : {Case{10, 0.08f}, Case{25, 0.2f}, Case{80, 0.3f}, Case{-5, 0.0f}}) {
    // From 90, even the 80-point hit leaves 10, so the hero survives every case. The frame that
    // follows shows the feedback this value before the touch, keeping the refill apart from the
    // hit.
    player->hitPoints = 90;
    Step();
    Touch("Enemy(Clone)", c.damage);
    Step();
    EXPECT_NEAR(hits.ShakeStrength(), c.strength, 1e-5f) << c.damage;
    if (c.damage > 0) {
      EXPECT_GT(flash.color.a, 0.5f);
      EXPECT_GT(glm::length(camera->GetTransform().Position() - rest), 0.5f * c.strength) << "a jolt at once";
    }
    float largest = 0.0f;
    for (int i = 0; i < 30; ++i) {
      // Sampled before each step, so the offset of the hit's own frame counts towards the largest
      // too.
      largest = std::max(largest, glm::length(hits.ShakeOffset()));
      Step();
    }
    EXPECT_LE(largest, c.strength + 1e-5f);
    // Exact equality: a shake that added its offsets up instead of removing them would leave the
    // camera slightly off.
    EXPECT_EQ(camera->GetTransform().Position(), rest) << "back where it was after the shake";
    EXPECT_EQ(flash.color.a, 0.0f);
  }
  // The last case is the heal: 90 - (-5) = 95.
  EXPECT_EQ(player->hitPoints, 95) << "the feedback leaves the hit's numbers alone";
}

TEST_F(FeedbackFeel, TouchedSpecialEnemiesBurstAndSayWhatTheHitGaveAndEveryTouchedEnemyFadesOut) {
  SceneObject& burstTemplate = world.CreateTemplate("Burst");
  // Must not play by itself, because the test counts playing effects and takes a new one as the
  // feedback's doing.
  burstTemplate.AddComponent<lh::ParticleEffect>().playOnAwake = false;
  auto& pickups = Make<PickupFeedback>("Feedback", [&](PickupFeedback& p) {
    p.burstPrefab = lh::Template(&burstTemplate);
    p.textCanvas = canvasTransform;
    p.camera = camera;
  });
  Step();
  struct Case {
    const char* enemy;
    int32_t multiplier, hitPointsBefore, damage;
    const char* text;  // empty: no text and no burst
  };
  // The money text follows the multiplier, 50 x 3 giving "+150". The health text depends on the
  // hit points before the touch: at 60 there is room for 5 more, at 100 there is none.
  for (Case c : {Case{"EnemyMoney(Clone)", 1, 100, 0, "+50"}, Case{"EnemyMoney(Clone)", 3, 100, 0, "+150"},
                 Case{"EnemyHealth(Clone)", 1, 60, 0, "+5 HP"}, Case{"EnemyHealth(Clone)", 1, 100, 0, "HP full"},
                 Case{"EnemyInvincibility(Clone)", 1, 100, 0, "Shield!"}, Case{"Enemy(Clone)", 1, 100, 25, ""}}) {
    SCOPED_TRACE(std::string(c.enemy) + " " + c.text);
    // The multiplier and the invincible flag are static and the hero is shared, so each case sets
    // them afresh. The Step after that lets the feedback see the new values before the touch.
    MainPlayer::extraMoneyMultiplier = c.multiplier;
    player->hitPoints = c.hitPointsBefore;
    InteractiveBody::invincible = false;
    Step();
    auto bursts = [&] {
      int n = 0;
      // Adds 1 for each effect that is playing, as the bool converts to an int.
      world.ForEach<lh::ParticleEffect>([&](lh::ParticleEffect& e) { n += e.IsPlaying(); });
      return n;
    };
    int before = bursts();
    SceneObject& enemy = Touch(c.enemy, c.damage, {-5, 1, 0});
    Step();
    std::string shown;
    // Texts of earlier cases may still be on show, but those are at least 30 frames old, about
    // half a second. The age limit of 0.1 s picks out the one from this touch.
    for (const auto& popup : pickups.Popups())
      if (popup.age < 0.1f && popup.label) shown = popup.label->text;
    EXPECT_EQ(shown, c.text);
    EXPECT_EQ(bursts() - before, *c.text != '\0' ? 1 : 0);
    // The hit's own look stays: half the size, blue; the fade only takes the alpha away.
    auto* sprite = enemy.GetComponent<lh::SpriteDisplay>();
    EXPECT_EQ(enemy.GetTransform().LocalScale().x, 0.5f);
    // Half a second for the fade. The colour must still be blue afterwards, so the fade may change
    // nothing but alpha.
    Step(30);
    EXPECT_EQ(sprite->color.b, 1.0f);
    EXPECT_EQ(sprite->color.r, 0.0f);
    EXPECT_EQ(sprite->color.a, 0.0f);
    // Removes the enemy and the shield state it may have given, so the next case does not begin
    // with an invincible hero.
    world.DestroyNow(enemy);
    InteractiveBody::invincible = false;
    UIManager::timer = 0.0f;
  }
  // The text rises from where the enemy was, in canvas pixels from the camera, and goes away.
  Touch("EnemyMoney(Clone)", 0, {1, 2, 0});
  Step();
  ASSERT_FALSE(pickups.Popups().empty());
  auto* rect = pickups.Popups().back().label->Object().GetComponent<lh::UIRect>();
  // Enemy and camera share x = 1, so the text sits in the middle of the canvas horizontally.
  EXPECT_NEAR(rect->position.x, 0.0f, 1e-3f);
  // The enemy is level with the camera as well, so the 60 pixels or more are the text's own height
  // above it.
  EXPECT_GT(rect->position.y, 0.5f * 120.0f - 1e-3f);
  EXPECT_EQ(&pickups.Popups().back().label->GetTransform().Parent()->Object(), &canvasTransform->Object());
  Step(120);
  EXPECT_TRUE(pickups.Popups().empty());
}

// The test writes UIManager::timer by hand before each step, so it picks the moments of the period
// instead of waiting for them.
TEST_F(FeedbackFeel, TheShieldCoversTheWholeInvincibilityPeriodAndBlinksInItsLastSecond) {
  SceneObject& bubble = world.Create("Shield", &player->GetTransform());
  auto& picture = bubble.AddComponent<lh::SpriteDisplay>();
  bubble.SetActive(false);
  Make<ShieldBubble>("Feedback", [&](ShieldBubble& s) { s.bubble = &bubble; });
  Touch("EnemyInvincibility(Clone)", 0);
  ASSERT_TRUE(InteractiveBody::GetInvincible());
  int shown = 0, hidden = 0;
  for (float ran : {0.0f, 1.0f, 1.9f}) {
    UIManager::timer = ran;  // more than a second left: always on
    Step();
    EXPECT_TRUE(bubble.ActiveSelf());
    EXPECT_TRUE(picture.Enabled()) << ran;
  }
  // Walks the timer from 2.05 to about 2.93 in 55 even steps. The object stays active throughout;
  // blinking switches just the picture on and off.
  for (int i = 0; i < 55; ++i) {
    UIManager::timer = 2.05f + i * (0.9f / 55);
    Step();
    EXPECT_TRUE(bubble.ActiveSelf());
    (picture.Enabled() ? shown : hidden) += 1;
  }
  // More than 10 frames of each kind prove a blink without fixing its rate.
  EXPECT_GT(shown, 10);
  EXPECT_GT(hidden, 10);
  InteractiveBody::SetInvincibleOff();
  UIManager::timer = 0.0f;
  Step();
  EXPECT_FALSE(bubble.ActiveSelf());
  // The period may end in a hidden phase, and a picture left disabled would make the next shield
  // invisible.
  EXPECT_TRUE(picture.Enabled()) << "left ready for the next time";
  // A bubble that something else put up (a shield pickup) is not taken down.
  bubble.SetActive(true);
  // With invincibility off, a step must leave the bubble alone: the behaviour hides only what it
  // showed itself.
  Step();
  EXPECT_TRUE(bubble.ActiveSelf());
}

TEST_F(FeedbackFeel, ASuperJumpLeavesASparkleTrailForAMoment) {
  SceneObject& sparkles = world.Create("Sparkles", &player->GetTransform());
  auto& effect = sparkles.AddComponent<lh::ParticleEffect>();
  // Stopped by hand, so that a playing effect later means the trail started it.
  effect.Stop();
  auto& jump = player->Object().AddComponent<Jump>();
  Make<SuperJumpTrail>("Feedback", [&](SuperJumpTrail& t) {
    t.jump = &jump;
    t.sparkles = &effect;
    t.trailSeconds = 0.5f;
  });
  Step(5);
  EXPECT_FALSE(effect.IsPlaying()) << "no super jump yet";
  // Setting the flag stands for the jump itself, so no input or physics is needed here.
  jump.startSuperJumpCooldown = true;  // what a super jump does
  Step();
  EXPECT_TRUE(effect.IsPlaying());
  // 21 frames since the flag are 0.35 s, within the 0.5 s trail. The 12 after them make 33 frames,
  // 0.55 s, and the trail is over.
  Step(20);
  EXPECT_TRUE(effect.IsPlaying());
  Step(12);
  EXPECT_FALSE(effect.IsPlaying());
}

TEST_F(FeedbackFeel, DeathSlowsGameTimeForAShortRealMomentAndLeavesTheRunsNumbers) {
  // The end screen's fade, as its screen code runs it: alpha up by the game time each frame.
  SceneObject& screen = world.Create("EndMenu");
  auto& group = screen.AddComponent<lh::FadeGroup>();
  group.SetAlpha(0.0f);
  Probe& fade = MakeProbe("Fade");
  // The fade uses the scaled frame time, so slow motion alone would merely slow it: half a real
  // second at a quarter speed is 0.125 s, which would already bring alpha to about 0.19.
  fade.onFrame = [&](Probe&) {
    if (GameManager::GameOver()) group.SetAlpha(group.Alpha() + 1.5f * world.GetTime().Delta());
  };
  auto& moment = Make<DeathMoment>("Feedback", [&](DeathMoment& d) {
    d.timeScale = 0.25f;
    d.realSeconds = 0.5f;
    d.holdBack = &group;
  });
  Step(30);
  // Read before the death, to show later that the slow moment adds neither score nor run time.
  int32_t score = gm->GameScore();
  float gameTime = gm->gameTime;
  Touch("Enemy(Clone)", 100);
  Step();
  EXPECT_TRUE(GameManager::GameOver());
  EXPECT_TRUE(moment.Slowing());
  EXPECT_EQ(world.GetTime().Scale(), 0.25f);
  EXPECT_EQ(gm->GameScore(), score);
  // One dt more than before: the lethal frame still counts, the slowed ones do not.
  EXPECT_NEAR(gm->gameTime, gameTime + dt, 1e-5f) << "the run's time stopped with the lethal frame";
  float mostSeen = 0.0f;
  int slowFrames = StepUntil(
      [&] {
        // The largest alpha is kept at every check, so a brief flash of the end screen during the
        // moment would be caught too.
        mostSeen = std::max(mostSeen, group.Alpha());
        return world.GetTime().Scale() == 1.0f;
      },
      100);
  EXPECT_NEAR(slowFrames, 30, 1) << "half a second of real time at 60 frames a second";
  EXPECT_LT(mostSeen, 0.01f) << "the end screen waits for the moment";
  // 40 frames at full speed are 2/3 s, and 1.5 x 2/3 brings alpha to 1.
  Step(40);
  EXPECT_GE(group.Alpha(), 1.0f) << "and then fades in all the same";
  EXPECT_NEAR(gm->gameTime, gameTime + dt, 1e-5f);
  EXPECT_EQ(gm->GameScore(), score) << "a dead hero scores nothing, slowed or not";
  // The hero is still dead during this second, so a behaviour that reacted to the state and not to
  // the change would slow time again.
  Step(60);
  EXPECT_EQ(world.GetTime().Scale(), 1.0f) << "one death, one slow moment";
}

TEST_F(FeedbackFeel, TheScenerySpeedsUpWithTheEnemiesBonusWithoutJumpingAndIsHandedBackWhenThePaceGoes) {
  SceneObject& ground = world.Create("Ground");
  ground.SetActive(false);
  auto& quad = ground.AddComponent<ScrollQuad>();
  quad.scrollSpeed = -4.0f;
  quad.tileSizeX = 16.0f;
  ground.SetActive(true);
  SceneObject& spawnerObject = world.Create("Spawner");
  spawnerObject.SetActive(false);
  auto& spawner = spawnerObject.AddComponent<EnemySpawner>();
  spawner.spawnableStates = {};  // sends nothing here
  spawnerObject.SetActive(true);
  Step();
  auto& pace = Make<ScrollPace>("Pace", [&](ScrollPace& p) {
    p.spawner = &spawner;
    p.quads = {&quad};
    p.baseSpeed = 6.0f;
  });
  Step();
  EXPECT_FALSE(quad.Enabled()) << "the pace drives the scroller now";
  auto moved = [&] {
    // The ground moves left, so before minus after is positive. When it wraps by its 16-unit tile
    // the difference falls to about -16, and adding the tile restores the true step. Half a tile
    // is the limit that tells the two apart.
    float before = ground.GetTransform().Position().x;
    Step();
    float step = before - ground.GetTransform().Position().x;
    return step < -8.0f ? step + 16.0f : step;  // came round the tile
  };
  struct Case {
    float bonus, factor;
  };
  // The factor is (6 + bonus) / 6: a bonus of 3 gives 1.5 and 4 gives 10/6. The final 0 checks
  // that the pace comes back down.
  for (Case c : {Case{0, 1}, Case{3, 1.5f}, Case{4, 5.0f / 3.0f}, Case{0, 1}}) {
    spawner.speedMultiplier = c.bonus;
    EXPECT_NEAR(pace.Factor(), c.factor, 1e-6f);
    // Measured frame by frame, so a jump at the moment the bonus changes would fail the first of
    // the five.
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(moved(), 4.0f * c.factor * dt, 1e-4f) << "bonus " << c.bonus;
  }
  EXPECT_EQ(quad.scrollSpeed, -4.0f) << "its own speed stays as authored";
  // Disabling the pace must enable the scroller again, or the ground would stand still.
  pace.SetEnabled(false);
  EXPECT_TRUE(quad.Enabled());
}

}  // namespace
}  // namespace lhtest
