#include "platform/Routine.h"

#include <exception>

#include "platform/Log.h"
#include "platform/World.h"

namespace lh {
namespace {
// Float clocks drift by far less than this; a wait of 0.5 s stepped at 0.1 s ends on the fifth frame.
constexpr double kTimeEpsilon = 1e-5;
}  // namespace

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(Concat("A routine stopped on an exception: ", e.what()));
  } catch (...) {
    Log::Error("A routine stopped on an unknown exception");
  }
}

Routine::Awaiter Routine::promise_type::await_transform(NextFrame) {
  issuedFrame = world->GetTime().Frame();
  waitStart = world->GetTime().ClockPrecise();
  waitSeconds = 0.0f;
  return Awaiter{*this};
}

Routine::Awaiter Routine::promise_type::await_transform(Seconds wait) {
  issuedFrame = world->GetTime().Frame();
  waitStart = world->GetTime().ClockPrecise();
  waitSeconds = wait.seconds;
  return Awaiter{*this};
}

bool Routine::promise_type::WaitOver() const {
  const Time& time = world->GetTime();
  if (time.Frame() <= issuedFrame) return false;
  if (waitSeconds <= 0.0f) return true;
  return time.ClockPrecise() - waitStart >= static_cast<double>(waitSeconds) - kTimeEpsilon;
}

}  // namespace lh
