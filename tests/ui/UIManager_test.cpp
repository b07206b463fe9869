// The UI manager's invincibility clock: where a period of invincibility for every body ends.
#include "support/GameFixture.h"

#include "combat/InteractiveBody.h"
#include "gameflow/GameManager.h"
#include "player/MainPlayer.h"
#include "ui/UIManager.h"

namespace lhtest {
namespace {

using lh::SceneObject;

class UiInvincibilityClock : public GameTest {
 protected:
  UiInvincibilityClock() {
    SceneObject& p = world.Create("Player");
    GameManager::mainPlayer = p.AddComponent<MainPlayer>();
    world.Create("UI").AddComponent<UIManager>();  // no HUD: the clock runs all the same
    Step();  // start hooks: the saved length comes in
  }
};

TEST_F(UiInvincibilityClock, APeriodEndsInTheFrameItsTimerReachesTheLength) {
  struct Case {
    float dt, length;
    int lastFrameOn;
  };
  // Frame times exact in binary, so the timer lands on the length exactly.
  for (Case c : {Case{0.25f, 3.0f, 11}, Case{0.5f, 3.5f, 6}, Case{1.0f, 0.5f, 0}}) {
    SCOPED_TRACE(c.length);
    dt = c.dt;
    UIManager::maxTime = c.length;
    InteractiveBody::SetInvincibleOn();
    for (int frame = 1; frame <= c.lastFrameOn; ++frame) {
      Step();
      ASSERT_TRUE(InteractiveBody::GetInvincible()) << frame;
      EXPECT_FLOAT_EQ(UIManager::GetTimer(), c.length - frame * c.dt);  // seconds left
    }
    Step();
    EXPECT_FALSE(InteractiveBody::GetInvincible());
    EXPECT_EQ(UIManager::timer, 0.0f);
    Step(3);
    EXPECT_EQ(UIManager::timer, 0.0f);  // no period, no clock
    EXPECT_EQ(UIManager::GetTimer(), c.length);
  }
}

}  // namespace
}  // namespace lhtest
