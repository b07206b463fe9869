#include "app/App.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/Autoplay.h"
#include "app/DemoBehaviours.h"
#include "app/ScriptedInput.h"
#include "app/StateReport.h"
#include "gameflow/GameClasses.h"
#include "gameflow/GameManager.h"
#include "platform/ClassRegistry.h"
#include "platform/LevelLoader.h"
#include "platform/LevelSwitch.h"
#include "platform/Log.h"
#include "platform/Storage.h"
#include "platform/UiLayout.h"
#include "platform/World.h"
#include "platform/sdl/AudioBackend.h"
#include "platform/sdl/Desktop.h"

#ifndef LH_DEFAULT_ASSETS
#define LH_DEFAULT_ASSETS "assets"
#endif

namespace lh::app {
namespace {

constexpr float kMaxDesktopStep = 0.1f;  // a stall must not teleport anything
constexpr double kFrameCap = 1.0 / 60.0;

std::string AssetRoot(const Options& o) {
  if (!o.assets.empty()) return o.assets;
  if (Storage::Exists(LH_DEFAULT_ASSETS)) return LH_DEFAULT_ASSETS;
  return "assets";
}

// The game's level, never a stand-in: a missing level.json is an error, not the demo.
std::string LevelPath(const Options& o, const std::string& assets) {
  return o.level.empty() ? assets + "/level.json" : o.level;
}

std::string DataDirectory(const Options& o, std::string& problem) {
  if (!o.dataDir.empty()) return o.dataDir;
  std::string error;
  std::string dir = sdl::UserDataDirectory(&error);
  if (dir.empty()) {
    problem = Concat("No per-user data directory (", error, "); saving in the current directory");
    return ".";
  }
  return dir;
}

// What is wrong with writing the run's output (report, screenshot) to `path`, or nothing:
// only a regular file is replaced, or a new one made, never a device, FIFO or directory.
std::string OutputProblem(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0)
    return S_ISREG(st.st_mode) ? "" : "not a regular file; give a new path or a regular file to replace";
  if (errno != ENOENT) return std::strerror(errno);
  std::filesystem::path dir = std::filesystem::path(path).parent_path();
  if (dir.empty()) dir = ".";
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "its directory does not exist";
  return "";
}

// Whether a run with these limits is over after `frames` frames that stepped `stepped`
// seconds. Paused frames count: game time stands still in a pause, and a run paused for good
// must still end.
bool LimitReached(const Options& o, int64_t frames, double stepped, const World& world) {
  if (o.frames && frames >= *o.frames) return true;
  if (o.seconds && stepped + 1e-9 >= *o.seconds) return true;
  return world.QuitRequested();
}

// An error that stops the program, or fails its run: logged, and on the terminal even when
// the log is not.
void Stop(std::string_view line, bool alreadyLogged = false) {
  if (!alreadyLogged) Log::Error(line);
  if (!Log::Echo()) std::fprintf(stderr, "lanehop: %.*s\n", static_cast<int>(line.size()), line.data());
}

// The log of this run: lanehop.log in the data directory, the terminal only when asked (or
// when there is no file to write); restored when the run ends.
class RunLog {
 public:
  RunLog(const std::string& dataDir, bool verbose) : previousEcho_(Log::Echo()) {
    std::string error;
    bool file = Log::OpenFile(dataDir + "/lanehop.log", &error);
    Log::SetEcho(verbose || !file);
    if (!file) Log::Error(Concat("No log file (", error, "): the log goes to the terminal"));
    sink_ = Log::AddSink([this](LogLevel level, std::string_view line) {
      if (level == LogLevel::Error) errors_.Add(line);
    });
  }
  ~RunLog() {
    Log::RemoveSink(sink_);
    Log::CloseFile();
    Log::SetEcho(previousEcho_);
  }
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;
  const ErrorLines& Errors() const { return errors_; }

 private:
  ErrorLines errors_;
  int sink_ = 0;
  bool previousEcho_;
};

// Progress is saved before a level is left, so the new level reads it back whole.
void SaveBeforeLeaving(World& world) {
  if (GameManager* gm = world.FindFirst<GameManager>()) gm->SavePlayer();
}

}  // namespace

int Run(const Options& options) {
  const double launched = sdl::LaunchSeconds();  // from the exec: loading the libraries counts too
  std::string dataProblem;
  const std::string dataDir = DataDirectory(options, dataProblem);
  std::error_code ignored;
  std::filesystem::create_directories(dataDir, ignored);  // Storage says so if this failed
  RunLog runLog(dataDir, options.verbose);
  if (!dataProblem.empty()) Log::Error(dataProblem);

  // Files named on the command line: refused before anything runs, with the reason.
  if (!options.assets.empty()) {
    struct stat st {};
    bool found = ::stat(options.assets.c_str(), &st) == 0;
    if (!found || !S_ISDIR(st.st_mode)) {
      Stop(Concat("--assets ", options.assets, ": ", found ? "not a directory" : std::strerror(errno)));
      return 2;
    }
  }
  for (auto [option, path] : {std::pair{"--state-out", &options.stateOut}, std::pair{"--screenshot", &options.screenshot}}) {
    if (path->empty()) continue;
    if (std::string problem = OutputProblem(*path); !problem.empty()) {
      Stop(Concat(option, " ", *path, ": ", problem));
      return 2;
    }
  }

  RegisterGameClasses();
  RegisterDemoClasses();

  ScriptedInput script;
  if (!options.inputFile.empty()) {
    std::string error;
    if (!script.Load(options.inputFile, error)) {
      Stop(error);
      return 2;
    }
  }

  auto world = std::make_unique<World>();
  uint64_t seed = options.seed ? *options.seed
                  : options.headless
                      ? 1
                      : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  world->GetRandom().Seed(seed);
  world->GetStorage().SetDataDirectory(dataDir);
  // A copy that will not save (another one runs) says so on the terminal too, not only in the log.
  if (!world->GetStorage().Writable())
    std::fprintf(stderr, "lanehop: %s\n", world->GetStorage().ReadOnlyReason().c_str());
  std::string assets = AssetRoot(options);
  world->GetAssets().SetRoot(assets);
  Autoplay bot(seed ^ 0xB07);

  if (LoadResult level = LevelLoader::LoadFile(*world, LevelPath(options, assets)); !level) {
    Stop(level.error, /*alreadyLogged=*/true);
    return 1;
  }

  int64_t frames = 0;
  auto reportAndExit = [&](int code) {
    if (options.stateOut.empty()) return code;
    std::string text = StateReport(*world, frames, runLog.Errors());
    std::string problem = OutputProblem(options.stateOut);
    IoResult written = problem.empty()
                           ? Storage::ReplaceAtomically(options.stateOut, {reinterpret_cast<const uint8_t*>(text.data()), text.size()})
                           : IoResult::Fail(Concat(options.stateOut, ": ", problem));
    if (!written) {
      Stop(Concat("Cannot write the state report: ", written.error));
      return 1;
    }
    return code;
  };

  double stepped = 0.0;  // seconds of the frames stepped, paused or not
  if (options.headless) {
    while (!LimitReached(options, frames, stepped, *world)) {
      ++frames;
      script.Apply(frames, *world);
      if (options.autoplay) bot.Play(*world);
      world->Step(options.dt);
      stepped += options.dt;
      if (SwitchLevel(world, SaveBeforeLeaving) == LevelSwitch::kLost) {
        Stop("No level left to run", /*alreadyLogged=*/false);
        return reportAndExit(1);
      }
    }
    int code = 0;
    if (!options.screenshot.empty()) {
      std::string error;
      if (!sdl::SaveOffscreenScreenshot(*world, assets, options.width, options.height, options.screenshot, &error)) {
        Stop(Concat("No screenshot: ", error));
        code = 1;
      }
    }
    return reportAndExit(code);
  }

  sdl::Desktop::Options windowOptions;
  windowOptions.width = options.width;
  windowOptions.height = options.height;
  windowOptions.software = options.software;
  windowOptions.fullscreen = options.fullscreen;
  std::string error;
  std::unique_ptr<sdl::Desktop> desktop = sdl::Desktop::Open(windowOptions, assets, &error);
  if (!desktop) {
    Stop(Concat("Cannot open the game window: ", error, " (try --headless)"));
    return reportAndExit(1);
  }
  sdl::AudioBackend audio;
  audio.Preload(world->GetAssets());

  UiLayout layout;
  layout.Build(*world);
  double last = sdl::Seconds();
  bool first = true;
  int code = 0;
  for (;;) {
    double start = sdl::Seconds();
    desktop->PumpEvents(*world, layout);
    if (desktop->CloseRequested()) {
      // Closing the window is quitting the game: the progress of the run is saved, as the
      // quit button does.
      if (world->FindFirst<GameManager>()) GameManager::GameQuit();
      break;
    }
    float real = static_cast<float>(start - last);
    last = start;
    ++frames;
    script.Apply(frames, *world);
    if (options.autoplay) bot.Play(*world);
    float dt = first ? 1.0f / 60.0f : std::min(real, kMaxDesktopStep);
    world->Step(dt);  // a paused world only runs its pause screen
    stepped += dt;
    first = false;
    LevelSwitch switched = SwitchLevel(world, SaveBeforeLeaving);
    if (switched == LevelSwitch::kLost) {
      Stop("No level left to run");
      code = 1;
      break;
    }
    if (switched == LevelSwitch::kSwitched) audio.Preload(world->GetAssets());
    audio.SetPaused(world->Paused());
    audio.SetMuted(!desktop->Focused());  // no sound from a window in the background
    audio.Sync(*world);                   // the voices of a level left stop here
    layout.Build(*world);
    desktop->Draw(*world, layout);
    bool over = LimitReached(options, frames, stepped, *world);
    if (over && !options.screenshot.empty() && !desktop->SaveScreenshot(options.screenshot, &error)) {
      Stop(Concat("No screenshot: ", error));
      code = 1;
    }
    desktop->Present();
    if (frames == 1)
      Log::Info(Concat("First frame shown ", static_cast<int>((sdl::Seconds() - launched) * 1000.0), " ms after launch"));
    if (over) break;
    // Vsync may not hold (it does nothing under Xvfb): never run faster than the cap.
    sdl::Sleep(kFrameCap - (sdl::Seconds() - start));
  }
  return reportAndExit(code);
}

}  // namespace lh::app
