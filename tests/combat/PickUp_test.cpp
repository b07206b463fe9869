// Pickups and lifetimes: what a touch gives, who may take it, and when they expire.
#include "combat/PickUp.h"

#include "audio/AudioManager.h"
#include "combat/Damage.h"
#include "combat/Enemy.h"
#include "combat/LifeTime.h"
#include "gameflow/GameManager.h"
#include "player/MainPlayer.h"
#include "support/GameFixture.h"
#include "ui/UIManager.h"

namespace lhtest {
namespace {

using lh::SceneObject;

// Runs pickups against a live hero with a real sound channel. The constructor builds audio, hero
// and game in that order. Each test then makes a pickup, steps frames and reads the effect from
// the player, the clips from Played() and the count from PickUp::Taken().
class CombatPickUps : public GameTest {
 protected:
  CombatPickUps() {
    SceneObject& audio = world.Create("Audio");
    // The object stays inactive until the manager has its channel, so the manager never goes live
    // without gameSoundsSource.
    audio.SetActive(false);
    sounds = &audio.AddComponent<lh::AudioChannel>();
    audio.AddComponent<AudioManager>().gameSoundsSource = *sounds;
    audio.SetActive(true);

    // The first callback fills this pointer and the second dereferences it, so MakeHero has to run
    // `parts` before the player's setup.
    SceneObject* shield = nullptr;
    auto parts = [&](SceneObject& p) {
      p.GetTransform().SetPosition({-6.5f, -1.0f, 0.0f});
      p.AddComponent<lh::Collider2D>();
      shield = &world.Create("Shield", &p.GetTransform());
      // Hidden at the start, so a shield seen active later was shown by a pickup.
      shield->SetActive(false);
    };
    player = &MakeHero(parts, [&](MainPlayer& m) { m.invincibilityGO = *shield; });
    gm = &StartGame(&player->Object());
    Step();
  }
  // A pickup of `type` at `at` (away from everything unless placed on something).
  PickUp& Make(PickUpType type, glm::vec2 at = {5.0f, 3.0f}, bool withSound = true) {
    SceneObject& o = world.Create("PickUp");
    // Inactive while type and sound are filled in, so the pickup goes live with its final
    // settings.
    o.SetActive(false);
    o.GetTransform().SetPosition({at, 0.0f});
    o.AddComponent<lh::Collider2D>();
    PickUp& pickUp = o.AddComponent<PickUp>();
    pickUp.pickUpType = type;
    if (withSound) pickUp.pickUpSound = lh::SoundClip::Make("ding", 0.2f);
    o.SetActive(true);
    return pickUp;
  }
  glm::vec2 PlayerAt() const { return glm::vec2(player->GetTransform().Position()); }
  // The clips played on the manager's channel since the last call.
  std::vector<std::string> Played() {
    std::vector<std::string> clips;
    auto& history = sounds->History();
    // Reads from the first unseen entry on and then moves the mark to the end. A call whose result
    // is dropped therefore just discards what was played so far.
    for (size_t i = seen_; i < history.size(); ++i) clips.push_back(history[i].clip);
    seen_ = history.size();
    return clips;
  }

  lh::AudioChannel* sounds;
  MainPlayer* player;
  GameManager* gm;

 private:
  // Index into the channel's history of the first clip Played() has not yet returned.
  size_t seen_ = 0;
};

TEST_F(CombatPickUps, ThePlayersTouchGivesItsEffectOnceWithASoundAndTakesIt) {
  struct Case {
    PickUpType type;
    int lives;
    ShotType shot;
    bool shieldShown;
  };
  for (Case c :
       {Case{PickUpType::ONE_UP, 4, ShotType::REGULAR, false},
        Case{PickUpType::INVINCIBILITY, 3, ShotType::REGULAR, true},
        Case{PickUpType::THREESHOT, 3, ShotType::THREE, false}, Case{PickUpType::LASER, 3, ShotType::LASER, false},
        Case{PickUpType::CANNON, 3, ShotType::CANNON, false}, Case{PickUpType::SCATTER, 3, ShotType::SCATTER, false}}) {
    SCOPED_TRACE(lh::EnumName(c.type));
    // One hero serves all the cases, so lives, shot and shield go back to known values. Otherwise
    // the second case would start with the four lives the first one gave.
    player->numLives = 3;
    player->currentShotType = ShotType::REGULAR;
    player->invincibilityGO->SetActive(false);
    Played();
    int64_t before = PickUp::Taken();
    // The Ref turns false once the object is destroyed, so it can be tested after the pickup is
    // gone, where a plain reference would dangle.
    lh::Ref<SceneObject> handle = Make(c.type, PlayerAt()).Object();
    Step();
    EXPECT_FALSE(handle);
    EXPECT_EQ(player->NumLives(), c.lives);
    EXPECT_EQ(player->currentShotType, c.shot);
    EXPECT_EQ(player->invincibilityGO->ActiveSelf(), c.shieldShown);
    EXPECT_FALSE(InteractiveBody::GetInvincible());  // the look only: bodies stay vulnerable
    EXPECT_EQ(Played(), std::vector<std::string>{"ding"});
    // Compared with the count from before, because the counter keeps adding up from case to case.
    EXPECT_EQ(PickUp::Taken(), before + 1);
  }
  // A life more than the most is not kept.
  player->numLives = MainPlayer::MAX_LIVES;
  Make(PickUpType::ONE_UP, PlayerAt());
  Step();
  EXPECT_EQ(player->NumLives(), MainPlayer::MAX_LIVES);
}

TEST_F(CombatPickUps, TwoTouchesInOneFrameGiveTheEffectOnce) {
  // The pickup is only removed at the end of the frame, so a second contact in that frame
  // still finds it there.
  enum class Touch { TwoPlayerColliders, TwoPickUpColliders, SameContactTwice };
  struct Case {
    const char* name;
    Touch touch;
    PickUpType type;
    int lives;
    ShotType shot;
    bool shieldShown;
  };
  lh::Collider2D& second = player->Object().AddComponent<lh::Collider2D>();
  // Off except in the case that needs two player colliders; left on, it would double the contacts
  // of the others too.
  second.SetEnabled(false);
  for (Case c :
       {Case{"two colliders on the player", Touch::TwoPlayerColliders, PickUpType::ONE_UP, 3, ShotType::REGULAR, false},
        Case{"two colliders on the pickup", Touch::TwoPickUpColliders, PickUpType::ONE_UP, 3, ShotType::REGULAR, false},
        Case{"one contact delivered twice", Touch::SameContactTwice, PickUpType::ONE_UP, 3, ShotType::REGULAR, false},
        Case{"shield, two colliders", Touch::TwoPlayerColliders, PickUpType::INVINCIBILITY, 2, ShotType::REGULAR, true},
        Case{"shot type, delivered twice", Touch::SameContactTwice, PickUpType::SCATTER, 2, ShotType::SCATTER,
             false}}) {
    SCOPED_TRACE(c.name);
    player->numLives = 2;
    player->currentShotType = ShotType::REGULAR;
    player->invincibilityGO->SetActive(false);
    second.SetEnabled(c.touch == Touch::TwoPlayerColliders);
    Played();
    int64_t before = PickUp::Taken();
    // For the hand-delivered contact the pickup lies at (5, 3), far from the hero at (-6.5, -1),
    // so the frame that starts it brings no touch of its own.
    PickUp& pickUp = Make(c.type, c.touch == Touch::SameContactTwice ? glm::vec2{5.0f, 3.0f} : PlayerAt());
    lh::Ref<SceneObject> handle = pickUp.Object();
    if (c.touch == Touch::TwoPickUpColliders) pickUp.Object().AddComponent<lh::Collider2D>();
    if (c.touch == Touch::SameContactTwice) {
      Step();  // started, away from the player
      lh::Collider2D& body = *player->GetComponent<lh::Collider2D>();
      // Both calls come before the next Step, so the pickup has not yet been removed when the
      // second one reaches it.
      pickUp.OnTriggerContact(body);
      pickUp.OnTriggerContact(body);
    }
    Step();
    EXPECT_FALSE(handle);
    // From 2 lives, one effect gives 3 and a doubled one would give 4. Shield and shot look the
    // same after one effect or two, so for them the single clip and the count of one are what
    // reveal a repeat.
    EXPECT_EQ(player->NumLives(), c.lives);
    EXPECT_EQ(player->currentShotType, c.shot);
    EXPECT_EQ(player->invincibilityGO->ActiveSelf(), c.shieldShown);
    EXPECT_EQ(Played(), std::vector<std::string>{"ding"});
    EXPECT_EQ(PickUp::Taken(), before + 1);
  }
}

TEST_F(CombatPickUps, SilenceOrAMissingSoundStillGivesAndTakesIt) {
  UIManager::soundOnOff = false;
  lh::Ref<SceneObject> silenced = Make(PickUpType::LASER, PlayerAt()).Object();
  Step();
  EXPECT_FALSE(silenced);
  EXPECT_EQ(player->currentShotType, ShotType::LASER);
  // Sound is switched back on so that the missing clip is the one reason for silence in the second
  // half.
  UIManager::soundOnOff = true;
  lh::Ref<SceneObject> mute = Make(PickUpType::CANNON, PlayerAt(), /*withSound=*/false).Object();
  Step();
  EXPECT_FALSE(mute);
  EXPECT_EQ(player->currentShotType, ShotType::CANNON);
  // Covers both halves, as nothing has read the history since the test began.
  EXPECT_TRUE(Played().empty());
  EXPECT_EQ(PickUp::Taken(), 2);
}

TEST_F(CombatPickUps, AnEnemysTouchLeavesItAndUntouchedItExpiresAfterItsLifetime) {
  dt = 0.5f;
  PickUp& p = Make(PickUpType::ONE_UP);
  SceneObject& enemy = world.Create("EnemyHealth(Clone)");
  // Placed exactly on the pickup, so the two colliders overlap in the frames that follow while the
  // hero stays far away.
  enemy.GetTransform().SetPosition(p.GetTransform().Position());
  enemy.AddComponent<lh::Collider2D>();
  enemy.AddComponent<Damage>().damageType = DamageType::EnemyBody;
  enemy.AddComponent<Enemy>();
  lh::Ref<SceneObject> handle = p.Object();
  Step(8);  // its first frame, then 3.5 s
  ASSERT_TRUE(handle);
  EXPECT_EQ(player->NumLives(), 3);
  EXPECT_EQ(PickUp::Taken(), 0);
  Step();  // 4 s after its first frame: the default lifetime
  EXPECT_FALSE(handle);
  // Neither the enemy's touch nor the expiry may play the pickup sound.
  EXPECT_TRUE(sounds->History().empty());
}

TEST_F(CombatPickUps, LifeTimesExpireAfterTheirTime) {
  dt = 0.5f;
  // Counted from the first frame: that frame, then the lifetime.
  for (auto [seconds, frames] : {std::pair{5.0f, 11}, std::pair{1.5f, 4}}) {
    SceneObject& o = world.Create("Spark");
    o.SetActive(false);
    LifeTime& l = o.AddComponent<LifeTime>();
    EXPECT_EQ(l.lifeTime, 5.0f);  // the default
    l.lifeTime = seconds;
    o.SetActive(true);
    lh::Ref<SceneObject> handle = o;
    // Stops one frame short, so the two checks together pin the expiry to an exact frame rather
    // than to "some time by then".
    Step(frames - 1);
    EXPECT_TRUE(handle) << seconds;
    Step();
    EXPECT_FALSE(handle) << seconds;
  }
}

TEST_F(CombatPickUps, TheRunsEndRemovesPickUpsAndLifeTimesOnTheirNextFrame) {
  lh::Ref<SceneObject> pickUp = Make(PickUpType::ONE_UP).Object();
  SceneObject& spark = world.Create("Spark");
  // A minute is far longer than the two frames stepped here, so the stage change is what removes
  // it.
  spark.AddComponent<LifeTime>().lifeTime = 60.0f;
  lh::Ref<SceneObject> lifeTime = spark;
  Step();
  // Shows that both survive a frame in play; without this, an early removal would pass for the
  // effect of the run's end.
  ASSERT_TRUE(pickUp && lifeTime);
  gm->gameStage = GameStages::STAGE_END;
  Step();
  EXPECT_FALSE(pickUp);
  EXPECT_FALSE(lifeTime);
}

}  // namespace
}  // namespace lhtest
