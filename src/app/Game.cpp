#include "app/Game.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/AssetLookup.h"
#include "app/Problems.h"
#include "app/StateReport.h"
#include "demo/DemoBehaviours.h"
#include "gameflow/GameManager.h"
#include "platform/LevelLoader.h"
#include "platform/LevelSwitch.h"
#include "platform/Log.h"
#include "platform/Storage.h"
#include "platform/World.h"
#include "platform/sdl/AudioBackend.h"
#include "platform/sdl/Desktop.h"
#include "registry/GameClasses.h"
#include "ui/UIManager.h"

namespace lh::app {
namespace {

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

// Progress is saved before a level is left, so the new level reads it back whole.
void SaveBeforeLeaving(World& world) {
  if (GameManager* gm = world.FindFirst<GameManager>()) gm->SavePlayer();
}

// What the game needs of a level it switches to: the screens a run goes through, or a switch
// (to an empty level, say) leaves the player in a world with nothing to press.
std::string ScreensMissing(const std::vector<SceneObject*>& roots) {
  for (const SceneObject* root : roots) {
    const UIManager* ui = root->GetComponentInChildren<UIManager>(/*includeInactive=*/true);
    if (!ui) continue;
    std::string missing;
    for (auto [screen, name] : {std::pair{&ui->mainMenu, "main menu"}, std::pair{&ui->gameHUD, "HUD"},
                                std::pair{&ui->endMenu, "end screen"}})
      if (!*screen) missing += Concat(missing.empty() ? "" : ", ", name);
    return missing.empty() ? "" : Concat("the level's UIManager has no ", missing);
  }
  return "the level has no UIManager with the game's screens";
}

// The lines of the log file a copy of the game writes while another one holds the data
// directory: the first that no running copy holds. So a second copy never touches the first
// one's lanehop.log, and the files stay few and small.
std::vector<std::string> SideLogPaths(const std::string& dataDir) {
  std::vector<std::string> paths;
  for (int n = 2; n <= 9; ++n) paths.push_back(Concat(dataDir, "/lanehop.", n, ".log"));
  return paths;
}

// Set by SIGTERM and SIGINT; the next frame ends the run.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void OnStopSignal(int) { stopSignal = 1; }

}  // namespace

// The log of this run: lanehop.log in the data directory, the terminal only when asked (or
// when there is no file to write); restored when the run ends.
class RunLog {
 public:
  // `holdsDirectory`: this copy holds the data directory's lock, so lanehop.log is its own.
  RunLog(const std::string& dataDir, bool verbose, bool holdsDirectory) : previousEcho_(Log::Echo()) {
    std::string error;
    bool file = holdsDirectory ? Log::OpenFile(dataDir + "/lanehop.log", &error)
                               : !Log::OpenFreeFile(SideLogPaths(dataDir), &error).empty();
    Log::SetEcho(verbose || !file);
    if (!file) Log::Error(Concat("No log file (", error, "): the log goes to the terminal"));
    // The report names the data directory "<data>": where a run kept its files is not what
    // happened in it, and a replay, played elsewhere, reports the same lines.
    std::string prefix = dataDir == "." ? "" : dataDir + "/";
    sink_ = Log::AddSink([this, prefix](LogLevel level, std::string_view line) {
      if (level != LogLevel::Error) return;
      if (prefix.empty() || line.find(prefix) == std::string_view::npos) return errors_.Add(line);
      std::string text(line);
      for (size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 7))
        text.replace(at, prefix.size(), "<data>/");
      errors_.Add(text);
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

Game::QuietUntilLogged::QuietUntilLogged() : previousEcho(Log::Echo()) { Log::SetEcho(false); }

Game::QuietUntilLogged::~QuietUntilLogged() { Log::SetEcho(previousEcho); }

Game::~Game() = default;

std::unique_ptr<Game> Game::Start(const Options& options, int& exitCode) {
  std::unique_ptr<Game> game(new Game(options));
  Ending ending = game->Setup();
  exitCode = ExitStatus(ending);
  if (ending != Ending::kDone && !game->over_) return nullptr;
  return game;
}

void Game::EndOnStopSignals() {
#ifndef __EMSCRIPTEN__
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Once only: a second signal of the kind ends the program at once, as before, should the
  // first never be seen (a run stuck in a call that does not return).
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  // Installed before SDL starts, which then leaves them be (it takes only signals left at
  // their default).
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
#endif
}

Ending Game::Setup() {
  launched_ = sdl::LaunchSeconds();  // from the exec: loading the libraries counts too
  // In this order; the first step that cannot go on ends the start with its reason.
  for (Ending (Game::*step)() :
       {&Game::OpenReplay, &Game::OpenDataDirectory, &Game::CheckNamedPaths, &Game::RegisterClasses, &Game::LoadScript,
        &Game::ReadStartingSave, &Game::SeedRandom, &Game::FindAssets, &Game::MakeBot, &Game::ChooseLevel,
        &Game::BeginReplay, &Game::LoadLevel, &Game::OpenWindow})
    if (Ending ending = (this->*step)(); ending != Ending::kDone) return ending;
  return Ending::kDone;
}

Ending Game::OpenReplay() {
  return options_.replay.empty() ? Ending::kDone : replay_.Open(options_, script_, dataDir_);
}

Ending Game::OpenDataDirectory() {
  std::string dataProblem;
  if (dataDir_.empty()) {
    if (!options_.dataDir.empty()) {
      if (std::string problem = DataDirectoryProblem(options_.dataDir); !problem.empty()) {
        Stop(Concat("--data-dir ", options_.dataDir, ": ", problem));
        return Ending::kBadPath;
      }
    }
    dataDir_ = DataDirectory(options_, dataProblem);
  }
  std::error_code ignored;
  std::filesystem::create_directories(dataDir_, ignored);  // Storage says so if this failed

  // The lock first, its lines held back until the log they belong in is open.
  world_ = std::make_unique<World>();
  std::vector<LogCapture::Line> early;
  {
    LogCapture capture;
    world_->GetStorage().SetDataDirectory(dataDir_);
    early = capture.Lines();
  }
  runLog_ = std::make_unique<RunLog>(dataDir_, options_.verbose, world_->GetStorage().Lock() == DirectoryLock::kHeld);
  for (const LogCapture::Line& line : early) Log::Write(line.level, line.text);
  if (!dataProblem.empty()) Log::Error(dataProblem);
  // A copy that will not save (another one runs) says so on the terminal too, not only in the log.
  if (!world_->GetStorage().Writable() && !Log::Echo())
    std::fprintf(stderr, "lanehop: %s\n", world_->GetStorage().ReadOnlyReason().c_str());
  if (replay_.Playing()) Log::Info(Concat("Playing the replay ", options_.replay, " in ", dataDir_));
  return Ending::kDone;
}

Ending Game::CheckNamedPaths() {
  if (!options_.assets.empty()) {
    struct stat st {};
    bool found = ::stat(options_.assets.c_str(), &st) == 0;
    if (!found || !S_ISDIR(st.st_mode)) {
      Stop(Concat("--assets ", options_.assets, ": ", found ? "not a directory" : std::strerror(errno)));
      return Ending::kBadPath;
    }
  }
  for (auto [option, path] :
       {std::pair{"--state-out", &options_.stateOut}, std::pair{"--screenshot", &options_.screenshot},
        std::pair{"--record", &options_.record}}) {
    if (path->empty()) continue;
    if (std::string problem = OutputProblem(*path); !problem.empty()) {
      Stop(Concat(option, " ", *path, ": ", problem));
      return Ending::kBadPath;
    }
  }
  return Ending::kDone;
}

Ending Game::RegisterClasses() {
  RegisterGameClasses();
  demo::RegisterDemoClasses();
  return Ending::kDone;
}

// The file is read first, then parsed: a file that cannot be had is the command line's
// mistake, one that does not read as a script is the file's.
Ending Game::LoadScript() {
  if (options_.inputFile.empty()) return Ending::kDone;
  std::string text, error;
  if (!ReadInputFile(options_.inputFile, "input file", ScriptedInput::kMaxBytes, text, error)) {
    Stop(error);
    return Ending::kBadPath;
  }
  if (!script_.Parse(text, options_.inputFile, error)) {
    Stop(error);
    return Ending::kBrokenContent;
  }
  return Ending::kDone;
}

Ending Game::ReadStartingSave() {
  replay_.ReadStartingSave(dataDir_);
  return Ending::kDone;
}

Ending Game::SeedRandom() {
  seed_ = options_.seed       ? *options_.seed
          : options_.headless ? 1
                              : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  world_->GetRandom().Seed(seed_);
  return Ending::kDone;
}

Ending Game::FindAssets() {
  AssetLookup found = FindGameAssets(options_);
  if (!found) {
    Stop(found.error);
    return Ending::kBadPath;
  }
  assets_ = found.root;
  world_->GetAssets().SetRoot(assets_);
  return Ending::kDone;
}

Ending Game::MakeBot() {
  bot_ = std::make_unique<Autoplay>(seed_ ^ 0xB07, BotSettings{options_.randomBot ? BotKind::Random : BotKind::Good,
                                                               options_.botReaction, options_.botRuns});
  return Ending::kDone;
}

Ending Game::ChooseLevel() {
  levelPath_ = LevelPath(options_, assets_);
  return replay_.Playing() ? replay_.FindLevel(assets_, levelPath_) : Ending::kDone;
}

Ending Game::BeginReplay() {
  replay_.Begin(*world_, options_, seed_, levelPath_, assets_, dataDir_);
  return Ending::kDone;
}

Ending Game::LoadLevel() {
  LoadResult level = LevelLoader::LoadFile(*world_, levelPath_);
  if (level) return Ending::kDone;
  Stop(level.error, /*alreadyLogged=*/true);
  return level.unreadable ? Ending::kBadPath : Ending::kBrokenContent;
}

Ending Game::OpenWindow() {
  if (options_.headless) return Ending::kDone;
  sdl::Desktop::Options windowOptions;
  windowOptions.width = options_.width;
  windowOptions.height = options_.height;
  switch (options_.renderer) {
    case Options::Renderer::kAuto:
      windowOptions.renderer = sdl::Desktop::Renderer::kAuto;
      break;
    case Options::Renderer::kGl:
      windowOptions.renderer = sdl::Desktop::Renderer::kGl;
      break;
    case Options::Renderer::kSoftware:
      windowOptions.renderer = sdl::Desktop::Renderer::kSoftware;
      break;
  }
  windowOptions.fullscreen = options_.fullscreen;
  if (replay_.Playing()) windowOptions.title = "Lanehop replay";
  std::string error;
  desktop_ = sdl::Desktop::Open(windowOptions, assets_, &error);
  if (!desktop_) {
    Stop(error);
    Fail(Ending::kNoDisplay);
    return Ending::kNoDisplay;
  }
  desktop_->SetWatching(replay_.Playing());  // a replay's input is the file's, never the player's
  audio_ = std::make_unique<sdl::AudioBackend>();
  audio_->Preload(world_->GetAssets());
  layout_.Build(*world_);
  return Ending::kDone;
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
  replay_.BeginStep(steps_);
  script_.Apply(steps_, *world_);
  if (options_.autoplay) bot_->Play(*world_);
  world_->Step(dt);  // a paused world only runs its pause screen
  stepped_ += dt;
  replay_.WorldStepped(steps_);
  LevelSwitch switched = SwitchLevel(world_, SaveBeforeLeaving, ScreensMissing);
  if (switched == LevelSwitch::kLost) {
    Stop("No level left to run");
    Fail(Ending::kBrokenContent);
    return false;
  }
  if (switched == LevelSwitch::kSwitched && audio_) audio_->Preload(world_->GetAssets());
  replay_.EndStep(steps_, *world_, switched == LevelSwitch::kSwitched);
  return true;
}

bool Game::Frame(double now) {
  if (over_) return false;
  if (stopSignal) {
    Log::Info("Told to stop (SIGTERM or SIGINT): ending as a closed window does");
    Close();
    return false;
  }
  return options_.headless ? HeadlessFrame() : DesktopFrame(now);
}

void Game::Close() {
  // Closing the window is quitting the game: the progress of the run is saved, as the quit
  // button does.
  if (world_->FindFirst<GameManager>()) GameManager::GameQuit();
  over_ = true;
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
    Close();
    return false;
  }
  const double stepping = sdl::Seconds();
  int stepped = 0;
  for (int due = fixedStep_.Advance(now); due > 0 && !LimitReached(); --due, ++stepped)
    if (!Step(replay_.DesktopStep())) return false;
  fixedStep_.Stepped(stepped, sdl::Seconds() - stepping);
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
    SetEnding(Ending::kNotWritten);
  }
  desktop_->Present();
  if (frames_ == 1)
    Log::Info(
        Concat("First frame shown ", static_cast<int>((sdl::Seconds() - launched_) * 1000.0), " ms after launch"));
  over_ = over;
  return !over;
}

int Game::Finish() {
  over_ = true;
  if (desktop_)
    Log::Info(Concat("Drew ", frames_, " frames for ", steps_, " steps in ",
                     static_cast<int>((sdl::Seconds() - launched_) * 1000.0), " ms"));
  if (!replay_.Finish(steps_)) SetEnding(Ending::kNotWritten);
  if (options_.headless && world_ && ending_ == Ending::kDone && !options_.screenshot.empty()) {
    std::string error;
    if (!sdl::SaveOffscreenScreenshot(*world_, assets_, options_.width, options_.height, options_.screenshot, &error)) {
      Stop(Concat("No screenshot: ", error));
      SetEnding(Ending::kNotWritten);
    }
  }
  if (options_.stateOut.empty() || !world_) return ExitStatus(ending_);
  std::string text = StateReport(*world_, steps_, runLog_->Errors());
  std::string problem = OutputProblem(options_.stateOut);
  IoResult written =
      problem.empty()
          ? Storage::ReplaceAtomically(options_.stateOut, {reinterpret_cast<const uint8_t*>(text.data()), text.size()})
          : IoResult::Fail(Concat(options_.stateOut, ": ", problem));
  if (!written) {
    Stop(Concat("Cannot write the state report: ", written.error));
    SetEnding(Ending::kNotWritten);
  }
  return ExitStatus(ending_);
}

}  // namespace lh::app
