// The desktop window: SDL video, events and the renderer. Hands mouse and touch events to the
// engine's PointerRouter (which decides clicks, drags and taps) and maps keyboard and game
// controller events to the world's input through the one key table (KeyBindings.h), so Esc, P
// and the controller's Start press the game's "Pause" button like any other key.
//
// Losing the focus asks the game to pause (presses "Pause" unless the world is paused) and
// interrupts a press in progress; Focused() tells the program to keep the sound off until the
// focus comes back. Axis "Vertical" = Up/Down, W/S, left stick. F11 toggles fullscreen.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/UiLayout.h"
#include "platform/sdl/FramePacing.h"

struct SDL_Window;
struct SDL_Renderer;

namespace lh {
class World;
}

namespace lh::sdl {

class Painter;

class Desktop {
 public:
  // kAuto: GL unless GL itself draws on the processor (SoftwareRasteriser below), where SDL's
  // software renderer draws the same frame for a fraction of the work. kSoftware is also what
  // any choice falls back to when GL cannot be had.
  enum class Renderer { kAuto, kGl, kSoftware };
  struct Options {
    int width = 1280, height = 720;
    Renderer renderer = Renderer::kAuto;
    bool fullscreen = false;
    std::string title = "Lanehop";
  };

  // Opens the window; nullptr when it cannot, with `error` set to the one line that says why
  // ("no display: ...; run with --headless for no window" when no display could be opened).
  static std::unique_ptr<Desktop> Open(const Options& options, const std::string& assetRoot, std::string* error);
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // Handles every pending event against the world's input and the UI as last laid out.
  void PumpEvents(World& world, const UiLayout& layout);
  // Draws the world and its UI; Present shows it.
  void Draw(World& world, const UiLayout& layout);
  void Present();
  // The frame as drawn, before Present.
  bool SaveScreenshot(const std::string& path, std::string* error);

  // While watching (a replay plays), the player's keys, pointer and controller reach nothing:
  // the window still closes, F11 still switches fullscreen, and Escape ends the watching.
  void SetWatching(bool on) { watching_ = on; }

  // Whether presents wait for the display: true once vsync is seen to hold, false where it
  // was not asked for (software drawing, a display that does not refresh at 60 Hz) or is
  // seen to do nothing (Xvfb). The frame cap paces the game either way.
  bool VsyncHolds() const { return vsync_ && check_.Result() == VsyncCheck::Verdict::Holds; }

  bool CloseRequested() const { return closeRequested_; }
  // The window has the keyboard focus (true until it is first lost).
  bool Focused() const { return focused_; }

 private:
  Desktop() = default;
  struct Input;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<Painter> painter_;
  std::unique_ptr<Input> input_;
  bool closeRequested_ = false;
  bool focused_ = true;
  bool watching_ = false;
  bool vsync_ = false;  // asked of the renderer and not yet found to do nothing
  VsyncCheck check_{1.0 / 60.0};
};

// The name of the software rasteriser that a GL_RENDERER string names ("llvmpipe", "softpipe"
// or "swrast"), or nullptr for a GPU's.
const char* SoftwareRasteriser(std::string_view glRenderer);

// The per-user directory for saved progress (created if missing); empty with `error` set
// when the system has none.
std::string UserDataDirectory(std::string* error);
// A monotonic clock in seconds, and a sleep to an absolute deadline on it (one sleep, no
// spinning: it wakes within the system's timer slack of the deadline), for pacing the
// desktop loop.
double Seconds();
void SleepUntil(double deadline);
// When this process started, on the clock of Seconds(): start-up times count from the exec,
// so loading the program's libraries counts too. Known to the system's 10 ms tick (the
// middle of it is taken); the first call's time when the system does not say.
double LaunchSeconds();

// Draws a world into an off-screen picture with the software renderer and saves it as PNG:
// screenshots of headless runs, no window or display needed.
bool SaveOffscreenScreenshot(World& world, const std::string& assetRoot, int width, int height,
                             const std::string& path, std::string* error);

}  // namespace lh::sdl
