// The page's side of the engine: the main loop on the browser's animation frames, and the
// functions the page calls (web/page.js) that need nothing of the game's.
#include <emscripten.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/Input.h"
#include "platform/KeyBindings.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/web/WebHost.h"

namespace {

std::function<bool()> frameOf;
std::function<void()> overOf;
std::function<void(lh::World&)> hiddenOf;

void Frame() {
  static bool first = true;
  bool more = frameOf();
  if (std::exchange(first, false)) lh::web::FirstFrameShown();
  if (more) return;
  emscripten_cancel_main_loop();
  if (overOf) overOf();
}

}  // namespace

namespace lh::web {

void RunFrames(std::function<bool()> frame, std::function<void()> over) {
  frameOf = std::move(frame);
  overOf = std::move(over);
  // 0 frames a second: the browser's display rate.
  emscripten_set_main_loop(Frame, 0, 0);
}

void PauseFrames() { emscripten_pause_main_loop(); }

void OnPageHidden(std::function<void(World&)> hidden) { hiddenOf = std::move(hidden); }

}  // namespace lh::web

extern "C" {

// The page hid (another tab, the phone locked, the tab closing): the game pauses as on a lost
// window focus, and the progress is saved as closing the desktop's window saves it.
EMSCRIPTEN_KEEPALIVE void lh_web_pause() {
  lh::World* world = lh::World::Current();
  if (!world) return;
  // A press on a paused game would play on.
  if (!world->Paused()) {
    if (const std::optional<lh::KeyAction>& lost = lh::InputBindings::Current().focusLost)
      lost->Apply(world->GetInput());
  }
  if (hiddenOf) hiddenOf(*world);
}

// Whether the screen of that name (a child of the root "Canvas") shows: the page offers Export
// and Import while "Settings" does, and its fullscreen button on "MainMenu" only, where it
// covers nothing of the game's.
EMSCRIPTEN_KEEPALIVE int lh_web_screen_shows(const char* name) {
  lh::World* world = lh::World::Current();
  lh::SceneObject* canvas = world ? world->Find("Canvas") : nullptr;
  lh::Transform* screen = canvas && name ? canvas->GetTransform().Find(name) : nullptr;
  return screen && screen->Object().ActiveInHierarchy() ? 1 : 0;
}

// Whether IndexedDB still has a write on its way (the page waits for it before reloading).
EMSCRIPTEN_KEEPALIVE int lh_web_sync_pending() { return lh::web::SyncPending() ? 1 : 0; }

// Whether the main loop runs on the browser's animation frames (1) or on a timer (0): the
// page's tests measure the game's pace with it.
EMSCRIPTEN_KEEPALIVE int lh_web_on_animation_frames() {
  int mode = 0, value = 0;
  emscripten_get_main_loop_timing(&mode, &value);
  return mode == EM_TIMING_RAF ? 1 : 0;
}

// Where the live controls of a screen are on the page (see lh::web::ControlsBox).
EMSCRIPTEN_KEEPALIVE const char* lh_web_controls_box(const char* screen) {
  static std::string text;
  text = lh::web::ControlsBox(screen ? screen : "");
  return text.c_str();
}

}  // extern "C"
