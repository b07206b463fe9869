// Timed routines: waits, starting, stopping, and their end with their owner.
#include "support/WorldFixture.h"

namespace lhtest {
namespace {

using lh::NextFrame;
using lh::Routine;
using lh::Seconds;

// Starts coroutines on probe components, steps a world and compares what the coroutines recorded.
// A routine runs up to its first wait inside StartRoutine, and its later steps come from stepping
// the world. A lambda with captures must outlive every resume of its coroutine, because the
// captures live in the closure and not in the coroutine frame.
class PlatformRoutines : public WorldTest {};

TEST_F(PlatformRoutines, FirstStepRunsAtOnceThenWaitsEndOnTheRightFrame) {
  struct Case {
    float dt, wait;
    uint64_t resumedAt;
  };
  // Started before frame 1; the wait counts frames' time steps from then on.
  for (Case c : {Case{0.1f, 0.5f, 5}, Case{0.25f, 0.5f, 2}, Case{1.0f / 60.0f, 0.5f, 30}, Case{0.1f, 0.0f, 1},
                 Case{0.1f, -3.0f, 1}, Case{0.1f, 0.05f, 1}}) {
    SCOPED_TRACE(testing::Message() << "dt " << c.dt << " wait " << c.wait);
    lh::World w;
    Probe& p = w.Create("Owner").AddComponent<Probe>();
    std::vector<uint64_t> seen;
    auto routine = [&](float wait) -> Routine {
      seen.push_back(w.GetTime().Frame());
      // A wait of zero or less still gives up the current frame: with 0 or -3 the second entry is
      // start + 1, not start.
      co_await Seconds(wait);
      seen.push_back(w.GetTime().Frame());
      co_await NextFrame();
      seen.push_back(w.GetTime().Frame());
    };
    uint64_t start = w.GetTime().Frame();
    lh::RoutineHandle h = p.StartRoutine(routine(c.wait));
    EXPECT_EQ(seen, std::vector<uint64_t>{start});
    // The longest case takes 31 steps, 30 for 0.5 s at 1/60 s and one for NextFrame. The limit of
    // 40 ends the loop if a routine never finishes.
    for (int i = 0; i < 40 && p.IsRunning(h); ++i) w.Step(c.dt);
    EXPECT_EQ(seen, (std::vector<uint64_t>{start, start + c.resumedAt, start + c.resumedAt + 1}));
    EXPECT_FALSE(p.IsRunning(h));
  }
}

TEST_F(PlatformRoutines, ResumeAfterTheFrameSteps) {
  Probe& p = MakeProbe("Owner");
  Step();
  TakeEvents();
  auto routine = [&]() -> Routine {
    events.push_back("routine");
    co_await NextFrame();
    events.push_back("routine");
  };
  p.StartRoutine(routine());
  Step();
  EXPECT_EQ(TakeEvents(), "routine Owner.frame routine");
}

TEST_F(PlatformRoutines, StoppedByHandleByDeactivationAndByDestruction) {
  Probe& a = MakeProbe("A");
  Probe& b = MakeProbe("B");
  Probe& c = MakeProbe("C");
  int ticks[3] = {};
  auto forever = [](int& counter) -> Routine {
    for (;;) {
      ++counter;
      co_await NextFrame();
    }
  };
  lh::RoutineHandle ha = a.StartRoutine(forever(ticks[0]));
  lh::RoutineHandle hb = b.StartRoutine(forever(ticks[1]));
  lh::RoutineHandle hc = c.StartRoutine(forever(ticks[2]));
  Step(2);
  a.StopRoutine(ha);
  EXPECT_EQ(ha, lh::RoutineHandle{});
  b.Object().SetActive(false);
  world.DestroyNow(c.Object());
  // Asked of the world, since the reference c is dangling once its object is destroyed.
  EXPECT_FALSE(world.IsRunning(hb));
  EXPECT_FALSE(world.IsRunning(hc));
  Step(3);
  // One tick from the start and two from Step(2); the three later steps add none.
  EXPECT_EQ(ticks[0], 3);
  EXPECT_EQ(ticks[1], 3);
  EXPECT_EQ(ticks[2], 3);
  // An inactive object cannot start one.
  EXPECT_EQ(b.StartRoutine(forever(ticks[1])), lh::RoutineHandle{});
  EXPECT_TRUE(log.Contains("not active"));
}

TEST_F(PlatformRoutines, ARoutineMayStopItselfOrDestroyItsOwner) {
  Probe& p = MakeProbe("Owner");
  lh::RoutineHandle self;
  int after = 0;
  auto stopper = [&]() -> Routine {
    // The handle is assigned only after StartRoutine returns, so without this wait StopRoutine
    // would be given an empty one.
    co_await NextFrame();
    p.StopRoutine(self);
    co_await NextFrame();
    ++after;
  };
  self = p.StartRoutine(stopper());
  Probe& q = MakeProbe("Doomed");
  auto destroyer = [&]() -> Routine {
    co_await NextFrame();
    world.DestroyNow(q.Object());
    co_await NextFrame();
    ++after;
  };
  q.StartRoutine(destroyer());
  // Two steps would bring either routine to its increment if it were still resumed.
  Step(4);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(world.Find("Doomed"), nullptr);
}

TEST_F(PlatformRoutines, DisablingTheBehaviourDoesNotStopItsRoutines) {
  Probe& p = MakeProbe("Owner");
  int ticks = 0;
  auto counting = [&]() -> Routine {
    for (;;) {
      ++ticks;
      co_await NextFrame();
    }
  };
  p.StartRoutine(counting());
  // Unlike deactivating the object, this leaves the routine running: one tick at the start, then
  // one per step.
  p.SetEnabled(false);
  Step(2);
  EXPECT_EQ(ticks, 3);
}

}  // namespace
}  // namespace lhtest
