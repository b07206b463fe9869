#include "platform/sdl/Desktop.h"

#include <SDL.h>
#include <SDL_image.h>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <utility>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/KeyBindings.h"
#include "platform/Log.h"
#include "platform/PointerRouter.h"
#include "platform/SceneObject.h"
#include "platform/Storage.h"
#include "platform/Ui.h"
#include "platform/World.h"
#include "platform/sdl/Painter.h"
#include "platform/sdl/Picture.h"
#include "platform/sdl/Textures.h"

namespace lh::sdl {
namespace {

constexpr float kStickDeadZone = 0.25f;

// Encodes the picture in memory, then writes it in one checked step: a full disk or a short
// write is a failure (never a cut-short PNG reported as saved), and only a regular file is
// replaced, or a new one made (never a device such as /dev/full).
bool SavePng(SDL_Surface* surface, const std::string& path, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = Concat("cannot write ", path, ": ", why);
    return false;
  };
  std::vector<uint8_t> png;
  std::string why;
  if (!EncodePng(surface, png, &why)) return fail(why);

  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return fail("not a regular file");
  if (IoResult written = Storage::ReplaceAtomically(path, png); !written) {
    if (error) *error = written.error;
    return false;
  }
  return true;
}

// SDL falls back to drivers that draw nowhere when no display opens. Such a run would look
// like a game that never started, so it counts as no display unless SDL_VIDEODRIVER asked
// for that driver by name (tests do, to drive the window code without a screen). The
// browser's canvas is its display: only the desktop falls back.
bool ShowsNothing(const char* driver) {
#ifdef __EMSCRIPTEN__
  (void)driver;
  return false;
#else
  if (!driver) return true;
  for (const char* blind : {"offscreen", "dummy", "evdev"})
    if (std::strcmp(driver, blind) == 0) return true;
  return false;
#endif
}

bool AskedFor(const char* driver) {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (!asked || !driver) return false;
  std::istringstream names(asked);
  for (std::string name; std::getline(names, name, ',');)
    if (name == driver) return true;
  return false;
}

// Left to itself, SDL tries every driver it has and ends on one that draws nowhere. Unless
// SDL_VIDEODRIVER names some, only those that show a window are offered, in SDL's order, and
// Wayland only where a socket can be named: asked without one, libwayland prints a line of its
// own on the terminal.
void OfferOnlyDriversThatShow() {
#ifndef __EMSCRIPTEN__
  if (std::getenv("SDL_VIDEODRIVER")) return;
  const bool wayland = std::getenv("WAYLAND_DISPLAY") || std::getenv("WAYLAND_SOCKET") || std::getenv("XDG_RUNTIME_DIR");
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* driver = SDL_GetVideoDriver(i);
    if (ShowsNothing(driver) || (!wayland && std::strcmp(driver, "wayland") == 0)) continue;
    drivers += (drivers.empty() ? "" : ",") + std::string(driver);
  }
  if (!drivers.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
#endif
}

// What the environment offered, for the one line that says why no window could open.
std::string DisplaysTried() {
  auto var = [](const char* name) -> std::string {
    const char* value = std::getenv(name);
    return value && *value ? Concat(name, "=", value, " cannot be opened") : Concat(name, " is not set");
  };
  return Concat("neither X11 nor Wayland could be opened (", var("DISPLAY"), ", ", var("WAYLAND_DISPLAY"), ")");
}

std::string NoWindow(const std::string& why) { return Concat(why, "; run with --headless for no window"); }

#ifndef __EMSCRIPTEN__
// GL_RENDERER of a GL context made on the window for the asking, then dropped; empty when no
// context can be made. Loading the GL driver is most of its cost, and an accelerated renderer
// would load it anyway.
std::string AskGlRenderer(SDL_Window* window) {
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) return {};
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned kGlRenderer = 0x1F01;
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  std::string renderer = name ? reinterpret_cast<const char*>(name) : "";
  SDL_GL_DeleteContext(context);
  return renderer;
}
#endif

}  // namespace

const char* SoftwareRasteriser(std::string_view glRenderer) {
  std::string lower(glRenderer);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // Mesa's classic swrast calls itself "Software Rasterizer".
  for (auto [word, name] : {std::pair{"llvmpipe", "llvmpipe"}, std::pair{"softpipe", "softpipe"},
                            std::pair{"swrast", "swrast"}, std::pair{"software rasterizer", "swrast"}})
    if (lower.find(word) != std::string::npos) return name;
  return nullptr;
}

struct Desktop::Input {
  PointerRouter router;
  std::vector<SDL_GameController*> controllers;

  ~Input() {
    for (SDL_GameController* c : controllers) SDL_GameControllerClose(c);
  }
};

std::unique_ptr<Desktop> Desktop::Open(const Options& options, const std::string& assetRoot, std::string* error) {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches are handled as touches
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");  // draw calls queued and sent together at present
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (options.renderer == Renderer::kSoftware) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  OfferOnlyDriversThatShow();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    // SDL's own words only help when the driver was chosen by hand.
    std::string why = std::getenv("SDL_VIDEODRIVER") ? Concat(": ", SDL_GetError()) : "";
    if (error) *error = NoWindow(Concat("no display: ", DisplaysTried(), why));
    return nullptr;
  }
  if (const char* driver = SDL_GetCurrentVideoDriver(); ShowsNothing(driver) && !AskedFor(driver)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (error) *error = NoWindow(Concat("no display: ", DisplaysTried()));
    return nullptr;
  }
  // Nothing is depth tested in 2D. Without a depth buffer the GL driver may also drop what
  // an opaque picture later covers, and a software GL (Mesa's llvmpipe) fills flat colours on
  // its fast path. Set after the video subsystem starts, which resets these.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::Info(Concat("Game controllers are not available: ", SDL_GetError()));
  IMG_Init(IMG_INIT_PNG);

  std::unique_ptr<Desktop> desktop(new Desktop());
  uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  auto openWindow = [&](uint32_t more) {
    return SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                            options.height, flags | more);
  };
  std::string choice;  // the log's line on which renderer draws, and why
  Renderer renderer = options.renderer;
#ifndef __EMSCRIPTEN__
  // Which GL this is can only be asked of a context, and a context only of a GL window (the
  // browser's WebGL is never a software rasteriser worth leaving, and is not asked).
  if (renderer == Renderer::kAuto) {
    desktop->window_ = openWindow(SDL_WINDOW_OPENGL);
    const std::string gl = desktop->window_ ? AskGlRenderer(desktop->window_) : "";
    if (!desktop->window_ || gl.empty()) {
      renderer = Renderer::kSoftware;
      choice = Concat("Renderer: software, as OpenGL is not available here: ", SDL_GetError());
    } else if (const char* raster = SoftwareRasteriser(gl)) {
      // A GL that rasterises on the processor spends most of a frame filling pixels that
      // SDL's software renderer fills for a fraction of the cost.
      renderer = Renderer::kSoftware;
      choice = Concat("Renderer: software, as OpenGL here is ", raster, " (", gl,
                      "), which draws on the processor (--renderer gl to keep it)");
    } else {
      renderer = Renderer::kGl;
      choice = Concat("Renderer: GL (", gl, ")");
    }
  }
#endif
  if (!desktop->window_) desktop->window_ = openWindow(0);
  if (!desktop->window_) {
    if (error) *error = NoWindow(Concat("cannot open the game window: ", SDL_GetError()));
    return nullptr;
  }
  SDL_SetWindowMinimumSize(desktop->window_, 320, 180);
#ifdef __EMSCRIPTEN__
  // The browser's animation frames pace the page at the display's own rate, whatever it is,
  // and the fixed step keeps the game's speed: nothing to check. Switching vsync off here would
  // move the main loop from animation frames onto a timer.
  if (renderer != Renderer::kSoftware) {
    desktop->renderer_ = SDL_CreateRenderer(desktop->window_, -1, SDL_RENDERER_ACCELERATED);
    choice = desktop->renderer_ ? "Renderer: WebGL"
                                : Concat("Renderer: software, as no WebGL context could be made: ", SDL_GetError());
  } else {
    choice = "Renderer: software, as asked";
  }
  if (!desktop->renderer_) {
    // Without WebGL SDL draws into a 2D canvas the size of the window in CSS pixels, while a
    // high-density window's canvas has a pixel per device pixel: the picture would fill only
    // its top-left corner. A window of CSS pixels instead, stretched by the page.
    SDL_DestroyWindow(desktop->window_);
    desktop->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height, flags & ~SDL_WINDOW_ALLOW_HIGHDPI);
    if (!desktop->window_) {
      if (error) *error = NoWindow(Concat("cannot open the game window: ", SDL_GetError()));
      return nullptr;
    }
  }
#else
  if (renderer != Renderer::kSoftware) {
    // Vsync paces the game only on a display that refreshes at the game's 60 Hz; on any
    // other the cap's frames would fall between refreshes unevenly.
    SDL_DisplayMode mode{};
    int hz = SDL_GetWindowDisplayMode(desktop->window_, &mode) == 0 ? mode.refresh_rate : 0;
    desktop->vsync_ = hz == 0 || (hz >= 59 && hz <= 61);
    desktop->check_ = VsyncCheck(hz > 0 ? 1.0 / hz : 1.0 / 60.0);
    uint32_t rendererFlags = SDL_RENDERER_ACCELERATED | (desktop->vsync_ ? SDL_RENDERER_PRESENTVSYNC : 0);
    desktop->renderer_ = SDL_CreateRenderer(desktop->window_, -1, rendererFlags);
    if (!desktop->renderer_) {
      desktop->vsync_ = false;
      choice = Concat("Renderer: software, as no accelerated one could be made: ", SDL_GetError());
    } else if (choice.empty()) {
      choice = options.renderer == Renderer::kGl ? "Renderer: GL, as --renderer gl asks" : "Renderer: accelerated";
    }
  } else if (choice.empty()) {
    choice = "Renderer: software, as asked";
  }
#endif
  if (!desktop->renderer_) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    desktop->renderer_ = SDL_CreateRenderer(desktop->window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!desktop->renderer_) {
    if (error) *error = NoWindow(Concat("cannot draw in the game window: ", SDL_GetError()));
    return nullptr;
  }
  Log::Info(choice);
  desktop->painter_ = std::make_unique<Painter>(desktop->renderer_, assetRoot, UserCacheDirectory());
  desktop->input_ = std::make_unique<Input>();
  return desktop;
}

Desktop::~Desktop() {
  input_.reset();
  painter_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Desktop::PumpEvents(World& world, const UiLayout& layout) {
  lh::Input& game = world.GetInput();
  Input& in = *input_;
  int ow = 1, oh = 1, ww = 1, wh = 1;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  SDL_GetWindowSize(window_, &ww, &wh);
  // Window points to output pixels (they differ on HiDPI screens), then to UI reference pixels.
  auto reference = [&](float x, float y) { return painter_->ToReference({x * ow / ww, y * oh / wh}); };
  auto route = [&](PointerEvent::Phase phase, PointerEvent::Device device, int64_t id, glm::vec2 at, uint32_t ms) {
    in.router.Handle({phase, device, id, at, ms}, layout, game);
  };
  auto mouseButton = [](uint8_t button) -> int64_t {
    if (button == SDL_BUTTON_LEFT) return PointerRouter::kPrimary;
    if (button == SDL_BUTTON_RIGHT) return PointerRouter::kSecondary;
    return -1;
  };

  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (watching_ && (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEMOTION ||
                      e.type == SDL_FINGERDOWN || e.type == SDL_FINGERMOTION || e.type == SDL_FINGERUP ||
                      e.type == SDL_CONTROLLERBUTTONDOWN))
      continue;
    switch (e.type) {
      case SDL_QUIT:
        closeRequested_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          focused_ = false;
          in.router.CancelGestures();  // its release may never come, or come elsewhere
          // A press on a paused game would play on; the game decides whether it pauses.
          if (!world.Paused() && !watching_) {
            if (const std::optional<KeyAction>& lost = InputBindings::Current().focusLost) lost->Apply(game);
          }
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          focused_ = true;
        }
        break;
      case SDL_KEYDOWN: {
        if (e.key.repeat) break;
        SDL_Keycode key = e.key.keysym.sym;
        if (key == SDLK_F11) {
          bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
          SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
          break;
        }
        if (watching_) {
          if (key == SDLK_ESCAPE) closeRequested_ = true;
          break;
        }
        ApplyKey(SDL_GetKeyName(key), game);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int64_t button = mouseButton(e.button.button);
        if (e.button.which == SDL_TOUCH_MOUSEID || button < 0) break;
        auto phase = e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Phase::Down : PointerEvent::Phase::Up;
        route(phase, PointerEvent::Device::Mouse, button, reference(float(e.button.x), float(e.button.y)),
              e.button.timestamp);
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        route(PointerEvent::Phase::Move, PointerEvent::Device::Mouse, 0,
              reference(float(e.motion.x), float(e.motion.y)), e.motion.timestamp);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        auto phase = e.type == SDL_FINGERDOWN   ? PointerEvent::Phase::Down
                     : e.type == SDL_FINGERUP   ? PointerEvent::Phase::Up
                                                : PointerEvent::Phase::Move;
        // Finger positions are fractions of the window.
        route(phase, PointerEvent::Device::Touch, e.tfinger.fingerId, reference(e.tfinger.x * ww, e.tfinger.y * wh),
              e.tfinger.timestamp);
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) in.controllers.push_back(c);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        std::erase_if(in.controllers, [&](SDL_GameController* c) {
          if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != e.cdevice.which) return false;
          SDL_GameControllerClose(c);
          return true;
        });
        break;
      case SDL_CONTROLLERBUTTONDOWN:
        if (const char* name = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(e.cbutton.button)))
          ApplyControllerButton(name, game);
        break;
      default:
        break;
    }
  }

  // The vertical axis: keys first, else the left stick (up is negative on a stick).
  const uint8_t* keys = SDL_GetKeyboardState(nullptr);
  float axis = float((keys[SDL_SCANCODE_UP] || keys[SDL_SCANCODE_W]) - (keys[SDL_SCANCODE_DOWN] || keys[SDL_SCANCODE_S]));
  if (axis == 0.0f) {
    for (SDL_GameController* c : in.controllers) {
      float stick = -SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY) / 32767.0f;
      if (std::abs(stick) > kStickDeadZone) axis = stick;
    }
  }
  if (!watching_) game.SetAxis("Vertical", axis);
  painter_->SetPointerState(in.router.Hovered(), in.router.Pressed());
}

void Desktop::Draw(World& world, const UiLayout& layout) { painter_->Draw(world, layout); }

void Desktop::Present() {
  if (!vsync_ || check_.Result() != VsyncCheck::Verdict::Unknown) {
    SDL_RenderPresent(renderer_);
    return;
  }
  double called = Seconds();
  SDL_RenderPresent(renderer_);
  check_.Presented(called, Seconds());
  switch (check_.Result()) {
    case VsyncCheck::Verdict::Unknown:
      break;
    case VsyncCheck::Verdict::Holds:
      Log::Info("Vsync holds: presents wait for the display");
      break;
    case VsyncCheck::Verdict::DoesNotHold:
      // Off, so a present never adds a wait of its own to the cap's sleep (a compositor
      // that throttles now and then would otherwise make frames late).
      vsync_ = false;
      SDL_RenderSetVSync(renderer_, 0);
      Log::Info("Vsync does not hold here (presents do not wait for the display): the frame cap alone paces the game");
      break;
  }
}

bool Desktop::SaveScreenshot(const std::string& path, std::string* error) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    if (error) *error = SDL_GetError();
    return false;
  }
  bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) == 0;
  if (!ok && error) *error = Concat("cannot read the frame: ", SDL_GetError());
  ok = ok && SavePng(surface, path, error);
  SDL_FreeSurface(surface);
  return ok;
}

std::string UserDataDirectory(std::string* error) {
  char* pref = SDL_GetPrefPath("", "lanehop");
  if (!pref) {
    if (error) *error = SDL_GetError();
    return {};
  }
  std::string dir = pref;
  SDL_free(pref);
  return dir;
}

namespace {

double ClockSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The process's start on the clock of Seconds(), from /proc/self/stat: its 22nd field is
// the start in system ticks since boot (the boot clock, which also counts suspended time).
double ProcessStart() {
  std::ifstream file("/proc/self/stat");
  std::string line;
  if (!std::getline(file, line)) return -1.0;
  size_t paren = line.rfind(')');  // the program's name may hold spaces and parentheses
  if (paren == std::string::npos) return -1.0;
  std::istringstream fields(line.substr(paren + 1));
  std::string field;
  unsigned long long ticks = 0;
  for (int i = 3; i <= 22; ++i)
    if (!(fields >> field)) return -1.0;
  try {
    ticks = std::stoull(field);
  } catch (...) {
    return -1.0;
  }
  long hz = sysconf(_SC_CLK_TCK);
  if (hz <= 0) return -1.0;
  double sinceBoot = (static_cast<double>(ticks) + 0.5) / static_cast<double>(hz);  // the middle of its tick
  double started = Seconds() - (ClockSeconds(CLOCK_BOOTTIME) - sinceBoot);
  return started <= Seconds() ? started : -1.0;
}

}  // namespace

double Seconds() { return ClockSeconds(CLOCK_MONOTONIC); }

void SleepUntil(double deadline) {
  if (!(deadline > Seconds())) return;  // also NaN: never wait on a broken deadline
#ifdef __EMSCRIPTEN__
  std::this_thread::sleep_for(std::chrono::duration<double>(deadline - Seconds()));
#else
  // One sleep to the absolute deadline: the kernel wakes the thread at it (within its timer
  // slack, tens of microseconds), and a sleep cut short by a signal goes back to the same
  // deadline rather than sleeping its whole length again.
  timespec at{};
  at.tv_sec = static_cast<time_t>(deadline);
  at.tv_nsec = static_cast<long>((deadline - static_cast<double>(at.tv_sec)) * 1e9);
  if (at.tv_nsec >= 1000000000L) {
    ++at.tv_sec;
    at.tv_nsec -= 1000000000L;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
#endif
}

double LaunchSeconds() {
  static const double launched = [] {
    double start = ProcessStart();
    return start >= 0.0 ? start : Seconds();
  }();
  return launched;
}

bool SaveOffscreenScreenshot(World& world, const std::string& assetRoot, int width, int height,
                             const std::string& path, std::string* error) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    if (error) *error = SDL_GetError();
    return false;
  }
  bool ok = false;
  if (SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface)) {
    {
      Painter painter(renderer, assetRoot);
      UiLayout layout;
      layout.Build(world);
      painter.Draw(world, layout);
      SDL_RenderPresent(renderer);
    }
    SDL_DestroyRenderer(renderer);
    ok = SavePng(surface, path, error);
  } else if (error) {
    *error = SDL_GetError();
  }
  SDL_FreeSurface(surface);
  return ok;
}

}  // namespace lh::sdl
