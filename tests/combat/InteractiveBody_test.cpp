// Interactive bodies: damage, the typed filter, the death routine and lifetimes.
#include "support/GameFixture.h"

#include "combat/Damage.h"
#include "combat/Enemy.h"
#include "combat/InteractiveBody.h"
#include "gameflow/GameManager.h"

namespace lhtest {
namespace {

using lh::SceneObject;

// A body that records its death steps.
class ProbeBody : public InteractiveBody {
 public:
  // Each counter goes up only after the base class's routine has returned, so a count stands for a
  // step that was really carried out.
  int deathStarts = 0, animationsDone = 0, deathsDone = 0;
  void DeathStart() override {
    InteractiveBody::DeathStart();
    ++deathStarts;
  }
  void DeathAnimationComplete() override {
    InteractiveBody::DeathAnimationComplete();
    ++animationsDone;
  }
  void DeathComplete() override {
    InteractiveBody::DeathComplete();
    ++deathsDone;
  }
  using InteractiveBody::ApplyDamage;
};

class CombatBodies : public GameTest {
 protected:
  // ProbeBody makes ApplyDamage public, so a test can either hurt a body directly or place a
  // Source against it and let Step find the contact.
  CombatBodies() {
    lh::ClassRegistry::Global().Add<ProbeBody>("ProbeBody");
    // A manager in play, for GameOver and the debug lines.
    gm = &StartGame();
  }
  ProbeBody& Body(const char* name, glm::vec2 at, int hp, std::vector<DamageType> accepts = {DamageType::EnemyBody}) {
    SceneObject& o = world.Create(name);
    // The object stays inactive until its parts and fields are set, so whatever the body does on
    // activation already sees its hit points, filter and sprite.
    o.SetActive(false);
    o.GetTransform().SetPosition({at, 0});
    o.AddComponent<lh::Collider2D>();
    o.AddComponent<lh::SpriteDisplay>();
    ProbeBody& b = o.AddComponent<ProbeBody>();
    b.hitPoints = hp;
    b.acceptDamages = std::move(accepts);
    o.SetActive(true);
    return b;
  }
  // An enemy that deals `amount` of `type` when it touches something.
  SceneObject& Source(const char* name, glm::vec2 at, int amount, DamageType type, bool withEnemy = true) {
    SceneObject& o = world.Create(name);
    o.GetTransform().SetPosition({at, 0});
    o.AddComponent<lh::Collider2D>();
    Damage& d = o.AddComponent<Damage>();
    d.damageAmount = amount;
    d.damageType = type;
    // Contact damage counts only from an object that also has an Enemy; without one the Damage is
    // ignored.
    if (withEnemy) o.AddComponent<Enemy>();
    return o;
  }
  GameManager* gm;
};

TEST_F(CombatBodies, DamageIsClampedAndMinusOneForcesDeath) {
  struct Case {
    int hp, amount, left;
    bool dies;
  };
  // The result is held within 0 to 999: 997 - (-5) = 1002 becomes 999, and 10 - INT32_MAX becomes
  // 0. An amount of exactly -1 does not heal by one but kills, even at 999. 10 - INT32_MIN does
  // not fit in an int, yet must still end at 999 rather than wrap to a negative number and kill.
  for (Case c : {Case{15, 10, 5, false}, Case{5, 10, 0, true}, Case{999, -1, 0, true}, Case{997, -5, 999, false},
                 Case{10, INT32_MIN, 999, false}, Case{10, INT32_MAX, 0, true}}) {
    ProbeBody& b = Body("B", {0, 0}, c.hp);
    b.ApplyDamage(c.amount, DamageType::EnemyBody);
    EXPECT_EQ(b.HitPoints(), c.left) << c.hp << " - " << c.amount;
    EXPECT_EQ(b.IsDead(), c.dies) << c.hp << " - " << c.amount;
    // The next case reuses the same name and place, so this body has to go at once.
    world.DestroyNow(b.Object());
  }
}

TEST_F(CombatBodies, OnlyAcceptedDamageFromAnEnemyHurtsAndTheDebugLineSaysSo) {
  ProbeBody& a = Body("A", {0, 0}, 50);
  // Both sources stand nearer than the 0.3 at which B later lands its hit, so distance is not what
  // leaves A at 50.
  Source("Bullet", {0.2f, 0}, 10, DamageType::PlayerBullet);  // not accepted
  Source("Wall", {-0.2f, 0}, 10, DamageType::EnemyBody, /*withEnemy=*/false);  // no Enemy: no effect at all
  Step();
  EXPECT_EQ(a.HitPoints(), 50);
  EXPECT_TRUE(log.Infos().empty());
  // Bullet and Wall are still in place, so a drop of exactly 10 and a single log line show that B
  // alone counted.
  Source("B", {0.3f, 0}, 10, DamageType::EnemyBody);
  Step();
  EXPECT_EQ(a.HitPoints(), 40);
  EXPECT_EQ(log.Infos(), std::vector<std::string>{"A received 10 of type EnemyBody from B"});
  EXPECT_EQ(world.Find("B")->GetTransform().LocalScale(), glm::vec3(0.5f));  // the hit effect came first
}

TEST_F(CombatBodies, WhileInvincibleNoBodyReacts) {
  ProbeBody& a = Body("A", {0, 0}, 50);
  // The switch is static and so covers all bodies; it is on before B exists, so no frame passes
  // with the two touching unprotected.
  InteractiveBody::SetInvincibleOn();
  Source("B", {0.3f, 0}, 10, DamageType::EnemyBody);
  Step();
  EXPECT_EQ(a.HitPoints(), 50);
  EXPECT_EQ(world.Find("B")->GetTransform().LocalScale(), glm::vec3(1.0f));  // no hit effects either
}

TEST_F(CombatBodies, TwoLethalContactsInOneFrameStartOneDeath) {
  ProbeBody& a = Body("A", {0, 0}, 10);
  a.deathAnimationLength = 1.0f;  // still here when we count
  Source("B1", {0.3f, 0}, 10, DamageType::EnemyBody);
  Source("B2", {-0.3f, 0}, 10, DamageType::EnemyBody);
  Step();
  EXPECT_TRUE(a.IsDead());
  // Either hit alone is lethal. The extra frames give a second queued DeathStart time to show up
  // in the count.
  Step(3);
  EXPECT_EQ(a.deathStarts, 1);
}

TEST_F(CombatBodies, KillsByPlayerBulletsAddTheBodysScoreOnce) {
  ProbeBody& a = Body("A", {0, 0}, 10, {DamageType::PlayerBullet, DamageType::EnemyBody});
  a.score = 25;
  a.ApplyDamage(10, DamageType::PlayerBullet);
  // The body is already dead here, so the score stays at 25 instead of reaching 50. No Step runs
  // in this test: the score is added within ApplyDamage, not by the later death routine.
  a.ApplyDamage(10, DamageType::PlayerBullet);
  EXPECT_EQ(gm->GameScore(), 25);
  ProbeBody& b = Body("B", {5, 0}, 10);
  b.score = 25;
  b.ApplyDamage(10, DamageType::EnemyBody);
  EXPECT_EQ(gm->GameScore(), 25);
}

TEST_F(CombatBodies, TheDeathWaitsForTheAnimationAndALongerSound) {
  // At 0.05 s a frame, 0.5 s is 10 frames and 1.5 s is 30, the counts used in the cases.
  dt = 0.05f;
  struct Case {
    float sound;
    int hiddenAfter;    // frames after DeathStart, or -1 when never hidden
    int destroyedAfter; // frames after DeathStart
  };
  // 0.5 s of animation: a 1.5 s sound hides the body at 0.5 s and keeps it a second more.
  for (Case c : {Case{1.5f, 10, 30}, Case{0.3f, -1, 10}, Case{0.0f, -1, 10}}) {
    SCOPED_TRACE(c.sound);
    ProbeBody& b = Body("Dying", {0, 0}, 10);
    b.deathAnimationLength = 0.5f;
    if (c.sound > 0.0f) b.deathSound = lh::SoundClip::Make("death", c.sound);
    // The handle turns null once the object is destroyed, while b and sprite would dangle.
    lh::Ref<SceneObject> handle = b.Object();
    auto* sprite = b.Object().GetComponent<lh::SpriteDisplay>();
    b.ApplyDamage(10, DamageType::EnemyBody);
    Step();  // DeathStart comes one frame after the lethal hit
    ASSERT_EQ(b.deathStarts, 1);
    int hidden = -1, frames = 0;
    // The limit of 100 frames ends the loop for a body that never goes, and the frame count then
    // fails the check.
    while (handle && frames < 100) {
      Step();
      ++frames;
      // The handle is tested first because Step may just have destroyed the sprite. Only the first
      // hidden frame is kept; a body destroyed without being hidden leaves -1.
      if (handle && hidden < 0 && !sprite->Enabled()) hidden = frames;
    }
    EXPECT_EQ(hidden, c.hiddenAfter);
    EXPECT_EQ(frames, c.destroyedAfter);
  }
}

TEST_F(CombatBodies, TheDeathSwitchesTheColliderOffAndPlaysTheDeathLookAndSound) {
  ProbeBody& b = Body("Dying", {0, 0}, 10);
  lh::Animator& animator = b.Object().AddComponent<lh::Animator>();
  lh::AnimationClip death;
  death.trigger = "Death";
  death.scaleTo = glm::vec3(0.2f);
  death.hold = true;
  animator.clips = {death};
  b.animator = animator;
  b.deathAnimationLength = 0.5f;
  lh::AudioChannel& channel = b.Object().AddComponent<lh::AudioChannel>();
  // A pitch other than 1 beforehand shows that the death routine resets it before playing.
  channel.SetPitch(2.0f);
  b.deathAudioSource = channel;
  b.deathSound = lh::SoundClip::Make("death", 1.0f);
  auto* collider = b.Object().GetComponent<lh::Collider2D>();
  b.ApplyDamage(10, DamageType::EnemyBody);
  EXPECT_TRUE(collider->Enabled());  // until DeathStart, one frame later
  Step();
  EXPECT_FALSE(collider->Enabled());
  EXPECT_TRUE(animator.Playing());
  ASSERT_EQ(channel.History().size(), 1u);
  EXPECT_EQ(channel.History()[0].clip, "death");
  EXPECT_FLOAT_EQ(channel.History()[0].pitch, 1.0f);
}

TEST_F(CombatBodies, HidingTheBodyHidesItsChildrensPartsToo) {
  // A body with a child sprite, as a level or a clone makes it: the parts are collected with
  // the children already there.
  SceneObject& o = world.Create("Winged");
  o.SetActive(false);
  o.AddComponent<lh::SpriteDisplay>();
  auto& wing = world.Create("Wing", &o.GetTransform()).AddComponent<lh::SpriteDisplay>();
  ProbeBody& b = o.AddComponent<ProbeBody>();
  b.hitPoints = 10;
  b.deathAnimationLength = 0.0f;
  b.deathSound = lh::SoundClip::Make("death", 1.0f);  // outlasts the animation: hidden meanwhile
  o.SetActive(true);
  // The body's own sprite and the wing's.
  EXPECT_EQ(b.renderers.size(), 2u);
  b.ApplyDamage(10, DamageType::EnemyBody);
  Step(3);
  // Still active, so the sprites are hidden by being disabled, not by the object being switched
  // off.
  ASSERT_TRUE(b.Object().ActiveInHierarchy());
  EXPECT_FALSE(o.GetComponent<lh::SpriteDisplay>()->Enabled());
  EXPECT_FALSE(wing.Enabled());
}

TEST_F(CombatBodies, LifetimesRemoveBodiesEvenAlive) {
  dt = 0.5f;
  ProbeBody& forever = Body("Forever", {0, 0}, 10);
  // A lifetime of 0 means no limit.
  forever.lifeTime = 0.0f;
  lh::Ref<SceneObject> kept = forever.Object();
  SceneObject& timed = world.Create("Timed");
  timed.SetActive(false);
  timed.AddComponent<ProbeBody>().lifeTime = 3.0f;
  lh::Ref<SceneObject> handle = timed;
  timed.SetActive(true);
  // Five frames make 2.5 s, short of the 3 s lifetime; the sixth reaches it.
  Step(5);
  EXPECT_TRUE(handle);
  Step();
  EXPECT_FALSE(handle);
  EXPECT_TRUE(kept);
}

TEST_F(CombatBodies, AtTheEndOfTheRunBodiesRemoveThemselves) {
  ProbeBody& a = Body("A", {0, 0}, 10);
  lh::Ref<SceneObject> handle = a.Object();
  Step();
  // The body is unhurt, so its removal in the next frame comes from the stage alone.
  gm->gameStage = GameStages::STAGE_END;
  Step();
  EXPECT_FALSE(handle);
}

}  // namespace
}  // namespace lhtest
