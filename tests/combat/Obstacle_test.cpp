// Obstacles: interactive bodies that stop moving while their death sound plays out.
#include "combat/Obstacle.h"

#include "gameflow/GameManager.h"
#include "movement/MoveInDirection.h"
#include "support/GameFixture.h"

namespace lhtest {
namespace {

using lh::SceneObject;

// An obstacle that can be hurt directly.
class Killable : public Obstacle {
 public:
  using Obstacle::ApplyDamage;
};

class CombatObstacles : public GameTest {
 protected:
  CombatObstacles() {
    lh::ClassRegistry::Global().Add<Killable>("Killable");
    StartGame();
  }
  Killable& Make(bool withMover, float soundSeconds) {
    SceneObject& o = world.Create("Rock");
    o.SetActive(false);
    o.AddComponent<lh::SpriteDisplay>();
    if (withMover) {
      auto& mover = o.AddComponent<MoveInDirection>();
      mover.Direction({-1.0f, 0.0f});
      mover.speed = 6.0f;
    }
    Killable& ob = o.AddComponent<Killable>();
    ob.hitPoints = 10;
    ob.deathAnimationLength = 0.5f;
    if (soundSeconds > 0.0f) ob.deathSound = lh::SoundClip::Make("crash", soundSeconds);
    o.SetActive(true);
    return ob;
  }
  // Kills the obstacle; returns how far it travelled during the death, and whether it was
  // destroyed within five seconds.
  std::pair<float, bool> Die(Killable& ob) {
    lh::Ref<SceneObject> handle = ob.Object();
    float from = ob.GetTransform().Position().x, last = from;
    ob.ApplyDamage(10, DamageType::EnemyBody);
    for (int i = 0; i < 100 && handle; ++i) {
      last = handle->GetTransform().Position().x;
      Step();
    }
    return {from - last, !handle};
  }
};

TEST_F(CombatObstacles, AHiddenDyingObstacleStopsWhileItsSoundPlaysOut) {
  dt = 0.05f;
  // With a 2 s sound over 0.5 s of animation, the mover stops at 0.5 s: 3 units, not 12.
  Killable& longSound = Make(true, 2.0f);
  EXPECT_EQ(longSound.movement.Get(), longSound.Object().GetComponent<Movement>());
  auto [moved, gone] = Die(longSound);
  EXPECT_NEAR(moved, 3.0f, 0.31f);
  EXPECT_TRUE(gone);
  // Without a mover the death runs as any body's.
  Killable& still = Make(false, 2.0f);
  EXPECT_FALSE(still.movement);
  auto [stillMoved, stillGone] = Die(still);
  EXPECT_EQ(stillMoved, 0.0f);
  EXPECT_TRUE(stillGone);
}

}  // namespace
}  // namespace lhtest
