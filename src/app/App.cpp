#include "app/App.h"

#include <algorithm>

#include "app/Game.h"
#include "platform/sdl/Desktop.h"

namespace lh::app {
namespace {
constexpr double kFrameCap = 1.0 / 60.0;
}  // namespace

int Run(const Options& options) {
  Game::EndOnStopSignals();
  int code = 0;
  std::unique_ptr<Game> game = Game::Start(options, code);
  if (!game) return code;
  if (game->Headless()) {
    while (game->Frame(0.0)) {
    }
  } else {
    // Frames are paced to absolute deadlines, so a frame that sleeps late is made up by the
    // next one and the rate holds at the cap; after a stall the deadlines start afresh rather
    // than racing to catch up. Vsync may not hold (it does nothing under Xvfb): never draw
    // faster than the cap.
    double deadline = sdl::Seconds();
    for (;;) {
      double start = sdl::Seconds();
      if (!game->Frame(start)) break;
      double now = sdl::Seconds();
      deadline = std::max(deadline + kFrameCap, now - kFrameCap);
      sdl::SleepUntil(deadline);
    }
  }
  return game->Finish();
}

}  // namespace lh::app
