// The desktop window: SDL video, events and the renderer. Hands mouse and touch events to the
// engine's PointerRouter (which decides clicks, drags and taps), maps keyboard and game
// controller events to the world's input, and pauses.
//
// Bindings: "Jump" = Space, Up, W, controller A; mouse button 1 (super jump) = right click,
// Shift, a two-finger tap, controller B; "Fire1" = Ctrl, controller X; axis "Vertical" =
// Up/Down, W/S, left stick. A tap is mouse button 0. Esc, controller Start and losing focus
// pause; any tap or key plays on. F11 toggles fullscreen.
#pragma once

#include <memory>
#include <string>

#include "platform/UiLayout.h"

struct SDL_Window;
struct SDL_Renderer;

namespace lh {
class World;
}

namespace lh::sdl {

class Painter;

class Desktop {
 public:
  struct Options {
    int width = 1280, height = 720;
    bool software = false;  // the software renderer (also chosen when acceleration fails)
    bool fullscreen = false;
    std::string title = "Lanehop";
  };

  // Opens the window; nullptr (with `error` set) when there is no display.
  static std::unique_ptr<Desktop> Open(const Options& options, const std::string& assetRoot, std::string* error);
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // Handles every pending event against the world's input and the UI as last laid out.
  void PumpEvents(World& world, const UiLayout& layout);
  // Draws the world (and the pause overlay when paused); Present shows it.
  void Draw(World& world, const UiLayout& layout);
  void Present();
  // The frame as drawn, before Present.
  bool SaveScreenshot(const std::string& path, std::string* error);

  bool CloseRequested() const { return closeRequested_; }
  bool Paused() const { return paused_; }
  void SetPaused(bool paused);

 private:
  Desktop() = default;
  struct Input;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<Painter> painter_;
  std::unique_ptr<Input> input_;
  bool closeRequested_ = false;
  bool paused_ = false;
};

// The per-user directory for saved progress (created if missing); empty with `error` set
// when the system has none.
std::string UserDataDirectory(std::string* error);
// A monotonic clock in seconds, and a sleep, for pacing the desktop loop.
double Seconds();
void Sleep(double seconds);

// Draws a world into an off-screen picture with the software renderer and saves it as PNG:
// screenshots of headless runs, no window or display needed.
bool SaveOffscreenScreenshot(World& world, const std::string& assetRoot, int width, int height,
                             const std::string& path, std::string* error);

}  // namespace lh::sdl
