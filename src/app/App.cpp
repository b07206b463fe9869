#include "app/App.h"

#include "app/Game.h"
#include "platform/sdl/Desktop.h"

namespace lh::app {
namespace {
constexpr double kFrameCap = 1.0 / 60.0;
}  // namespace

int Run(const Options& options) {
  int code = 0;
  std::unique_ptr<Game> game = Game::Start(options, code);
  if (!game) return code;
  if (game->Headless()) {
    while (game->Frame(0.0)) {
    }
  } else {
    for (;;) {
      double start = sdl::Seconds();
      if (!game->Frame(start)) break;
      // Vsync may not hold (it does nothing under Xvfb): never draw faster than the cap.
      sdl::Sleep(start + kFrameCap - sdl::Seconds());
    }
  }
  return game->Finish();
}

}  // namespace lh::app
