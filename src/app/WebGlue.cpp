#include "app/WebGlue.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "app/Game.h"
#include "app/SaveImport.h"
#include "app/StateReport.h"
#include "gameflow/GameManager.h"
#include "platform/Storage.h"
#include "platform/World.h"
#include "platform/sdl/Desktop.h"
#include "platform/web/WebHost.h"

namespace lh::app {
namespace {

// The browser's data directory: IndexedDB behind it, the same player.fun inside.
constexpr const char* kWebDataDir = "/data";

Options webOptions;
std::unique_ptr<Game> game;
int exitCode = -1;        // -1 while the game runs
bool persistent = false;  // the data directory is kept in IndexedDB

void StartGame(const std::string& storageProblem) {
  if (!storageProblem.empty()) {
    std::fprintf(stderr, "lanehop: %s: progress is kept only until the page closes\n", storageProblem.c_str());
  } else {
    persistent = true;
    Storage::SetChangeHook([](const std::string& path) {
      if (path.starts_with(std::string(kWebDataDir) + "/")) web::SyncPersistentDirectory();
    });
  }
  int code = 0;
  game = Game::Start(webOptions, code);
  if (!game) {
    exitCode = code;
    web::RunOver(code);
    return;
  }
  // A hidden page may never come back: a browser closes hidden tabs without asking, and the end
  // of a run (a new best, the cash earned) is otherwise saved only when the next screen opens.
  web::OnPageHidden([](World& world) {
    if (GameManager* manager = world.FindFirst<GameManager>()) manager->SavePlayer();
  });
  // Frames at the browser's display rate; the game steps its own fixed time.
  web::RunFrames([] { return game->Frame(sdl::Seconds()); },
                 [] {
                   exitCode = game->Finish();
                   if (persistent) web::SyncPersistentDirectory();  // whatever the run's end wrote
                   web::RunOver(exitCode);
                 });
}

}  // namespace

int RunInBrowser(Options options) {
  if (options.dataDir.empty()) options.dataDir = kWebDataDir;
  if (options.assets.empty()) options.assets = "/assets";
  // The canvas follows the page as it turns or resizes.
  web::WindowSize(options.width, options.height);
  webOptions = options;
  if (options.dataDir != kWebDataDir) {
    StartGame("");
  } else {
    web::MountPersistentDirectory(kWebDataDir, StartGame);
  }
  return 0;
}

}  // namespace lh::app

extern "C" {

// Checks a save file from the page and puts it in place; a message for the player either way.
// On success the page reloads, so the game reads the new save from the start: the frames stop
// here, so nothing saves over it meanwhile.
EMSCRIPTEN_KEEPALIVE const char* lh_web_import_save(const uint8_t* bytes, int size) {
  static std::string message;
  lh::World* world = lh::World::Current();
  if (!world || size < 0) {
    message = "The game is not running: nothing imported";
    return message.c_str();
  }
  lh::app::ImportResult result = lh::app::ImportSave(world->GetStorage(), {bytes, static_cast<size_t>(size)});
  if (result.imported) lh::web::PauseFrames();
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

// The run's exit code once it is over, -1 while it runs.
EMSCRIPTEN_KEEPALIVE int lh_web_exit_code() { return lh::app::exitCode; }

// Fixed steps run so far: the page's tests measure the game's pace with them.
EMSCRIPTEN_KEEPALIVE double lh_web_steps() { return lh::app::game ? static_cast<double>(lh::app::game->Steps()) : 0.0; }

}  // extern "C"
