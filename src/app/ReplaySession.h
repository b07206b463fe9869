// A run's replay, apart from the frame that drives the run: the replay it plays back
// (--replay), or the one it records (--record, and always in a window, where the end screen of
// each run keeps the replay of the session so far in the data directory's replays/). A run
// recording a replay it plays back records this game's recording of it.
//
// The frame driver calls it at fixed points: while it sets up (Open, FindLevel,
// ReadStartingSave, Begin), around each step (BeginStep, WorldStepped, EndStep) and once at
// the run's end (Finish).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/ExitStatus.h"
#include "app/Options.h"
#include "app/Replay.h"

namespace lh {
class World;
}

namespace lh::app {

class ScriptedInput;

class ReplaySession {
 public:
  ReplaySession();
  ~ReplaySession();
  ReplaySession(const ReplaySession&) = delete;
  ReplaySession& operator=(const ReplaySession&) = delete;

  // --- Playing one back ---
  // Reads the replay `options.replay` names, its events into `script`, and runs by it: its
  // seed, step and length go into `options` (options that would change them are refused), and
  // it gets a data directory of its own (`options.dataDir`, which may hold no save, or a
  // temporary one removed with the session) seeded with the save it recorded, into `dataDir`.
  Ending Open(Options& options, ScriptedInput& script, std::string& dataDir);
  bool Playing() const { return playing_; }
  // The path of the replay's level, which must lie under the assets directory `assets`, into
  // `path`. What the replay cannot vouch for is said once, before it plays.
  Ending FindLevel(const std::string& assets, std::string& path);
  // The step a window runs by: a replay's own.
  float DesktopStep() const;

  // --- Recording ---
  // What a recording starts from: the save this run reads as it begins in `dataDir` (a
  // replay's is the one it recorded).
  void ReadStartingSave(const std::string& dataDir);
  // The rest of what the run starts from, and, when the run is recorded, hearing `world`'s
  // input from now on. `levelPath` is the level the run loads from the assets directory
  // `assets`; the shelf is in `dataDir`.
  void Begin(World& world, const Options& options, uint64_t seed, const std::string& levelPath,
             const std::string& assets, const std::string& dataDir);
  // Input heard from now on belongs to step `step`.
  void BeginStep(int64_t step);
  // Step `step` has run: what comes in before the next step (the window's events) is that
  // step's.
  void WorldStepped(int64_t step);
  // After a step and the level switch it may have made (`switched`: `world` is new): the new
  // world is heard, and the replay of a run whose end screen has shown is put on the shelf.
  void EndStep(int64_t step, World& world, bool switched);
  // The run ended after `steps` steps: the replay due on the shelf is kept, the one --record
  // names written. False when that one could not be written (said on the terminal).
  bool Finish(int64_t steps);

 private:
  void WatchForTheEndScreen(int64_t step, World& world);
  // Keeps the replay of the session so far on the shelf.
  void Shelve(int64_t steps);
  bool WriteRecord(int64_t steps);

  // A replay's temporary data directory, removed with the session: declared first, so it
  // goes after everything that writes into it.
  struct TempDir {
    std::string path;
    ~TempDir();
  } tempDir_;
  std::string replay_;  // the file played back, as the command line names it
  bool playing_ = false;
  ReplayStart start_;  // of the replay played, or of the run recorded
  std::unique_ptr<ReplayRecorder> recorder_;
  std::string record_;     // --record
  std::string dataDir_;    // whose replays/ is the shelf
  bool shelving_ = false;  // the desktop keeps replays of its runs
  int64_t shelveAt_ = -1;  // the step after which the run's replay is kept
  bool inEndScreen_ = false;
};

}  // namespace lh::app
