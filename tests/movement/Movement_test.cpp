// Movers: the rotation helper, straight travel, homing with a turning limit and a lock, and
// the offset mover's slowing.
#include "support/GameFixture.h"

#include "gameflow/GameManager.h"
#include "movement/MoveInDirection.h"
#include "movement/MoveTowardsPlayer.h"
#include "spawning/EnemySpawner.h"

namespace lhtest {
namespace {

using lh::SceneObject;

float ZDegrees(glm::quat q) {
  float d = glm::degrees(2.0f * std::atan2(q.z, q.w));
  while (d < 0.0f) d += 360.0f;
  while (d >= 360.0f) d -= 360.0f;
  return d;
}

TEST(MovementRotationInDirection, TurnsUpOntoTheDirection) {
  struct Case {
    glm::vec3 dir;
    float degrees;
  };
  for (Case c : {Case{{0, 1, 0}, 0}, Case{{-1, 0, 0}, 90}, Case{{0, -1, 0}, 180}, Case{{1, 0, 0}, 270},
                 Case{{1, 1, 0}, 315}, Case{{-1, -1, 0}, 135}, Case{{0, 0, 5}, 0}, Case{{0, 0, 0}, 0},
                 Case{{0, -1, 7}, 180}, Case{{0.000001f, 0, 0}, 0}}) {
    glm::quat q = Movement::GetRotationInDirection(c.dir);
    EXPECT_NEAR(ZDegrees(q), c.degrees, 1e-3f) << c.dir.x << "," << c.dir.y << "," << c.dir.z;
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);  // about z only
    EXPECT_NEAR(q.y, 0.0f, 1e-6f);
  }
}

class MovementMovers : public GameTest {
 protected:
  MovementMovers() {
    SceneObject& p = world.Create("Player");
    p.GetTransform().SetPosition({0, 0, 0});
    GameManager::playerTransform = p.GetTransform();
    gm = &StartGame();
    log.Clear();
  }
  GameManager* gm;
};

TEST_F(MovementMovers, MoveInDirectionTravelsAtItsSpeedOnlyInPlay) {
  dt = 0.1f;
  auto& m = Mover<MoveInDirection>({0, 0, 0}, 45.0f);
  m.direction = {3, 4};
  m.speed = 10.0f;
  m.Object().SetActive(true);
  EXPECT_EQ(m.Direction(), glm::vec2(0.6f, 0.8f));  // normalised at creation
  Step();
  glm::vec3 p = m.GetTransform().Position();
  EXPECT_NEAR(p.x, 0.6f, 1e-5f);  // world space: its own rotation plays no part
  EXPECT_NEAR(p.y, 0.8f, 1e-5f);
  gm->gameStage = GameStages::STAGE_END;
  Step(5);
  EXPECT_EQ(m.GetTransform().Position(), p);
  m.Direction({0, 0});
  EXPECT_EQ(m.Direction(), glm::vec2(0, 0));
}

TEST_F(MovementMovers, FarOffToTheLeftAMoverClearsTheEnemySlots) {
  auto& m = Mover<MoveInDirection>({-100.0f, 0, 0});
  m.Object().SetActive(true);  // default direction (0, 0): stays put
  EnemySpawner::enemy1 = world.Create("Kept");
  Step(2);
  EXPECT_TRUE(EnemySpawner::enemy1);  // -100 exactly is not beyond
  m.GetTransform().SetPosition({-100.01f, 0, 0});
  Step();
  EXPECT_FALSE(EnemySpawner::enemy1);
  Step();
  EXPECT_EQ(world.Find("Kept"), nullptr);
}

TEST_F(MovementMovers, HomingTurnsAtMostItsRateAndLocksOnceAligned) {
  dt = 0.1f;
  // Below the player, facing down (180 degrees); the player is straight up (0 degrees).
  auto& m = Mover<MoveTowardsPlayer>({0, -10, 0}, 180.0f);
  m.rotationSpeed = 90.0f;  // at most 9 degrees a frame
  m.speed = 1.0f;
  m.lockRotationWhenAligned = true;
  m.Object().SetActive(true);
  Step();
  float turned = ZDegrees(m.GetTransform().Rotation());
  EXPECT_NEAR(std::min(std::abs(turned - 171.0f), std::abs(turned - 189.0f)), 0.0f, 0.01f);
  EXPECT_NEAR(m.GetTransform().Position().y, -9.9f, 1e-4f);  // homing does not wait for the turn
  EXPECT_FALSE(m.RotationLocked());
  Step(30);
  EXPECT_TRUE(m.RotationLocked());
  float locked = ZDegrees(m.GetTransform().Rotation());
  // Now it flies along its heading for good, past the player.
  GameManager::PlayerTransform()->SetPosition({20, 0, 0});
  Step(5);
  EXPECT_NEAR(ZDegrees(m.GetTransform().Rotation()), locked, 1e-3f);
}

TEST_F(MovementMovers, OnlyTheLockStopsAnAlignedHomerFollowingThePlayer) {
  dt = 0.1f;
  struct Case {
    bool lock;
    glm::vec2 firstStep;  // the move in the frame after the player has gone to the right
    float headingAfter;
  };
  for (Case c : {Case{false, {0.1f, 0.0f}, 270.0f}, Case{true, {0.0f, 0.1f}, 0.0f}}) {
    SCOPED_TRACE(c.lock ? "lock on" : "lock off");
    GameManager::PlayerTransform()->SetPosition({0, 0, 0});
    // Straight below the player and facing up: aligned from the first frame.
    auto& m = Mover<MoveTowardsPlayer>({0, -10, 0}, 0.0f);
    m.rotationSpeed = 90.0f;  // at most 9 degrees a frame
    m.speed = 1.0f;
    m.lockRotationWhenAligned = c.lock;
    m.Object().SetActive(true);
    Step(3);
    ASSERT_TRUE(m.RotationLocked());  // aligned, whether or not the lock is on
    glm::vec3 at = m.GetTransform().Position();
    GameManager::PlayerTransform()->SetPosition({10, at.y, 0});
    Step();
    glm::vec3 moved = m.GetTransform().Position() - at;
    EXPECT_NEAR(moved.x, c.firstStep.x, 1e-5f);
    EXPECT_NEAR(moved.y, c.firstStep.y, 1e-5f);
    Step(14);  // a quarter turn takes ten frames
    EXPECT_NEAR(ZDegrees(m.GetTransform().Rotation()), c.headingAfter, 1e-3f);
    world.DestroyNow(m.Object());
  }
}

TEST_F(MovementMovers, HomingLocksInEveryDirection) {
  dt = 0.1f;
  // The mover faces up from the origin; the player, 10 units away at each heading, drifts a
  // little sideways every frame, so the wanted rotation is never quite the same twice.
  for (float heading = 0.0f; heading < 360.0f; heading += 45.0f) {
    SCOPED_TRACE(heading);
    glm::quat q = glm::angleAxis(glm::radians(heading), glm::vec3(0, 0, 1));
    auto& m = Mover<MoveTowardsPlayer>({0, 0, 0});
    m.rotationSpeed = 360.0f;  // half a turn takes five frames
    m.speed = 0.0f;
    m.lockRotationWhenAligned = true;
    m.Object().SetActive(true);
    for (int frame = 0; frame < 10; ++frame) {
      GameManager::PlayerTransform()->SetPosition(q * glm::vec3(0.1f * frame, 10, 0));
      Step();
    }
    EXPECT_TRUE(m.RotationLocked());
    float d = std::abs(ZDegrees(m.GetTransform().Rotation()) - heading);
    EXPECT_LT(std::min(d, 360.0f - d), 6.0f);  // the player has drifted about 5 degrees
    world.DestroyNow(m.Object());
  }
}

TEST_F(MovementMovers, WithoutTurningHomingNeverLocks) {
  dt = 0.1f;
  auto& m = Mover<MoveTowardsPlayer>({5, 0, 0}, 0.0f);
  m.rotateTowardsPlayer = false;
  m.lockRotationWhenAligned = true;
  m.rotationSpeed = 1000.0f;
  m.speed = 1.0f;
  m.Object().SetActive(true);
  Step(10);
  EXPECT_FALSE(m.RotationLocked());
  EXPECT_NEAR(ZDegrees(m.GetTransform().Rotation()), 0.0f, 1e-3f);
  EXPECT_NEAR(m.GetTransform().Position().x, 4.0f, 1e-4f);  // still homes
  // Out of play the direction still follows the player, but nothing moves.
  gm->gameStage = GameStages::STAGE_INIT;
  GameManager::PlayerTransform()->SetPosition({4, 10, 0});
  Step();
  EXPECT_NEAR(m.directionToPlayerNormailized.y, 1.0f, 1e-5f);
  EXPECT_NEAR(m.GetTransform().Position().x, 4.0f, 1e-4f);
}

TEST_F(MovementMovers, TheOffsetMoverSlowsDownNearItsPointAndRecovers) {
  // The damping compounds: the speed on the right is already the reduced one.
  auto& m = Mover<MoveTowardsPlayerOffset>({6, 0, 0});
  m.dampenDistance = 4.0f;
  m.speed = 10.0f;
  m.minSpeed = 0.5f;
  m.offSet = {0, 0, 0};
  m.offSetDistance = 0.0f;
  m.Object().SetActive(true);
  dt = 0.4f;  // 10 x 0.4 = 4 units: ends 2 units from the player
  Step();
  EXPECT_NEAR(m.GetTransform().Position().x, 2.0f, 1e-4f);
  EXPECT_NEAR(m.Speed(), 5.0f, 1e-4f);
  m.GetTransform().SetPosition({1.9f + 5.0f * 0.4f, 0, 0});  // so the next frame ends 1.9 away
  Step();
  EXPECT_NEAR(m.Speed(), 5.0f * 1.9f / 4.0f, 1e-4f);
  for (int i = 0; i < 20; ++i) {
    m.GetTransform().SetPosition({3.0f, 0, 0});
    Step();
  }
  EXPECT_NEAR(m.Speed(), 0.5f, 1e-4f);  // never below the floor
  m.GetTransform().SetPosition({50, 0, 0});
  Step();
  EXPECT_NEAR(m.Speed(), 10.0f, 1e-4f);  // far away again: back to the start's speed
}

TEST_F(MovementMovers, WithNoPlayerHomingMoversStayStill) {
  GameManager::playerTransform.Reset();
  auto& a = Mover<MoveTowardsPlayer>({3, 3, 0});
  auto& b = Mover<MoveTowardsPlayerOffset>({-3, 3, 0});
  a.Object().SetActive(true);
  b.Object().SetActive(true);
  Step(10);
  EXPECT_EQ(a.GetTransform().Position(), glm::vec3(3, 3, 0));
  EXPECT_EQ(b.GetTransform().Position(), glm::vec3(-3, 3, 0));
}

}  // namespace
}  // namespace lhtest
