// The good bot in a small world: a hero in the lowest lane with its jump controller, and enemies
// sent down the lanes. It must leave a lane about to be hit, take money when that is safe, and
// leave it when it is not.
#include "app/Autoplay.h"

#include <gtest/gtest.h>

#include "combat/Damage.h"
#include "combat/Enemy.h"
#include "gameflow/GameManager.h"
#include "movement/MoveInDirection.h"
#include "player/Jump.h"
#include "player/MainPlayer.h"
#include "support/GameFixture.h"

namespace lhtest {
namespace {

using lh::app::Autoplay;
using lh::app::BotKind;
using lh::app::BotSettings;

constexpr float kLow = -1.03f, kMiddle = 0.07f;

class AppGoodBot : public GameTest {
 protected:
  AppGoodBot() {
    lh::SceneObject& p = world.Create("Player");
    p.SetActive(false);
    p.SetTag("Player");
    p.GetTransform().SetPosition({-6.8f, kLow, 0});
    auto& c = p.AddComponent<lh::Collider2D>();
    c.shape = lh::ColliderShape::Circle;
    c.radius = 0.42f;
    jump = &p.AddComponent<Jump>();
    jump->MIN_Y = kLow;
    jump->MAX_Y = 1.17f;
    jump->allowDrop = true;
    player = &p.AddComponent<MainPlayer>();
    player->hitPoints = 100;
    player->acceptDamages = {DamageType::EnemyBody};
    p.SetActive(true);
    StartGame(&p);
    Step();
    GameManager::Instance()->gameScore = 7;  // past the first score tick
    GameManager::time = 1e9f;                // and the score clock held still
  }

  // An enemy `x` units right of the hero in the lane at `y`, coming at 6 units a second.
  void Send(const std::string& name, float x, float y, int32_t damage) {
    lh::SceneObject& e = world.Create(name);
    e.SetActive(false);
    e.SetTag("Enemy");
    e.GetTransform().SetPosition({-6.8f + x, y, 0});
    auto& c = e.AddComponent<lh::Collider2D>();
    c.shape = lh::ColliderShape::Circle;
    c.radius = 0.36f;
    auto& d = e.AddComponent<Damage>();
    d.damageType = DamageType::EnemyBody;
    d.damageAmount = damage;
    e.AddComponent<Enemy>();
    auto& mover = e.AddComponent<MoveInDirection>();
    mover.Direction({-1.0f, 0.0f});
    mover.Speed(6.0f);
    e.SetActive(true);
  }

  // Plays (or, without a bot, only steps) for `seconds`.
  void Play(Autoplay* bot, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / dt); ++i) {
      if (bot) bot->Play(world);
      Step();
    }
  }

  Jump* jump = nullptr;
  MainPlayer* player = nullptr;
};

TEST_F(AppGoodBot, LeavesTheLaneOfAnEnemyComingDownIt) {
  Send("Enemy(Clone)", 9.0f, kLow, 25);
  Autoplay bot(1);
  Play(&bot, 2.5f);
  EXPECT_EQ(player->HitPoints(), 100);
  EXPECT_EQ(bot.Counts().hops + bot.Counts().supers, 1) << "one move is enough, and no more is made";
}

TEST_F(AppGoodBot, WithoutTheBotTheSameEnemyHits) {
  Send("Enemy(Clone)", 9.0f, kLow, 25);
  Play(nullptr, 2.5f);
  EXPECT_LT(player->HitPoints(), 100);
}

TEST_F(AppGoodBot, TakesMoneyInTheNextLaneWhenNothingThreatens) {
  Send("EnemyMoney(Clone)", 9.0f, kMiddle, 0);
  Autoplay bot(1);
  Play(&bot, 2.5f);
  EXPECT_GE(MainPlayer::cash, 50);
  EXPECT_EQ(player->HitPoints(), 100);
}

TEST_F(AppGoodBot, LeavesMoneyThatAnEnemyFollowsClosely) {
  // Behind the coin, in its lane, an enemy close enough that the hero would still be there.
  Send("EnemyMoney(Clone)", 9.0f, kMiddle, 0);
  Send("Enemy(Clone)", 10.0f, kMiddle, 25);
  Autoplay bot(1);
  Play(&bot, 2.5f);
  EXPECT_EQ(player->HitPoints(), 100);
  EXPECT_EQ(MainPlayer::cash, 0);
}

TEST_F(AppGoodBot, DropsOutOfTheMiddleLaneWhenOnlyTheLaneAboveIsFree) {
  // The hero in the middle with an enemy on its way there and one in the top lane: down it goes.
  player->GetTransform().SetPosition({-6.8f, kMiddle, 0});
  Send("Enemy(Clone)", 5.0f, kMiddle, 25);
  Send("Enemy(Clone)", 5.0f, 1.17f, 25);
  Autoplay bot(1);
  Play(&bot, 1.5f);
  EXPECT_EQ(player->HitPoints(), 100);
  EXPECT_EQ(bot.Counts().drops, 1);
}

TEST_F(AppGoodBot, TheRandomTapperStillTapsAtRandom) {
  // Its old pace: about one and a half taps a second, from its own stream.
  int taps = 0;
  Autoplay bot(7, BotSettings{BotKind::Random});
  bot.OnAction([&](std::string_view action) { taps += action == "release 0" ? 1 : 0; });
  Play(&bot, 20.0f);
  EXPECT_GT(taps, 15);
  EXPECT_LT(taps, 50);
}

}  // namespace
}  // namespace lhtest
