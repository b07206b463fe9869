// Circle and spiral movers: the shared table, the walk round the circle and its index wrap,
// the spiral's fly-in, radius change and fly-out, and a mover that found no table index.
#include "movement/MoveInCircle.h"

#include <cmath>
#include <limits>

#include "gameflow/GameManager.h"
#include "movement/MoveInSpiral.h"
#include "support/GameFixture.h"

namespace lhtest {
namespace {

using lh::SceneObject;
using Type = MoveInCircle::CircleMovementType;
using State = MoveInSpiral::FlyState;

// The movers' protected state, opened for the tests.
template <class Base>
struct Open : Base {
  using Base::centerPosition;
  using Base::circleMoveDir;
  using Base::currentIndex;
  using Base::GetClosestCircleIndexToPosition;
  using Base::nextPosOnCircle;
  using Base::radius;
};
using Circle = Open<MoveInCircle>;
using Spiral = Open<MoveInSpiral>;

glm::vec3 Unit(float degrees) { return {std::cos(glm::radians(degrees)), std::sin(glm::radians(degrees)), 0.0f}; }

TEST(MovementCircleTable, FortyUnitPointsNineDegreesApartBuiltOnce) {
  MoveInCircle::ResetStatics();
  const std::vector<glm::vec3>& table = MoveInCircle::CircleListInstance();
  ASSERT_EQ(table.size(), 40u);
  struct Case {
    int index;
    glm::vec3 point;
  };
  for (Case c :
       {Case{0, {1, 0, 0}}, Case{10, Unit(90)}, Case{20, {-1, 0, 0}}, Case{30, {0, -1, 0}}, Case{39, Unit(351)}}) {
    SCOPED_TRACE(c.index);
    EXPECT_NEAR(table[c.index].x, c.point.x, 1e-6f);
    EXPECT_NEAR(table[c.index].y, c.point.y, 1e-6f);
    EXPECT_EQ(table[c.index].z, 0.0f);
  }
  EXPECT_EQ(table[0], glm::vec3(1, 0, 0));  // exactly: cos 0 and sin 0
  EXPECT_EQ(&MoveInCircle::CircleListInstance(), &table);
  std::vector<glm::vec3> copy = table;
  MoveInCircle::ResetStatics();
  EXPECT_EQ(MoveInCircle::CircleListInstance(), copy);  // rebuilt the same
}

TEST(MovementCircleTable, ClosestIndexOnTheScaledCircle) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    glm::vec3 position, centre;
    float radius;
    int index;
  };
  for (Case c :
       {Case{"right", {5, 2, 0}, {2, 2, 0}, 3, 0}, Case{"up", {2, 5, 0}, {2, 2, 0}, 3, 10},
        Case{"near 351", {2.9f, -0.5f, 0}, {0, 0, 0}, 3, 39}, Case{"depth plays no part", {0, -3, 5}, {0, 0, 7}, 3, 30},
        Case{"radius 0: all tie, the lowest wins", {4, 4, 0}, {1, 1, 0}, 0, 0},
        Case{"not a number", {nan, 0, 0}, {0, 0, 0}, 3, -1}, Case{"infinite radius", {0, 0, 0}, {0, 0, 0}, inf, -1}}) {
    EXPECT_EQ(Circle::GetClosestCircleIndexToPosition(c.position, c.centre, c.radius), c.index) << c.name;
  }
}

class MovementCircleMovers : public GameTest {
 protected:
  MovementCircleMovers() {
    gm = &StartGame();
    log.Clear();
  }
  // Created at `at` (so centred there), then set up before its start hook.
  template <class M, class Setup>
  M& Mover(glm::vec3 at, Setup setup) {
    M& m = GameTest::Mover<M>(at);
    m.Object().SetActive(true);
    setup(m);
    return m;
  }
  GameManager* gm;
};

TEST_F(MovementCircleMovers, CirclesItsCentreInTheChosenDirectionOnlyInPlay) {
  for (Type type : {Type::Clockwise, Type::CounterClockwise}) {
    SCOPED_TRACE(static_cast<int>(type));
    auto& m = Mover<Circle>({2, 1, 5}, [&](Circle& c) {
      c.circleMovementType = type;
      c.rotationSpeed = 20.0f;
    });
    Step();  // starts at the centre and heads for some circle point
    EXPECT_EQ(m.GetTransform().Position().z, 0.0f);
    EXPECT_EQ(m.GetCenterPos(), glm::vec3(2, 1, 5));
    Step(30);  // on the circle by now
    float turned = 0.0f;
    glm::vec3 last = m.GetTransform().Position() - glm::vec3(2, 1, 0);
    for (int frame = 0; frame < 120; ++frame) {  // two seconds: about one lap at speed 10
      Step();
      glm::vec3 now = m.GetTransform().Position() - glm::vec3(2, 1, 0);
      // It heads for the next point once within 1 of one, so it runs a little inside the circle.
      EXPECT_NEAR(glm::length(now), 2.8f, 0.25f);
      turned += glm::degrees(std::atan2(last.x * now.y - last.y * now.x, glm::dot(last, now)));
      last = now;
    }
    EXPECT_GT(std::abs(turned), 300.0f);
    EXPECT_EQ(turned > 0.0f, type == Type::CounterClockwise);
    // Facing along the way it goes: the heading is within a step of the tangent.
    glm::vec3 tangent = type == Type::CounterClockwise ? glm::vec3(-last.y, last.x, 0) : glm::vec3(last.y, -last.x, 0);
    EXPECT_GT(glm::dot(m.GetTransform().Up(), glm::normalize(tangent)), 0.9f);

    gm->gameStage = GameStages::STAGE_END;
    glm::vec3 at = m.GetTransform().Position();
    glm::quat facing = m.GetTransform().Rotation();
    Step(10);
    EXPECT_EQ(m.GetTransform().Position(), at);
    EXPECT_EQ(m.GetTransform().Rotation(), facing);
    gm->gameStage = GameStages::STAGE_1;
    world.DestroyNow(m.Object());
  }
}

TEST_F(MovementCircleMovers, TheIndexWrapsBothWays) {
  struct Case {
    Type type;
    int start, next;
  };
  for (Case c : {Case{Type::CounterClockwise, 39, 0}, Case{Type::Clockwise, 0, 39}, Case{Type::CounterClockwise, 0, 1},
                 Case{Type::Clockwise, 39, 38}}) {
    SCOPED_TRACE(c.start);
    // Centred at the origin and standing on the start point, so that is the one found.
    auto& m = Mover<Circle>({0, 0, 0}, [&](Circle& circle) { circle.circleMovementType = c.type; });
    m.GetTransform().SetPosition(3.0f * MoveInCircle::CircleListInstance()[c.start]);
    m.speed = 0.0f;
    Step();
    EXPECT_EQ(m.currentIndex, c.next);
    EXPECT_EQ(m.circleMoveDir, c.type == Type::CounterClockwise ? 1 : -1);
    world.DestroyNow(m.Object());
  }
}

TEST_F(MovementCircleMovers, WithNoTableIndexAMoverStaysPutAndSaysSoOnce) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto& circle = Mover<Circle>({1, 2, 0}, [&](Circle& c) { c.SetCenterPos({nan, 0, 0}); });
  auto& spiral = Mover<Spiral>({-1, -2, 0}, [&](Spiral& s) {
    s.SetCenterPos({0, nan, 0});
    s.rotationSpeed = 5.0f;
    s.finalRadius = 1.0f;
  });
  circle.rotationSpeed = 5.0f;
  glm::quat facing = circle.GetTransform().Rotation();
  Step(60);
  EXPECT_EQ(circle.currentIndex, -1);
  EXPECT_EQ(spiral.currentIndex, -1);
  EXPECT_EQ(circle.GetTransform().Position(), glm::vec3(1, 2, 0));
  EXPECT_EQ(spiral.GetTransform().Position(), glm::vec3(-1, -2, 0));
  EXPECT_EQ(circle.GetTransform().Rotation(), facing);
  EXPECT_EQ(spiral.radius, 3.0f);
  spiral.SetFlyState(State::FlyOut);  // not even a straight flight
  Step(10);
  EXPECT_EQ(spiral.GetTransform().Position(), glm::vec3(-1, -2, 0));
  int said = 0;
  for (const std::string& line : log.Errors()) said += line == "Circle positions: can't get valid index";
  EXPECT_EQ(said, 2);
}

TEST_F(MovementCircleMovers, ASpiralShrinksFromThreeToOneThenLeavesAtTheBottom) {
  dt = 0.02f;
  auto& m = Mover<Spiral>({0, 0, 0}, [](Spiral& s) {
    s.finalRadius = 1.0f;
    s.radiusInc = 0.5f;
    s.rotationSpeed = 15.0f;
  });
  EXPECT_EQ(m.flyState, State::FlySpiral);  // until the start hook
  Step();
  EXPECT_EQ(m.radiusInc, -0.5f);
  EXPECT_TRUE(m.adjustRadius);
  EXPECT_EQ(m.flyState, State::FlyIn);
  int flyingIn = StepUntil([&] { return m.flyState != State::FlyIn; });
  EXPECT_EQ(m.flyState, State::FlySpiral);
  EXPECT_LT(glm::distance(m.GetTransform().Position(), m.nextPosOnCircle), 1.0f);
  EXPECT_LT(flyingIn, 20);    // 3 units at 10 per second
  EXPECT_EQ(m.radius, 3.0f);  // the radius only changes once spiralling

  Step(100);  // two seconds: 3 -> 2
  EXPECT_NEAR(m.radius, 2.0f, 1e-3f);
  EXPECT_TRUE(m.adjustRadius);
  StepUntil([&] { return !m.adjustRadius; });
  EXPECT_TRUE(m.flyOut);
  EXPECT_LT(m.radius, 1.0f);
  EXPECT_GT(m.radius, 1.0f - 0.5f * dt - 1e-5f);  // just past, not clamped
  float radius = m.radius;

  StepUntil([&] { return m.flyState == State::FlyOut; });
  ASSERT_EQ(m.flyState, State::FlyOut);
  EXPECT_EQ(m.radius, radius);
  EXPECT_LT(glm::distance(m.GetTransform().Position(), glm::vec3(0, -radius, 0)), 1.0f);
  glm::quat heading = m.GetTransform().Rotation();
  glm::vec3 at = m.GetTransform().Position();
  Step(50);  // one second straight on along its heading
  EXPECT_EQ(m.GetTransform().Rotation(), heading);
  glm::vec3 travelled = m.GetTransform().Position() - at;
  EXPECT_NEAR(glm::length(travelled), 10.0f, 1e-3f);
  EXPECT_GT(glm::dot(travelled / 10.0f, m.GetTransform().Up()), 0.9999f);
}

TEST_F(MovementCircleMovers, ASpiralsRadiusStopsOnItsFirstStepPastTheFinalRadius) {
  // Steps that are exact in binary, so each end value is exact too. A step that lands on the
  // final radius has not passed it: one more step follows.
  struct Case {
    const char* name;
    float startRadius, finalRadius, radiusInc, dt, radiusAfter;
  };
  for (Case c : {Case{"small steps land on it", 1.0f, 2.0f, 0.5f, 1.0f / 64.0f, 2.0078125f},
                 Case{"eight steps land on it", 1.0f, 2.0f, 0.5f, 0.25f, 2.125f},
                 Case{"steps that straddle it", 1.0f, 2.0f, 0.75f, 0.5f, 2.125f},
                 Case{"a final radius between steps", 1.0f, 1.9f, 0.5f, 0.25f, 2.0f},
                 Case{"one step overshoots by half", 1.0f, 2.0f, 3.0f, 0.5f, 2.5f},
                 Case{"shrinking onto it", 3.0f, 2.0f, 0.5f, 0.5f, 1.75f}}) {
    SCOPED_TRACE(c.name);
    dt = c.dt;
    auto& m = Mover<Spiral>({0, 0, 0}, [&](Spiral& s) {
      s.SetStartRadius(c.startRadius);
      s.SetEndRadius(c.finalRadius);
      s.SetRadiusInc(c.radiusInc);
    });
    bool growing = c.finalRadius > c.startRadius;
    for (int frame = 0; frame < 2000 && !m.flyOut; ++frame) {
      Step();
      bool notPast = growing ? m.radius <= c.finalRadius : m.radius >= c.finalRadius;
      if (!m.flyOut && !(m.adjustRadius && notPast)) {
        ADD_FAILURE() << "the radius stopped short of the final one, or went past it and went on: " << m.radius;
        break;
      }
    }
    EXPECT_TRUE(m.flyOut);
    EXPECT_FALSE(m.adjustRadius);
    EXPECT_EQ(m.radius, c.radiusAfter);
    Step(20);  // and there it stays
    EXPECT_EQ(m.radius, c.radiusAfter);
    world.DestroyNow(m.Object());
  }
}

TEST_F(MovementCircleMovers, SpiralsThatNeverPassTheirFinalRadiusCircleForEver) {
  struct Case {
    const char* name;
    float finalRadius, radiusInc, radiusAfter;
    bool adjusting;
  };
  for (Case c : {Case{"final radius equal", 3.0f, 0.5f, 3.0f, false},
                 Case{"final radius 0: stops at the centre", 0.0f, 1.0f, 0.0f, true},
                 Case{"final radius below 0", -1.0f, 1.0f, 0.0f, true}}) {
    SCOPED_TRACE(c.name);
    auto& m = Mover<Spiral>({4, -2, 0}, [&](Spiral& s) {
      s.finalRadius = c.finalRadius;
      s.radiusInc = c.radiusInc;
    });
    Step(600);  // ten seconds
    EXPECT_EQ(m.flyState, State::FlySpiral);
    EXPECT_FALSE(m.flyOut);
    EXPECT_EQ(m.adjustRadius, c.adjusting);
    EXPECT_EQ(m.radius, c.radiusAfter);
    if (c.radiusAfter == 0.0f) {
      EXPECT_EQ(m.GetTransform().Position(), glm::vec3(4, -2, 0));
    }
    world.DestroyNow(m.Object());
  }
}

TEST_F(MovementCircleMovers, ANegativeIncrementIsFlippedAndTheSpiralLeavesAtOnce) {
  // Growing from 3 towards a smaller final radius: passed on the first spiral frame.
  auto& m = Mover<Spiral>({0, 0, 0}, [](Spiral& s) {
    s.finalRadius = 2.0f;
    s.radiusInc = -0.5f;
    s.SetFlyOutFrom(MoveInSpiral::FlyFromType::Left);
  });
  Step();
  EXPECT_EQ(m.radiusInc, 0.5f);
  StepUntil([&] { return m.flyState != State::FlyIn; });
  Step();
  EXPECT_FALSE(m.adjustRadius);
  EXPECT_TRUE(m.flyOut);
  EXPECT_GT(m.radius, 3.0f);
  float radius = m.radius;
  StepUntil([&] { return m.flyState == State::FlyOut; }, 200);
  EXPECT_EQ(m.flyState, State::FlyOut);
  EXPECT_LT(glm::distance(m.GetTransform().Position(), glm::vec3(-radius, 0, 0)), 1.0f);
}

}  // namespace
}  // namespace lhtest
