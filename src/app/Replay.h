// Replays: a run written down as what it starts from and every input event it received, by
// step number, in the --input script format, so that playing the file back (in a window or
// headless) gives the same run. The first line is the header, a comment to a script reader:
//
//   # lanehop replay 1 seed=7 steps=3600 dt=0.0166666675 save=<base64 of player.fun, or -> level=level.json
//   10 click Canvas/MainMenu/Play
//   95 release 0
//   311 slide Canvas/Settings/Volume 0.4
//
// The save is the one the run started from (upgrades, cash, settings change how a run goes);
// a level under the assets directory is named relative to it, so a replay plays on another
// installation too.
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

struct ReplayStart {
  static constexpr int kVersion = 1;
  // The save file as recorded: larger ones the game refuses to read anyway.
  static constexpr size_t kMaxSaveBytes = 64 * 1024;

  uint64_t seed = 1;
  int64_t steps = 0;
  float dt = 1.0f / 60.0f;
  std::optional<std::vector<uint8_t>> save;  // none: the run began without a save file
  std::string level;                         // relative: under the assets directory
};

std::string ReplayHeader(const ReplayStart& start);

// Reads a replay file (a regular file within ScriptedInput's size limit): its start into
// `start`, its events into `script`. False, with one line saying what is wrong with the file,
// for anything but a whole replay of this version.
bool LoadReplay(const std::string& path, ReplayStart& start, ScriptedInput& script, std::string& error);
bool ParseReplay(const std::string& text, const std::string& name, ReplayStart& start, ScriptedInput& script,
                 std::string& error);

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
