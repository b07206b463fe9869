// Replays: a run written down as what it starts from and every input event it received, by
// step number, in the --input script format, so that playing the file back (in a window or
// headless) gives the same run. The first line is the header and the last the closing line,
// both comments to a script reader:
//
//   # lanehop replay 2 seed=7 steps=3600 dt=0.0166666675 game=1.0.0 save=<base64 of player.fun, or -> level=level.json
//   10 click Canvas/MainMenu/Play
//   95 release 0
//   311 slide Canvas/Settings/Volume 0.4
//   # lanehop end steps=3600 hash=<16 hex digits>
//
// The save is the one the run started from (upgrades, cash, settings change how a run goes);
// the level is a file under the assets directory, named relative to it, so a replay plays on
// another installation too. `game` is the version of the game that recorded it: another
// version may play another run. The closing line repeats the steps and holds a hash of every
// line before it, so a file cut short (at a line boundary too) or edited is refused instead of
// playing a different run. Files of version 1 (no game version, no closing line) still play.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Input.h"

namespace lh {
class World;
}

namespace lh::app {

class ScriptedInput;

// The version of this game ("1.0.0", as `lanehop --version` prints it).
const std::string& GameVersion();

struct ReplayStart {
  static constexpr int kVersion = 2;        // the file format this game writes
  static constexpr int kOldestVersion = 1;  // and the oldest it reads
  // The save file as recorded: larger ones the game refuses to read anyway.
  static constexpr size_t kMaxSaveBytes = 64 * 1024;

  uint64_t seed = 1;
  int64_t steps = 0;
  float dt = 1.0f / 60.0f;
  std::optional<std::vector<uint8_t>> save;  // none: the run began without a save file
  std::string level;                         // relative: under the assets directory
  std::string game = GameVersion();          // the version of the game that recorded it
  int format = kVersion;                     // the file's version
};

std::string ReplayHeader(const ReplayStart& start);
// A whole replay file: the header of `start`, the event lines `events` ("10 release 0\n"...)
// and the closing line.
std::string ReplayText(const ReplayStart& start, std::string_view events);

// Reads a replay file (a regular file within ScriptedInput's size limit): its start into
// `start`, its events into `script`. False, with one line saying what is wrong with the file,
// for anything but a whole replay of a version this game reads (one cut short or edited
// after it was written, too).
bool LoadReplay(const std::string& path, ReplayStart& start, ScriptedInput& script, std::string& error);
bool ParseReplay(const std::string& text, const std::string& name, ReplayStart& start, ScriptedInput& script,
                 std::string& error);
// The one line to warn with before a replay that was read plays, or empty: one too old to be
// checked, or one another version of the game recorded (it may play differently).
std::string ReplayWarning(const ReplayStart& start, const std::string& name);
// The path of a replay's level: `level` is a file under the assets directory `assetRoot`,
// named by a relative path without "..", and no link leads out of the directory. Empty, with
// `error` saying why (never what the file holds), for anything else.
std::string ReplayLevelPath(const std::string& assetRoot, const std::string& level, std::string& error);

// Hears a world's input and writes it down by step number.
class ReplayRecorder : public InputRecorder {
 public:
  // A recording larger than a script may be is not readable back: it stops there, said once.
  static constexpr size_t kMaxBytes = size_t{15} << 20;

  // Hears this world's input from now on (a new world after a level switch: its axes start
  // unset, so the first value set is written down again).
  void Attach(World& world);
  // The step that input heard from now on goes to (the next one to run).
  void SetStep(int64_t step) { step_ = step; }
  // The replay file of the run so far: `start`, and the events of its steps.
  std::string Text(const ReplayStart& start) const;

  void Pressed(std::string_view button) override;
  void Released(int mouseButton) override;
  void AxisSet(std::string_view axis, float value) override;
  void Clicked(const SceneObject& button) override;
  void Slid(const SceneObject& slider, float value) override;

 private:
  void Add(std::string line);

  struct Line {
    int64_t step;
    std::string text;
  };
  std::vector<Line> lines_;
  std::vector<std::pair<std::string, float>> axes_;
  int64_t step_ = 1;
  size_t bytes_ = 0;
  bool full_ = false;
};

std::string Base64Encode(std::span<const uint8_t> bytes);
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

// Where the desktop keeps the replays of its runs: `replays/` in the data directory.
class ReplayShelf {
 public:
  static constexpr size_t kKept = 20;

  explicit ReplayShelf(std::string dataDir) : directory_(std::move(dataDir) + "/replays") {}
  // Writes `text` under a name made of the UTC time `now` (a later name sorts later), then
  // deletes the oldest replays beyond kKept. The path written, or nothing with `error`.
  std::optional<std::string> Put(const std::string& text, std::time_t now, std::string& error);
  // The replays kept, oldest first.
  std::vector<std::string> List() const;
  const std::string& Directory() const { return directory_; }

 private:
  std::string directory_;
};

}  // namespace lh::app
