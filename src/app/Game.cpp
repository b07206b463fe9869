#include "app/Game.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/DemoBehaviours.h"
#include "app/StateReport.h"
#include "gameflow/GameClasses.h"
#include "gameflow/GameManager.h"
#include "platform/LevelLoader.h"
#include "platform/LevelSwitch.h"
#include "platform/Log.h"
#include "platform/Storage.h"
#include "platform/World.h"
#include "platform/sdl/AudioBackend.h"
#include "platform/sdl/Desktop.h"

#ifndef LH_DEFAULT_ASSETS
#define LH_DEFAULT_ASSETS "assets"
#endif

namespace lh::app {
namespace {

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

// An error that stops the program, or fails its run: logged, and on the terminal even when
// the log is not.
void Stop(std::string_view line, bool alreadyLogged = false) {
  if (!alreadyLogged) Log::Error(line);
  if (!Log::Echo()) std::fprintf(stderr, "lanehop: %.*s\n", static_cast<int>(line.size()), line.data());
}

// Progress is saved before a level is left, so the new level reads it back whole.
void SaveBeforeLeaving(World& world) {
  if (GameManager* gm = world.FindFirst<GameManager>()) gm->SavePlayer();
}

}  // namespace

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

Game::Game(const Options& options) : options_(options) {}

Game::~Game() = default;

std::unique_ptr<Game> Game::Start(const Options& options, int& exitCode) {
  std::unique_ptr<Game> game(new Game(options));
  exitCode = game->Setup();
  if (exitCode != 0 && !game->over_) return nullptr;
  return game;
}

int Game::Setup() {
  launched_ = sdl::Seconds();
  std::string dataProblem;
  const std::string dataDir = DataDirectory(options_, dataProblem);
  std::error_code ignored;
  std::filesystem::create_directories(dataDir, ignored);  // Storage says so if this failed
  runLog_ = std::make_unique<RunLog>(dataDir, options_.verbose);
  if (!dataProblem.empty()) Log::Error(dataProblem);

  // Files named on the command line: refused before anything runs, with the reason.
  if (!options_.assets.empty()) {
    struct stat st {};
    bool found = ::stat(options_.assets.c_str(), &st) == 0;
    if (!found || !S_ISDIR(st.st_mode)) {
      Stop(Concat("--assets ", options_.assets, ": ", found ? "not a directory" : std::strerror(errno)));
      return 2;
    }
  }
  for (auto [option, path] :
       {std::pair{"--state-out", &options_.stateOut}, std::pair{"--screenshot", &options_.screenshot}}) {
    if (path->empty()) continue;
    if (std::string problem = OutputProblem(*path); !problem.empty()) {
      Stop(Concat(option, " ", *path, ": ", problem));
      return 2;
    }
  }

  RegisterGameClasses();
  RegisterDemoClasses();

  if (!options_.inputFile.empty()) {
    std::string error;
    if (!script_.Load(options_.inputFile, error)) {
      Stop(error);
      return 2;
    }
  }

  world_ = std::make_unique<World>();
  uint64_t seed = options_.seed ? *options_.seed
                  : options_.headless
                      ? 1
                      : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  world_->GetRandom().Seed(seed);
  world_->GetStorage().SetDataDirectory(dataDir);
  // A copy that will not save (another one runs) says so on the terminal too, not only in the log.
  if (!world_->GetStorage().Writable())
    std::fprintf(stderr, "lanehop: %s\n", world_->GetStorage().ReadOnlyReason().c_str());
  assets_ = AssetRoot(options_);
  world_->GetAssets().SetRoot(assets_);
  bot_ = std::make_unique<Autoplay>(seed ^ 0xB07);

  if (LoadResult level = LevelLoader::LoadFile(*world_, LevelPath(options_, assets_)); !level) {
    Stop(level.error, /*alreadyLogged=*/true);
    return 1;
  }
  if (options_.headless) return 0;

  sdl::Desktop::Options windowOptions;
  windowOptions.width = options_.width;
  windowOptions.height = options_.height;
  windowOptions.software = options_.software;
  windowOptions.fullscreen = options_.fullscreen;
  std::string error;
  desktop_ = sdl::Desktop::Open(windowOptions, assets_, &error);
  if (!desktop_) {
    Stop(Concat("Cannot open the game window: ", error, " (try --headless)"));
    Fail(1);
    return 1;
  }
  audio_ = std::make_unique<sdl::AudioBackend>();
  audio_->Preload(world_->GetAssets());
  layout_.Build(*world_);
  return 0;
}

// Whether the run is over. Paused steps count: game time stands still in a pause, and a run
// paused for good must still end.
bool Game::LimitReached() const {
  if (options_.frames && steps_ >= *options_.frames) return true;
  if (options_.seconds && stepped_ + 1e-9 >= *options_.seconds) return true;
  return world_->QuitRequested();
}

bool Game::Step(float dt) {
  ++steps_;
  script_.Apply(steps_, *world_);
  if (options_.autoplay) bot_->Play(*world_);
  world_->Step(dt);  // a paused world only runs its pause screen
  stepped_ += dt;
  LevelSwitch switched = SwitchLevel(world_, SaveBeforeLeaving);
  if (switched == LevelSwitch::kLost) {
    Stop("No level left to run");
    Fail(1);
    return false;
  }
  if (switched == LevelSwitch::kSwitched && audio_) audio_->Preload(world_->GetAssets());
  return true;
}

bool Game::Frame(double now) {
  if (over_) return false;
  return options_.headless ? HeadlessFrame() : DesktopFrame(now);
}

bool Game::HeadlessFrame() {
  if (LimitReached()) {
    over_ = true;
    return false;
  }
  ++frames_;
  return Step(options_.dt);
}

bool Game::DesktopFrame(double now) {
  desktop_->PumpEvents(*world_, layout_);
  if (desktop_->CloseRequested()) {
    // Closing the window is quitting the game: the progress of the run is saved, as the
    // quit button does.
    if (world_->FindFirst<GameManager>()) GameManager::GameQuit();
    over_ = true;
    return false;
  }
  for (int due = fixedStep_.Advance(now); due > 0 && !LimitReached(); --due)
    if (!Step(static_cast<float>(FixedStep::kStep))) return false;
  ++frames_;
  audio_->SetPaused(world_->Paused());
  audio_->SetMuted(!desktop_->Focused());  // no sound from a window in the background
  audio_->Sync(*world_);                   // the voices of a level left stop here
  layout_.Build(*world_);
  desktop_->Draw(*world_, layout_);
  bool over = LimitReached();
  std::string error;
  if (over && !options_.screenshot.empty() && !desktop_->SaveScreenshot(options_.screenshot, &error)) {
    Stop(Concat("No screenshot: ", error));
    code_ = 1;
  }
  desktop_->Present();
  if (frames_ == 1)
    Log::Info(Concat("First frame shown ", static_cast<int>((sdl::Seconds() - launched_) * 1000.0), " ms after launch"));
  over_ = over;
  return !over;
}

int Game::Finish() {
  over_ = true;
  if (options_.headless && world_ && code_ == 0 && !options_.screenshot.empty()) {
    std::string error;
    if (!sdl::SaveOffscreenScreenshot(*world_, assets_, options_.width, options_.height, options_.screenshot,
                                      &error)) {
      Stop(Concat("No screenshot: ", error));
      code_ = 1;
    }
  }
  if (options_.stateOut.empty() || !world_) return code_;
  std::string text = StateReport(*world_, steps_, runLog_->Errors());
  std::string problem = OutputProblem(options_.stateOut);
  IoResult written =
      problem.empty()
          ? Storage::ReplaceAtomically(options_.stateOut, {reinterpret_cast<const uint8_t*>(text.data()), text.size()})
          : IoResult::Fail(Concat(options_.stateOut, ": ", problem));
  if (!written) {
    Stop(Concat("Cannot write the state report: ", written.error));
    return 1;
  }
  return code_;
}

}  // namespace lh::app
