// Path followers: the leader follower's ring of recorded points, losing the leader mid-path,
// flying straight; the waypoint follower once and in a loop, missing waypoints, slowing near
// a waypoint, and turning by interpolation.
#include "gameflow/GameManager.h"
#include "movement/MoveFollowLeader.h"
#include "movement/MoveFollowPath.h"
#include "support/GameFixture.h"

namespace lhtest {
namespace {

using lh::SceneObject;

void ExpectNear(glm::vec3 a, glm::vec3 b, float tolerance = 1e-4f) {
  EXPECT_LT(glm::distance(a, b), tolerance)
      << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

float ZDegrees(const lh::Transform& t) { return t.RotationZ(); }

class MovementPathFollowers : public GameTest {
 protected:
  MovementPathFollowers() {
    gm = &StartGame();
    Step();  // the game manager's start hook, with its complaint about the missing audio manager
    log.Clear();
  }
  lh::Transform& Point(glm::vec3 at, std::string name = "Point") {
    SceneObject& o = world.Create(std::move(name));
    o.GetTransform().SetPosition(at);
    return o.GetTransform();
  }
  GameManager* gm;
};

TEST_F(MovementPathFollowers, TheRingKeepsTheNewestPointsAndOverwritesSlotZeroFirst) {
  lh::Transform& leader = Point({0, 0, 0}, "Leader");
  auto& m = Mover<MoveFollowLeader>({50, 50, 0});
  m.leaderTransform = leader;
  m.addFrequency = 0.0f;  // a point every frame
  m.maxFollowPath = 3;
  m.speed = 0.0f;
  m.Object().SetActive(true);
  auto p = [](float k) { return glm::vec3(k, 2 * k, 0); };
  struct Case {
    int recorded;
    std::vector<glm::vec3> slots;
    int addIndex;
  };
  for (const Case& c :
       {Case{1, {p(1)}, 0}, Case{2, {p(1), p(2)}, 0}, Case{3, {p(1), p(2), p(3)}, 0}, Case{4, {p(4), p(2), p(3)}, 1},
        Case{5, {p(4), p(5), p(3)}, 2}, Case{6, {p(4), p(5), p(6)}, 0}, Case{7, {p(7), p(5), p(6)}, 1}}) {
    SCOPED_TRACE(c.recorded);
    leader.SetPosition(p(static_cast<float>(c.recorded)));
    Step();
    EXPECT_EQ(m.FollowPath(), c.slots);
    EXPECT_EQ(m.CurrentAddIndex(), c.addIndex);
  }
  for (auto& e : log.Errors()) ADD_FAILURE() << e;
}

TEST_F(MovementPathFollowers, ARingOfNoSlotsIsTakenAsOne) {
  lh::Transform& leader = Point({0, 0, 0}, "Leader");
  auto& m = Mover<MoveFollowLeader>({50, 50, 0});
  m.leaderTransform = leader;
  m.addFrequency = 0.0f;
  m.maxFollowPath = 0;
  m.speed = 0.0f;
  m.Object().SetActive(true);
  for (float x : {1.0f, 2.0f, 3.0f}) {
    leader.SetPosition({x, 0, 0});
    Step();
  }
  EXPECT_EQ(m.FollowPath(), std::vector<glm::vec3>{glm::vec3(3, 0, 0)});
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("maxFollowPath"), std::string::npos);
}

TEST_F(MovementPathFollowers, APointIsRecordedOnlyAfterMoreThanTheIntervalAndTheExcessIsDropped) {
  dt = 0.25f;
  lh::Transform& leader = Point({0, 0, 0}, "Leader");
  auto& m = Mover<MoveFollowLeader>({50, 50, 0});
  m.leaderTransform = leader;
  m.addFrequency = 1.0f;
  m.speed = 0.0f;
  m.Object().SetActive(true);
  Step(4);  // exactly 1 s: not more than the interval
  EXPECT_TRUE(m.FollowPath().empty());
  Step();  // 1.25 s
  EXPECT_EQ(m.FollowPath().size(), 1u);
  Step(4);  // 1 s since the reset; kept excess would have recorded here
  EXPECT_EQ(m.FollowPath().size(), 1u);
  Step();
  EXPECT_EQ(m.FollowPath().size(), 2u);
  // Out of play the timer stands still: no recording, no catch-up afterwards.
  gm->gameStage = GameStages::STAGE_END;
  Step(20);
  EXPECT_EQ(m.FollowPath().size(), 2u);
  gm->gameStage = GameStages::STAGE_1;
  Step(4);
  EXPECT_EQ(m.FollowPath().size(), 2u);
  Step();
  EXPECT_EQ(m.FollowPath().size(), 3u);
}

TEST_F(MovementPathFollowers, LosingTheLeaderFinishesTheSlotsThenFliesStraightWithoutTheLastPoint) {
  lh::Transform& leader = Point({10, 0, 0}, "Leader");
  auto& m = Mover<MoveFollowLeader>({0, 0, 0});
  m.leaderTransform = leader;
  m.addFrequency = 0.0f;
  m.maxFollowPath = 3;
  m.speed = 0.0f;
  m.Object().SetActive(true);
  for (glm::vec3 at : {glm::vec3(10, 0, 0), glm::vec3(20, 0, 0), glm::vec3(20, 5, 0)}) {
    leader.SetPosition(at);
    Step();
  }
  // The start hook faced the leader at once: right is 270 degrees.
  EXPECT_NEAR(ZDegrees(m.GetTransform()), 270.0f, 1e-3f);
  ExpectNear(m.DestPos(), {10, 0, 0});
  world.DestroyNow(leader.Object());
  m.speed = 600.0f;  // 10 units a frame
  struct Frame {
    glm::vec3 position;
    bool following;
  };
  // Reaching slot 0 (where the leader was at the start, as the first destination) takes a
  // frame more; slot 2 is taken but never travelled to.
  for (const Frame& f : {Frame{{10, 0, 0}, true}, Frame{{10, 0, 0}, true}, Frame{{20, 0, 0}, true},
                         Frame{{30, 0, 0}, false}, Frame{{40, 0, 0}, false}}) {
    Step();
    ExpectNear(m.GetTransform().Position(), f.position, 1e-3f);
    EXPECT_EQ(m.Following(), f.following);
  }
  EXPECT_EQ(m.CurrentGetIndex(), 3);  // no wrap once the leader is gone
}

TEST_F(MovementPathFollowers, WithoutALeaderOrWhenToldNotToFollowItFliesAlongItsHeading) {
  dt = 0.1f;
  auto& alone = Mover<MoveFollowLeader>({0, 0, 0}, 90.0f);  // facing left
  alone.speed = 2.0f;
  alone.Object().SetActive(true);
  Step();
  ExpectNear(alone.GetTransform().Position(), {-0.2f, 0, 0});
  EXPECT_FALSE(alone.Following());
  EXPECT_TRUE(alone.FollowPath().empty());
  gm->gameStage = GameStages::STAGE_END;
  Step(5);
  ExpectNear(alone.GetTransform().Position(), {-0.2f, 0, 0});
  gm->gameStage = GameStages::STAGE_1;

  lh::Transform& leader = Point({0, 5, 0}, "Leader");
  auto& told = Mover<MoveFollowLeader>({0, 0, 0});
  told.leaderTransform = leader;
  told.addFrequency = 0.0f;
  told.speed = 1.0f;
  told.Object().SetActive(true);
  Step();
  ASSERT_EQ(told.FollowPath().size(), 1u);
  told.SetFollow(false);
  Step(3);
  EXPECT_EQ(told.FollowPath().size(), 1u);  // no more recording
  ExpectNear(told.GetTransform().Position(), {0, 0.4f, 0});
  told.SetFollow(true);  // follows again from where it left off
  Step();
  EXPECT_EQ(told.FollowPath().size(), 2u);
  EXPECT_TRUE(told.Following());
}

TEST_F(MovementPathFollowers, ArrivingBeforeAnyPointIsRecordedHeadsForTheOrigin) {
  lh::Transform& leader = Point({5, 5.5f, 0}, "Leader");
  auto& m = Mover<MoveFollowLeader>({5, 5, 0});
  m.leaderTransform = leader;
  m.addFrequency = 0.5f;
  m.speed = 60.0f;  // a unit a frame
  m.Object().SetActive(true);
  Step();
  ExpectNear(m.DestPos(), {0, 0, 0});
  Step();
  EXPECT_LT(glm::length(m.GetTransform().Position()), glm::length(glm::vec3(5, 5.5f, 0)) - 0.9f);
  // Near the origin it asks every frame, and takes slot 0 as soon as there is one.
  m.GetTransform().SetPosition({0.2f, 0, 0});
  leader.SetPosition({3, 3, 0});
  StepUntil([&] { return !m.FollowPath().empty(); }, 60);
  ExpectNear(m.DestPos(), {3, 3, 0});
}

TEST_F(MovementPathFollowers, AWaypointPathRunsOnceOrInALoop) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop);
    glm::vec3 a(1, 0, 0), b(1, 1, 0), c(0, 1, 0);
    auto& m = Mover<MoveFollowPath>({0, 0, 0});
    m.followPath = {Point(a), Point(b), Point(c)};
    m.loopPath = loop;
    m.speed = 90.0f;  // 1.5 units a frame: every leg, C to A too, takes one frame
    m.Object().SetActive(true);
    ExpectNear(m.DestPos(), a);  // taken at creation
    std::vector<glm::vec3> expected = loop ? std::vector{a, b, c, a, b, c} : std::vector{a, b, c, c, c, c};
    std::vector<bool> reached = loop ? std::vector<bool>(6, false) : std::vector{false, false, true, true, true, true};
    for (size_t i = 0; i < expected.size(); ++i) {
      Step();
      ExpectNear(m.GetTransform().Position(), expected[i]);
      EXPECT_EQ(m.ReachedEndOfPath(), reached[i]) << "frame " << i + 1;
    }
    m.Object().SetActive(false);
  }
}

TEST_F(MovementPathFollowers, AWaypointIsReadWhenItIsTaken) {
  lh::Transform& a = Point({10, 0, 0});
  auto& m = Mover<MoveFollowPath>({0, 0, 0});
  m.followPath = {a};
  m.loopPath = true;
  m.speed = 0.0f;
  m.Object().SetActive(true);
  a.SetPosition({20, 0, 0});
  Step();
  ExpectNear(m.DestPos(), {10, 0, 0});
  m.speed = 600.0f;
  Step();  // reaches the old place, then takes the waypoint again where it is now
  ExpectNear(m.GetTransform().Position(), {10, 0, 0});
  ExpectNear(m.DestPos(), {20, 0, 0});
}

TEST_F(MovementPathFollowers, MissingWaypointsAreSkippedAndAnEmptyOrExhaustedPathEndsAtTheOrigin) {
  struct Case {
    const char* name;
    std::vector<int> destroyed;  // of A, B, C, after creation (A is taken already)
    bool loop;
    glm::vec3 afterA;  // the destination once A is reached
    glm::vec3 end;     // where it is after a while
    bool reached;
  };
  glm::vec3 a(2, 0, 0), b(2, 2, 0), c(0, 2, 0), origin(0, 0, 0);
  for (const Case& k :
       {Case{"B gone", {1}, false, c, c, true}, Case{"B and C gone", {1, 2}, false, origin, origin, true},
        Case{"all gone, looping", {0, 1, 2}, true, origin, origin, false}}) {
    SCOPED_TRACE(k.name);
    auto& m = Mover<MoveFollowPath>({2, -1, 0});
    std::vector<lh::Transform*> points = {&Point(a), &Point(b), &Point(c)};
    for (lh::Transform* p : points) m.followPath.push_back(p);
    m.loopPath = k.loop;
    m.speed = 60.0f;
    m.Object().SetActive(true);
    for (int i : k.destroyed) world.DestroyNow(points[static_cast<size_t>(i)]->Object());
    Step();
    ExpectNear(m.GetTransform().Position(), a);
    ExpectNear(m.DestPos(), k.afterA);
    Step(10);
    ExpectNear(m.GetTransform().Position(), k.end);
    EXPECT_EQ(m.ReachedEndOfPath(), k.reached);
    world.DestroyNow(m.Object());
  }
  for (auto& e : log.Errors()) ADD_FAILURE() << e;

  auto& empty = Mover<MoveFollowPath>({3, 0, 0});
  empty.speed = 60.0f;
  empty.Object().SetActive(true);
  EXPECT_TRUE(empty.ReachedEndOfPath());
  Step(5);
  ExpectNear(empty.GetTransform().Position(), origin);
  EXPECT_TRUE(empty.ReachedEndOfPath());
}

TEST_F(MovementPathFollowers, SlowingNearAWaypointCompoundsToTheFloorAndEndsOnArrival) {
  dt = 0.1f;
  auto& m = Mover<MoveFollowPath>({0, 0, 0});
  m.followPath = {Point({2, 0, 0}), Point({2, 10, 0})};
  m.dampenDistance = 4.0f;
  m.minSpeed = 0.5f;
  m.speed = 10.0f;
  m.Object().SetActive(true);
  // 2 units away, then 1.5, 1.3125, 1.251...: each frame's speed is d x the last one / 4.
  for (float speed : {5.0f, 1.875f, 0.6152344f, 0.5f}) {
    Step();
    EXPECT_NEAR(m.Speed(), speed, 1e-4f);
  }
  StepUntil([&] { return m.DestPos().y > 5.0f; }, 100);
  EXPECT_NEAR(m.Speed(), 10.0f, 1e-6f);

  auto& plain = Mover<MoveFollowPath>({0, 0, 0});
  plain.followPath = {Point({0.5f, 0, 0}), Point({0.5f, 10, 0})};
  plain.speed = 1.0f;  // default slowing radius 1: never slows
  plain.Object().SetActive(true);
  Step(4);
  EXPECT_EQ(plain.Speed(), 1.0f);
  ExpectNear(plain.GetTransform().Position(), {0.4f, 0, 0});
}

TEST_F(MovementPathFollowers, TurningInterpolatesByTheRateTimesTheStep) {
  struct Case {
    float rotationSpeed;
    float degrees;
  };
  for (Case c : {Case{0.0f, 0.0f}, Case{30.0f, 45.0f}, Case{600.0f, 90.0f}}) {  // fractions 0, 0.5, clamped 1
    SCOPED_TRACE(c.rotationSpeed);
    auto& m = Mover<MoveFollowPath>({0, 0, 0});  // facing up; the waypoint is to the left
    m.followPath = {Point({-10, 0, 0})};
    m.rotationSpeed = c.rotationSpeed;
    m.speed = 0.0f;
    m.Object().SetActive(true);
    Step();
    EXPECT_NEAR(ZDegrees(m.GetTransform()), c.degrees, 1e-2f);
    ExpectNear(m.directionToDestNormalized, {-10, 0, 0});  // not scaled to unit length
    world.DestroyNow(m.Object());
  }
}

}  // namespace
}  // namespace lhtest
