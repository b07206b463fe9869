// lanehop: play in a window, or run headless for tests, bots and benchmarks. In the browser
// (the web build), the page's animation frames drive the same game one frame at a time.
#include <cstdio>
#include <cstring>

#include "app/App.h"
#include "app/ExitStatus.h"
#include "app/Options.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <memory>
#include <string>
#include <utility>

#include "app/Game.h"
#include "app/SaveImport.h"
#include "app/StateReport.h"
#include "gameflow/GameManager.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Storage.h"
#include "platform/World.h"
#include "platform/sdl/Desktop.h"
#include "platform/web/WebHost.h"

namespace {

// The browser's data directory: IndexedDB behind it, the same player.fun inside.
constexpr const char* kWebDataDir = "/data";

lh::app::Options webOptions;
std::unique_ptr<lh::app::Game> game;
int exitCode = -1;        // -1 while the game runs
bool persistent = false;  // the data directory is kept in IndexedDB

// clang-format off
EM_JS(void, lh_js_run_over, (int code), {
  if (Module.onRunOver) Module.onRunOver(code);
});
// clang-format on

void WebFrame() {
  static bool first = true;
  bool more = game->Frame(lh::sdl::Seconds());
  if (std::exchange(first, false)) lh::web::FirstFrameShown();
  if (more) return;
  emscripten_cancel_main_loop();
  exitCode = game->Finish();
  if (persistent) lh::web::SyncPersistentDirectory();  // whatever the run's end wrote
  lh_js_run_over(exitCode);
}

void StartGame(const std::string& storageProblem) {
  if (!storageProblem.empty()) {
    std::fprintf(stderr, "lanehop: %s: progress is kept only until the page closes\n", storageProblem.c_str());
  } else {
    persistent = true;
    lh::Storage::SetChangeHook([](const std::string& path) {
      if (path.starts_with(std::string(kWebDataDir) + "/")) lh::web::SyncPersistentDirectory();
    });
  }
  int code = 0;
  game = lh::app::Game::Start(webOptions, code);
  if (!game) {
    exitCode = code;
    lh_js_run_over(code);
    return;
  }
  // Frames at the browser's display rate; the game steps its own fixed time.
  emscripten_set_main_loop(WebFrame, 0, 0);
}

}  // namespace

extern "C" {

// The page hid (another tab, the phone locked, the tab closing): the game pauses as on a lost
// window focus, and the progress is saved as closing the desktop's window saves it. A page
// may never come back: a browser closes hidden tabs without asking, and the end of a run
// (a new best, the cash earned) is otherwise saved only when the next screen opens.
EMSCRIPTEN_KEEPALIVE void lh_web_pause() {
  lh::World* world = lh::World::Current();
  if (!world) return;
  if (!world->Paused()) world->GetInput().PressButton("Pause");
  if (GameManager* manager = world->FindFirst<GameManager>()) manager->SavePlayer();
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

// Checks a save file from the page and puts it in place; a message for the player either way.
// On success the page reloads, so the game reads the new save from the start: the main loop
// stops here, so nothing saves over it meanwhile.
EMSCRIPTEN_KEEPALIVE const char* lh_web_import_save(const uint8_t* bytes, int size) {
  static std::string message;
  lh::World* world = lh::World::Current();
  if (!world || size < 0) {
    message = "The game is not running: nothing imported";
    return message.c_str();
  }
  lh::app::ImportResult result =
      lh::app::ImportSave(world->GetStorage(), {bytes, static_cast<size_t>(size)});
  if (result.imported) emscripten_pause_main_loop();
  message = (result.imported ? "ok " : "no ") + result.message;
  return message.c_str();
}

// The state report of the game as it is now (its "frames" and "errors" left empty: the run's
// own report, written when it ends, has them), for the page's tests of touch and pausing.
EMSCRIPTEN_KEEPALIVE const char* lh_web_live_state() {
  static std::string text;
  lh::World* world = lh::World::Current();
  text = world ? lh::app::StateReport(*world, 0, lh::app::ErrorLines{}) : std::string("null");
  return text.c_str();
}

// Whether IndexedDB still has a write on its way (the page waits for it before reloading).
EMSCRIPTEN_KEEPALIVE int lh_web_sync_pending() { return lh::web::SyncPending() ? 1 : 0; }

// The run's exit code once it is over, -1 while it runs.
EMSCRIPTEN_KEEPALIVE int lh_web_exit_code() { return exitCode; }

// Fixed steps run so far, and whether the main loop runs on the browser's animation frames
// (1) or on a timer (0): the page's tests measure the game's pace with them.
EMSCRIPTEN_KEEPALIVE double lh_web_steps() { return game ? static_cast<double>(game->Steps()) : 0.0; }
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
#endif

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(lh::app::Usage(), stdout);
      return lh::app::ExitStatus(lh::app::Ending::kDone);
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs(lh::app::VersionLine(), stdout);
      return lh::app::ExitStatus(lh::app::Ending::kDone);
    }
  }
  lh::app::Options options;
  std::string error;
  if (!lh::app::ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "lanehop: %s\n%s", error.c_str(), lh::app::Usage());
    return lh::app::ExitStatus(lh::app::Ending::kBadOption);
  }
#ifdef __EMSCRIPTEN__
  // The page's own places: the assets preloaded at /assets, the saves in the browser, a window
  // the size of the page (the canvas follows the page as it turns or resizes).
  if (options.dataDir.empty()) options.dataDir = kWebDataDir;
  if (options.assets.empty()) options.assets = "/assets";
  lh::web::WindowSize(options.width, options.height);
  webOptions = options;
  if (options.dataDir != kWebDataDir) {
    StartGame("");
  } else {
    lh::web::MountPersistentDirectory(kWebDataDir, StartGame);
  }
  return 0;  // the runtime stays: the main loop and the page's calls run on
#else
  return lh::app::Run(options);
#endif
}
