// The arithmetic of pacing frames, apart from any clock: whether the display's vsync really
// holds back the presents.
#pragma once

namespace lh::sdl {

// Watches the presents while vsync is asked for, to tell whether it holds. Where it does,
// presents return on the display's refreshes: they wait now and then, and the times they
// return are steadier than the times they are called (the wait soaks up the frame's own
// unevenness). Where it does not (Xvfb, a driver that ignores it), presents return at once
// or after work of their own (drawing done late, as Mesa's llvmpipe does), as unevenly as they
// are called, and only the frame cap paces the game. The first presents of a run are slow for
// other reasons and are skipped.
class VsyncCheck {
 public:
  enum class Verdict { Unknown, Holds, DoesNotHold };

  static constexpr int kSkipped = 10;  // presents at start-up that say nothing
  static constexpr int kSamples = 60;  // presents watched after them (a second at 60 Hz)

  // `refreshSeconds`: the display's refresh period (1/60 when the display does not say).
  explicit VsyncCheck(double refreshSeconds);

  // One present, called and returned at these times (s, any one clock); the verdict is in
  // after kSkipped + kSamples presents.
  void Presented(double calledAt, double returnedAt);
  Verdict Result() const { return verdict_; }

 private:
  // The spread of the intervals between successive times.
  struct Spread {
    double last = 0.0;
    int count = 0;
    double mean = 0.0, m2 = 0.0;
    void Add(double at, bool first);
    double Variance() const { return count > 1 ? m2 / (count - 1) : 0.0; }  // s^2
  };

  double refresh_;
  int seen_ = 0;
  int waited_ = 0;  // presents that waited a good part of a refresh
  Spread called_, returned_;
  Verdict verdict_ = Verdict::Unknown;
};

}  // namespace lh::sdl
