// The hit effects of the special enemies, told apart by their clone names.
#include "support/GameFixture.h"

#include "combat/Enemy.h"
#include "gameflow/GameManager.h"
#include "player/MainPlayer.h"
#include "ui/UIManager.h"

namespace lhtest {
namespace {

using lh::SceneObject;

class CombatEnemies : public GameTest {
 protected:
  CombatEnemies() {
    SceneObject& p = world.Create("Player");
    player = &p.AddComponent<MainPlayer>();
    player->maxHitPoints = 100;
    GameManager::mainPlayer = *player;
    GameManager::playerTransform = p.GetTransform();
  }
  // A hit by an enemy of that name; returns the enemy.
  SceneObject& Hit(const char* name) {
    SceneObject& e = world.Create(name);
    e.AddComponent<lh::SpriteDisplay>();
    e.AddComponent<lh::AudioChannel>();
    Enemy& enemy = e.AddComponent<Enemy>();
    enemy.defaultHitAudioSource = e.GetComponent<lh::AudioChannel>();
    for (lh::SoundRef* s : {&enemy.defaultHitSound, &enemy.moneyHitSound, &enemy.healthHitSound,
                            &enemy.bossHitSound, &enemy.invincibilityHitSound})
      *s = lh::SoundClip::Make("hit", 0.2f);
    enemy.moneyHitSound = lh::SoundClip::Make("coin", 0.2f);
    lh::Collider2D& c = e.AddComponent<lh::Collider2D>();
    enemy.EnemyCollided(c);
    return e;
  }
  static std::string Played(SceneObject& e) {
    auto& h = e.GetComponent<lh::AudioChannel>()->History();
    return h.empty() ? "" : h.back().clip;
  }
  MainPlayer* player;
};

TEST_F(CombatEnemies, MoneyPaysFiftyTimesTheMultiplier) {
  for (auto [multiplier, paid] : {std::pair{1, 50}, std::pair{3, 150}}) {
    MainPlayer::cash = 0;
    MainPlayer::extraMoneyMultiplier = multiplier;
    EXPECT_EQ(Played(Hit("EnemyMoney(Clone)")), "coin");
    EXPECT_EQ(MainPlayer::cash, paid);
  }
  MainPlayer::cash = 0;
  Hit("EnemyMoney");  // not a clone: a default enemy
  EXPECT_EQ(MainPlayer::cash, 0);
  // Near the top, and with a multiplier from a doctored save, the wallet stops at the largest int.
  for (int32_t multiplier : {1, INT32_MAX}) {
    MainPlayer::cash = INT32_MAX - 10;
    MainPlayer::extraMoneyMultiplier = multiplier;
    Hit("EnemyMoney(Clone)");
    EXPECT_EQ(MainPlayer::cash, INT32_MAX) << multiplier;
  }
}

TEST_F(CombatEnemies, HealthHealsOnlyAHurtPlayerWithoutAnUpperClamp) {
  player->hitPoints = 98;
  Hit("EnemyHealth(Clone)");
  EXPECT_EQ(player->HitPoints(), 103);
  player->hitPoints = 100;
  Hit("EnemyHealth(Clone)");
  EXPECT_EQ(player->HitPoints(), 100);
}

TEST_F(CombatEnemies, InvincibilityStartsOnlyWhenNoPeriodRuns) {
  UIManager::timer = 1.0f;  // a period is running
  Hit("EnemyInvincibility(Clone)");
  EXPECT_FALSE(InteractiveBody::GetInvincible());
  UIManager::timer = 0.0f;
  Hit("EnemyInvincibility(Clone)");
  EXPECT_TRUE(InteractiveBody::GetInvincible());
}

TEST_F(CombatEnemies, EveryHitShrinksAndTurnsBlueAndSoundFollowsTheSwitch) {
  UIManager::soundOnOff = false;
  MainPlayer::cash = 0;
  SceneObject& e = Hit("EnemyMoney(Clone)");
  EXPECT_EQ(Played(e), "");
  EXPECT_EQ(MainPlayer::cash, 50);  // the effect applies without sound
  e.GetComponent<Enemy>()->EnemyCollided(*e.GetComponent<lh::Collider2D>());
  EXPECT_EQ(e.GetTransform().LocalScale(), glm::vec3(0.25f));
  EXPECT_EQ(e.GetComponent<lh::SpriteDisplay>()->color, lh::colors::kBlue);
}

}  // namespace
}  // namespace lhtest
