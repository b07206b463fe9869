// The arithmetic of pacing frames, apart from any clock: how a wait for a deadline is spent,
// and whether the display's vsync really holds back the presents.
#pragma once

namespace lh::sdl {

// One step of waiting for a deadline `remaining` seconds away. The system's sleep wakes up
// late by up to a few tenths of a millisecond, so the bulk is slept, the last millisecond
// is napped in short pieces and its very end is spent yielding: the frame starts on time
// without a millisecond of spinning per frame.
struct WaitStep {
  enum class Kind { Done, Sleep, Yield } kind = Kind::Done;
  double seconds = 0.0;  // how long to sleep (Sleep only)
};
WaitStep NextWaitStep(double remaining);

inline constexpr double kWaitSpinMargin = 1e-3;  // s before the deadline where the bulk sleep stops
inline constexpr double kWaitNap = 1e-4;         // s of one nap inside that margin
inline constexpr double kWaitYield = 2.5e-4;     // s before the deadline where naps give way to yields

// Watches how long presents take to return while vsync is asked for. Where vsync holds,
// presents wait for the display now and then (often by most of a refresh); where it does not
// (under Xvfb, or a driver that ignores it), every present returns at once and only the
// frame cap paces the game. The first presents of a run are slow for other reasons and are
// skipped.
class VsyncCheck {
 public:
  enum class Verdict { Unknown, Holds, DoesNotHold };

  static constexpr int kSkipped = 10;  // presents at start-up that say nothing
  static constexpr int kSamples = 60;  // presents watched after them (a second at 60 Hz)

  // `refreshSeconds`: the display's refresh period (1/60 when the display does not say).
  explicit VsyncCheck(double refreshSeconds);

  // One present took `seconds` to return; the verdict is in after kSkipped + kSamples presents.
  void Presented(double seconds);
  Verdict Result() const { return verdict_; }

 private:
  double refresh_;
  int seen_ = 0;
  int waited_ = 0;  // presents that waited a good part of a refresh
  Verdict verdict_ = Verdict::Unknown;
};

}  // namespace lh::sdl
