#include "app/Game.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "app/AssetLookup.h"
#include "app/StateReport.h"
#include "demo/DemoBehaviours.h"
#include "gameflow/GameManager.h"
#include "persistence/SaveSystem.h"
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
  if (::access(dir.c_str(), W_OK) != 0) return Concat("its directory cannot be written: ", std::strerror(errno));
  return "";
}

// What is wrong with keeping the run's data in the directory `dir` given on the command line,
// or nothing: made when missing; anything else at the path is refused.
std::string DataDirectoryProblem(const std::string& dir) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? "" : "not a directory";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return ec ? Concat("cannot make it: ", ec.message()) : "";
}

// An error that stops the program, or fails its run: logged, and on the terminal even when
// the log is not.
void Stop(std::string_view line, bool alreadyLogged = false) {
  if (!alreadyLogged) Log::Error(line);
  if (!Log::Echo()) std::fprintf(stderr, "lanehop: %.*s\n", static_cast<int>(line.size()), line.data());
}

// Something the player should know before the run plays, which does not stop it: logged, and
// on the terminal even when the log is not. Not an error of the run, so a replay's report
// stays the one its run gave.
void Warn(std::string_view line) {
  Log::Info(line);
  if (!Log::Echo()) std::fprintf(stderr, "lanehop: %.*s\n", static_cast<int>(line.size()), line.data());
}

// The save file in a data directory.
std::string SaveFile(const std::string& dataDir) { return SaveSystem::SavePathIn(dataDir); }

// How long after a run ends its replay is kept: the death's slow motion and the end screen's
// fade in are in it, a quick press of play again is not lost.
constexpr int64_t kShelveDelaySteps = 60;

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

Game::TempDir::~TempDir() {
  if (path.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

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
  if (!options_.replay.empty())
    if (Ending ending = SetupReplay(); ending != Ending::kDone) return ending;
  if (Ending ending = OpenDataDirectory(); ending != Ending::kDone) return ending;
  if (replaying_) Log::Info(Concat("Playing the replay ", options_.replay, " in ", dataDir_));
  if (Ending ending = CheckNamedPaths(); ending != Ending::kDone) return ending;

  RegisterGameClasses();
  demo::RegisterDemoClasses();
  if (Ending ending = LoadScript(); ending != Ending::kDone) return ending;

  // What a recording starts from: the save this run reads as it begins.
  if (!replaying_) {
    ReadResult save = Storage::ReadFile(SaveFile(dataDir_), ReplayStart::kMaxSaveBytes);
    if (save)
      start_.save = std::move(save.bytes);
    else if (save.status != ReadStatus::Missing)
      Log::Error(Concat("A replay of this run will start without its save: ", save.error));
  }

  uint64_t seed = options_.seed ? *options_.seed
                  : options_.headless
                      ? 1
                      : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  world_->GetRandom().Seed(seed);
  AssetLookup found = FindGameAssets(options_);
  if (!found) {
    Stop(found.error);
    return Ending::kBadPath;
  }
  assets_ = found.root;
  world_->GetAssets().SetRoot(assets_);
  bot_ = std::make_unique<Autoplay>(
      seed ^ 0xB07, BotSettings{options_.randomBot ? BotKind::Random : BotKind::Good, options_.botReaction, options_.botRuns});
  std::string levelPath = LevelPath(options_, assets_);
  if (replaying_)
    if (Ending ending = ReplayLevelInAssets(levelPath); ending != Ending::kDone) return ending;
  start_.seed = seed;
  start_.dt = options_.headless ? options_.dt : FixedStep::kStepSeconds;
  start_.level = ReplayLevel(levelPath);
  start_.game = GameVersion();  // a replay recorded again is this game's recording
  shelving_ = !options_.headless && !replaying_;
  if (!options_.record.empty() || shelving_) {
    recorder_ = std::make_unique<ReplayRecorder>();
    recorder_->Attach(*world_);
    if (start_.level.empty() || start_.level.front() == '/')
      Warn(Concat("The level ", start_.level, " is not under the assets directory ", assets_,
                  ": the replay of this run will not play back"));
  }

  if (Ending ending = LoadLevel(levelPath); ending != Ending::kDone) return ending;
  return options_.headless ? Ending::kDone : OpenWindow();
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

Ending Game::LoadLevel(const std::string& path) {
  LoadResult level = LevelLoader::LoadFile(*world_, path);
  if (level) return Ending::kDone;
  Stop(level.error, /*alreadyLogged=*/true);
  return level.unreadable ? Ending::kBadPath : Ending::kBrokenContent;
}

Ending Game::OpenWindow() {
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
  if (replaying_) windowOptions.title = "Lanehop replay";
  std::string error;
  desktop_ = sdl::Desktop::Open(windowOptions, assets_, &error);
  if (!desktop_) {
    Stop(error);
    Fail(Ending::kNoDisplay);
    return Ending::kNoDisplay;
  }
  desktop_->SetWatching(replaying_);  // a replay's input is the file's, never the player's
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
  if (recorder_) recorder_->SetStep(steps_);
  script_.Apply(steps_, *world_);
  if (options_.autoplay) bot_->Play(*world_);
  world_->Step(dt);  // a paused world only runs its pause screen
  stepped_ += dt;
  // What comes in before the next step (the window's events) is that step's.
  if (recorder_) recorder_->SetStep(steps_ + 1);
  LevelSwitch switched = SwitchLevel(world_, SaveBeforeLeaving, ScreensMissing);
  if (switched == LevelSwitch::kLost) {
    Stop("No level left to run");
    Fail(Ending::kBrokenContent);
    return false;
  }
  if (switched == LevelSwitch::kSwitched) {
    if (audio_) audio_->Preload(world_->GetAssets());
    if (recorder_) recorder_->Attach(*world_);
  }
  if (shelving_) WatchForTheEndScreen();
  return true;
}

void Game::WatchForTheEndScreen() {
  GameManager* gm = world_->FindFirst<GameManager>();
  bool ended = gm && gm->GameStage() == GameStages::STAGE_END;
  if (ended && !inEndScreen_) shelveAt_ = steps_ + kShelveDelaySteps;
  inEndScreen_ = ended;
  if (shelveAt_ >= 0 && (steps_ >= shelveAt_ || !ended)) ShelveReplay();
}

void Game::ShelveReplay() {
  shelveAt_ = -1;
  ReplayStart start = start_;
  start.steps = steps_;
  std::string error;
  if (auto path = ReplayShelf(dataDir_).Put(recorder_->Text(start), std::time(nullptr), error))
    Log::Info(Concat("The replay of the run is kept in ", *path));
  else
    Log::Error(Concat("The replay of the run is not kept: ", error));
}

bool Game::WriteRecord() {
  ReplayStart start = start_;
  start.steps = steps_;
  std::string text = recorder_->Text(start);
  std::string problem = OutputProblem(options_.record);
  IoResult written =
      problem.empty()
          ? Storage::ReplaceAtomically(options_.record, {reinterpret_cast<const uint8_t*>(text.data()), text.size()})
          : IoResult::Fail(Concat(options_.record, ": ", problem));
  if (!written) Stop(Concat("Cannot write the replay: ", written.error));
  return static_cast<bool>(written);
}

std::string Game::ReplayLevel(const std::string& path) const {
  std::error_code ec;
  std::filesystem::path level = std::filesystem::weakly_canonical(path, ec);
  if (ec) level = std::filesystem::absolute(path, ec);
  std::filesystem::path root = std::filesystem::weakly_canonical(assets_, ec);
  std::filesystem::path relative = level.lexically_relative(root);
  if (!ec && !relative.empty() && *relative.begin() != "..") return relative.generic_string();
  return level.string();
}

Ending Game::ReplayLevelInAssets(std::string& path) {
  std::string error;
  path = ReplayLevelPath(assets_, start_.level, error);
  if (path.empty()) {
    Stop(Concat(options_.replay, ": ", error));
    return Ending::kBadPath;  // a level it may not play, or none
  }
  // It will play: what it cannot vouch for is said once, before it does.
  if (std::string warning = ReplayWarning(start_, options_.replay); !warning.empty()) Warn(warning);
  return Ending::kDone;
}

Ending Game::SetupReplay() {
  for (auto [given, option] :
       {std::pair{!options_.inputFile.empty(), "--input"}, std::pair{options_.autoplay, "--autoplay"},
        std::pair{options_.seed.has_value(), "--seed"}, std::pair{!options_.level.empty(), "--level"}}) {
    if (given) {
      Stop(Concat("--replay plays the replay's own input, seed and level: leave out ", option));
      return Ending::kBadOption;
    }
  }
  // Read, then parsed, as a script is (LoadScript).
  std::string text, error;
  if (!ReadInputFile(options_.replay, "replay", ScriptedInput::kMaxBytes, text, error)) {
    Stop(error);
    return Ending::kBadPath;
  }
  if (!ParseReplay(text, options_.replay, start_, script_, error)) {
    Stop(error);
    return Ending::kBrokenContent;
  }
  replaying_ = true;
  options_.seed = start_.seed;
  options_.dt = start_.dt;
  if (!options_.frames && !options_.seconds) options_.frames = start_.steps;

  // Its own data directory, seeded with the save the run began from: a replay never writes
  // over a save that is not its own.
  if (!options_.dataDir.empty()) {
    if (std::string problem = DataDirectoryProblem(options_.dataDir); !problem.empty()) {
      Stop(Concat("--data-dir ", options_.dataDir, ": ", problem));
      return Ending::kBadPath;
    }
    if (Storage::Exists(SaveFile(options_.dataDir))) {
      Stop(Concat("--data-dir ", options_.dataDir,
                  " holds a save already: a replay starts from the save it recorded; give a new directory"));
      return Ending::kBadOption;
    }
    dataDir_ = options_.dataDir;
  } else {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "lanehop-replay-XXXXXX").string();
    if (ec || !::mkdtemp(pattern.data())) {
      Stop(Concat("No temporary directory for the replay: ", ec ? ec.message() : std::strerror(errno),
                  " (give one with --data-dir)"));
      return Ending::kNotWritten;
    }
    dataDir_ = tempDir_.path = pattern;
  }
  if (start_.save) {
    if (IoResult written = Storage::ReplaceAtomically(SaveFile(dataDir_), *start_.save); !written) {
      Stop(Concat("Cannot set up the replay's save: ", written.error));
      return Ending::kNotWritten;
    }
  }
  return Ending::kDone;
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
    if (!Step(replaying_ ? start_.dt : FixedStep::kStepSeconds)) return false;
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
  if (recorder_ && shelveAt_ >= 0) ShelveReplay();
  if (recorder_ && !options_.record.empty() && !WriteRecord()) SetEnding(Ending::kNotWritten);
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
