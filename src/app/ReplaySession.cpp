/*
 * Turns a replay file into a run's options, script and data directory, and turns a run's input
 * back into replay files. Both directions share start_: Open fills it from the file, and Begin
 * then overwrites its seed, step length, level and game version but leaves the save, so a replay
 * recorded again carries the save it was played from. Open has to come before ReadStartingSave and
 * Begin, since both go by playing_. Begin decides whether a recorder exists, and without one the
 * step calls and Finish write nothing.
 */
#include "app/ReplaySession.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/FixedStep.h"
#include "app/Problems.h"
#include "app/ScriptedInput.h"
#include "gameflow/GameManager.h"
#include "persistence/SaveSystem.h"
#include "platform/LevelLoader.h"
#include "platform/Log.h"
#include "platform/Storage.h"
#include "platform/World.h"

namespace lh::app {
namespace {

// How long after a run ends its replay is kept: the death's slow motion and the end screen's
// fade in are in it, a quick press of play again is not lost.
constexpr int64_t kShelveDelaySteps = 60;

// The save file in a data directory.
std::string SaveFile(const std::string& dataDir) { return SaveSystem::SavePathIn(dataDir); }

// The level's name in a replay header: relative to the assets directory when it is in it.
std::string LevelName(const std::string& path, const std::string& assets) {
  // Both paths are resolved before they are compared, so links and ".." don't hide that a level is
  // inside. With assets in /opt/game/assets, /opt/game/assets/levels/two.json gives
  // "levels/two.json"; /home/two.json would start with "..", so its full path is returned, and
  // Begin warns on the leading slash.
  std::error_code ec;
  std::filesystem::path level = std::filesystem::weakly_canonical(path, ec);
  if (ec) level = std::filesystem::absolute(path, ec);
  std::filesystem::path root = std::filesystem::weakly_canonical(assets, ec);
  std::filesystem::path relative = level.lexically_relative(root);
  if (!ec && !relative.empty() && *relative.begin() != "..") return relative.generic_string();
  return level.string();
}

}  // namespace

ReplaySession::ReplaySession() = default;

ReplaySession::~ReplaySession() = default;

ReplaySession::TempDir::~TempDir() {
  // The path is set only when Open made the directory itself, so a directory given with --data-dir
  // is never deleted here.
  if (path.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

Ending ReplaySession::Open(Options& options, ScriptedInput& script, std::string& dataDir) {
  // Checked before anything is read, and before this function fills in options.seed itself.
  for (auto [given, option] :
       {std::pair{!options.inputFile.empty(), "--input"}, std::pair{options.autoplay, "--autoplay"},
        std::pair{options.seed.has_value(), "--seed"}, std::pair{!options.level.empty(), "--level"}}) {
    if (given) {
      Stop(Concat("--replay plays the replay's own input, seed and level: leave out ", option));
      return Ending::kBadOption;
    }
  }
  // Read, then parsed, as a script is.
  std::string text, error;
  if (!ReadInputFile(options.replay, "replay", ScriptedInput::kMaxBytes, text, error)) {
    Stop(error);
    return Ending::kBadPath;
  }
  if (!ParseReplay(text, options.replay, start_, script, error)) {
    Stop(error);
    return Ending::kBrokenContent;
  }
  replay_ = options.replay;
  playing_ = true;
  options.seed = start_.seed;
  options.dt = start_.dt;
  // A length given on the command line wins over the recorded one.
  if (!options.frames && !options.seconds) options.frames = start_.steps;

  // Its own data directory, seeded with the save the run began from: a replay never writes
  // over a save that is not its own.
  if (!options.dataDir.empty()) {
    if (std::string problem = DataDirectoryProblem(options.dataDir); !problem.empty()) {
      Stop(Concat("--data-dir ", options.dataDir, ": ", problem));
      return Ending::kBadPath;
    }
    if (Storage::Exists(SaveFile(options.dataDir))) {
      Stop(Concat("--data-dir ", options.dataDir,
                  " holds a save already: a replay starts from the save it recorded; give a new directory"));
      return Ending::kBadOption;
    }
    dataDir = options.dataDir;
  } else {
    std::error_code ec;
    // mkdtemp overwrites the six X's in place, so the pattern has to be a string of its own that
    // can be written to.
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "lanehop-replay-XXXXXX").string();
    if (ec || !::mkdtemp(pattern.data())) {
      Stop(Concat("No temporary directory for the replay: ", ec ? ec.message() : std::strerror(errno),
                  " (give one with --data-dir)"));
      return Ending::kNotWritten;
    }
    // Stored only once the directory exists; if writing the save below fails, the session still
    // removes it.
    dataDir = tempDir_.path = pattern;
  }
  // A run recorded without a save leaves the directory without one, so the playback starts without
  // a save too.
  if (start_.save) {
    if (IoResult written = Storage::ReplaceAtomically(SaveFile(dataDir), *start_.save); !written) {
      Stop(Concat("Cannot set up the replay's save: ", written.error));
      return Ending::kNotWritten;
    }
  }
  return Ending::kDone;
}

Ending ReplaySession::FindLevel(const std::string& assets, std::string& path) {
  std::string error;
  path = ReplayLevelPath(assets, start_.level, error);
  if (path.empty()) {
    Stop(Concat(replay_, ": ", error));
    return Ending::kBadPath;  // a level it may not play, or none
  }
  // It will play: what it cannot vouch for is said once, before it does.
  if (std::string warning = ReplayWarning(start_, replay_); !warning.empty()) Warn(warning);
  return Ending::kDone;
}

float ReplaySession::DesktopStep() const { return playing_ ? start_.dt : FixedStep::kStepSeconds; }

void ReplaySession::ReadStartingSave(const std::string& dataDir) {
  if (playing_) return;
  ReadResult save = Storage::ReadFile(SaveFile(dataDir), ReplayStart::kMaxSaveBytes);
  // A missing file is no error: start_.save stays empty, which the replay records as a run begun
  // without a save.
  if (save)
    start_.save = std::move(save.bytes);
  else if (save.status != ReadStatus::Missing)
    Log::Error(Concat("A replay of this run will start without its save: ", save.error));
}

void ReplaySession::Begin(World& world, const Options& options, uint64_t seed, const std::string& levelPath,
                          const std::string& assets, const std::string& dataDir) {
  start_.seed = seed;
  start_.dt = options.headless ? options.dt : FixedStep::kStepSeconds;
  start_.level = LevelName(levelPath, assets);
  start_.game = GameVersion();  // a replay recorded again is this game's recording
  record_ = options.record;
  dataDir_ = dataDir;
  shelving_ = !options.headless && !playing_;
  // Past this line a recorder always exists, so shelving_ being true means that Shelve may use
  // recorder_ unchecked.
  if (record_.empty() && !shelving_) return;
  recorder_ = std::make_unique<ReplayRecorder>();
  recorder_->Attach(world);
  if (start_.level.empty() || start_.level.front() == '/')
    Warn(Concat("The level ", start_.level, " is not under the assets directory ", assets,
                ": the replay of this run will not play back"));
}

void ReplaySession::BeginStep(int64_t step) {
  if (recorder_) recorder_->SetStep(step);
}

void ReplaySession::WorldStepped(int64_t step) {
  if (recorder_) recorder_->SetStep(step + 1);
}

void ReplaySession::EndStep(int64_t step, World& world, bool switched) {
  // The recorder keeps its lines across the switch, so one replay covers all the levels of the
  // session.
  if (switched && recorder_) recorder_->Attach(world);
  if (shelving_) WatchForTheEndScreen(step, world);
}

// Acts on the change into the end stage, not on the stage itself, so each end screen is shelved
// once. Reached at step 500, it sets shelveAt_ to 560 and the replay is kept then; if the player
// leaves it at step 530, the replay is kept at once with 530 steps. A world without a GameManager
// counts as not ended.
void ReplaySession::WatchForTheEndScreen(int64_t step, World& world) {
  GameManager* gm = world.FindFirst<GameManager>();
  bool ended = gm && gm->GameStage() == GameStages::STAGE_END;
  if (ended && !inEndScreen_) shelveAt_ = step + kShelveDelaySteps;
  inEndScreen_ = ended;
  if (shelveAt_ >= 0 && (step >= shelveAt_ || !ended)) Shelve(step);
}

void ReplaySession::Shelve(int64_t steps) {
  // Cleared before writing, so a failed write is not tried again at every step, and Finish does
  // not keep the same replay twice.
  shelveAt_ = -1;
  ReplayStart start = start_;
  start.steps = steps;
  std::string error;
  if (auto path = ReplayShelf(dataDir_).Put(recorder_->Text(start), std::time(nullptr), error))
    Log::Info(Concat("The replay of the run is kept in ", *path));
  else
    Log::Error(Concat("The replay of the run is not kept: ", error));
}

bool ReplaySession::Finish(int64_t steps) {
  // Covers a run that stops while the delay is still counting. A failure here is only logged; the
  // result depends on the --record file alone.
  if (recorder_ && shelveAt_ >= 0) Shelve(steps);
  return !recorder_ || record_.empty() || WriteRecord(steps);
}

bool ReplaySession::WriteRecord(int64_t steps) {
  ReplayStart start = start_;
  start.steps = steps;
  std::string text = recorder_->Text(start);
  // A problem with the path becomes a failed IoResult, so both kinds of failure are reported by
  // the same message below.
  std::string problem = OutputProblem(record_);
  IoResult written = problem.empty() ? Storage::ReplaceAtomically(
                                           record_, {reinterpret_cast<const uint8_t*>(text.data()), text.size()})
                                     : IoResult::Fail(Concat(record_, ": ", problem));
  if (!written) Stop(Concat("Cannot write the replay: ", written.error));
  return static_cast<bool>(written);
}

}  // namespace lh::app
