// Every option of the command line through the exit status table (src/app/ExitStatus.h): 0 for
// a run that went as asked, 2 for a usage or path problem, 1 for broken content, a window with
// no display or an output that could not be written. Each refusal is one line on the terminal
// (an unknown option or a bad value is followed by the usage).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "support/Process.h"

namespace lhtest {
namespace {

namespace fs = std::filesystem;

struct Case {
  std::vector<std::string> args;
  int status;
  std::string err;  // what the terminal's first line says after "lanehop: "; empty: nothing at all
  enum Mode { kHeadless, kWindow, kNoDisplay, kFullDisk } mode = kHeadless;
  bool usage = false;  // the usage follows the line
};

class AppExitStatus : public ::testing::Test {
 protected:
  AppExitStatus() : scratch("exit-status") {}

  ProcessResult Run(const Case& c, int index) {
    static const char* const kPrefix[] = {
        "exec ",
        "exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy ALSOFT_DRIVERS=null ",
        "exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ALSOFT_DRIVERS=null XDG_RUNTIME_DIR=",
        // A file size limit makes every write past 512 bytes fail, as a full disk does (the
        // signal that would stop the program at the limit is ignored, so the write itself fails).
        "trap '' XFSZ; ulimit -f 1; exec ",
    };
    std::string command = kPrefix[c.mode];
    if (c.mode == Case::kNoDisplay) command += Quote((scratch / "run").string()) + " ";
    command += Quote(LH_APP_BINARY);
    bool window = c.mode == Case::kWindow || c.mode == Case::kNoDisplay;
    command += window ? " --software --frames 5" : " --headless --frames 5";
    command += " --assets " + Quote(assets);
    command += " --data-dir " + Quote((scratch / ("data" + std::to_string(index))).string());
    for (const std::string& a : c.args) command += " " + Quote(a);
    return RunShell(command, scratch.Path());
  }

  ScratchDir scratch;
  const std::string assets = std::string(LH_SOURCE_DIR) + "/assets";
};

TEST_F(AppExitStatus, EveryOptionEndsAsTheTableSays) {
  const std::string dir = scratch.Path().string(), demo = assets + "/demo/level.json", fifo = dir + "/fifo",
                    big = dir + "/big.json", empty = dir + "/empty", file = dir + "/file.txt";
  fs::create_directories(empty);
  fs::create_directories(scratch / "run");  // no Wayland socket in it
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  WriteFile(big, "{}");
  fs::resize_file(big, (size_t{16} << 20) + 1);
  WriteFile(file, "a plain file\n");
  WriteFile(scratch / "broken.json", R"({"objects": [ {"name": "A", "components": [ {"class": "Nope"} ]} ]})");
  WriteFile(scratch / "overflow.json", R"({"objects": [ {"name": "A", "position": [1e999, 0]} ]})");
  WriteFile(scratch / "deep.json", R"({"objects": [ {"name": "A", "children": )" + std::string(5000, '[') +
                                       std::string(5000, ']') + "} ] }");
  WriteFile(scratch / "includes.json", R"({"objects": [ {"include": "nowhere.json"} ]})");
  WriteFile(scratch / "input.txt", "10 click Canvas/MainMenu/Play\n");
  WriteFile(scratch / "bad-input.txt", "10 press Jump\nsoon release 0\n");
  WriteFile(scratch / "bad-key.txt", "10 key Escape\n20 key Nope\n");
  std::string presses;  // a replay of these is longer than the full disk takes
  for (int frame = 1; frame <= 100; ++frame) presses += std::to_string(frame) + " press Jump\n";
  WriteFile(scratch / "presses.txt", presses);
  const std::string replay = dir + "/run.replay", cut = dir + "/cut.replay";
  ProcessResult recorded = RunGame({"--headless", "--frames", "30", "--input", dir + "/input.txt", "--record", replay},
                                   scratch);
  ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
  std::string text = ReadFile(replay);
  WriteFile(cut, text.substr(0, text.find(" save=") + 10));  // the header cut inside the save
  ASSERT_TRUE(fs::exists(scratch / "data/player.fun"));     // a data directory that holds a save

  const Case cases[] = {
      // --- Runs as asked: 0 ---
      {{}, 0, ""},
      {{"--help"}, 0, ""},
      {{"-h"}, 0, ""},
      {{"--version"}, 0, ""},
      {{"--seconds", "0.5"}, 0, ""},
      {{"--dt", "0.25"}, 0, ""},
      {{"--seed", "7"}, 0, ""},
      {{"--level", demo}, 0, ""},
      {{"--level", assets + "/storm.json"}, 0, ""},
      {{"--input", dir + "/input.txt"}, 0, ""},
      {{"--autoplay"}, 0, ""},
      {{"--bot", "random"}, 0, ""},
      {{"--autoplay", "--bot-reaction", "0.5", "--bot-runs", "2"}, 0, ""},
      {{"--state-out", dir + "/state.json"}, 0, ""},
      {{"--screenshot", dir + "/shot.png"}, 0, ""},
      {{"--record", dir + "/again.replay"}, 0, ""},
      {{"--replay", replay}, 0, ""},
      {{"--replay", replay, "--data-dir", dir + "/new"}, 0, ""},
      {{"--window", "800x600"}, 0, "", Case::kWindow},
      {{"--fullscreen"}, 0, "", Case::kWindow},
      {{"--renderer", "auto"}, 0, "", Case::kWindow},
      {{"--renderer", "gl"}, 0, "", Case::kWindow},
      {{"--renderer", "software"}, 0, "", Case::kWindow},
      // --- A mistake in the options: 2, with the usage ---
      {{"--bogus"}, 2, "unknown option --bogus", Case::kHeadless, true},
      {{"--headless", "--frames"}, 2, "--frames needs a value", Case::kHeadless, true},
      {{"--frames", "ten"}, 2, "bad value for --frames: ten", Case::kHeadless, true},
      {{"--frames", "-1"}, 2, "bad value for --frames: -1", Case::kHeadless, true},
      {{"--seconds", "soon"}, 2, "bad value for --seconds: soon", Case::kHeadless, true},
      {{"--dt", "0"}, 2, "bad value for --dt: 0 (a time step from 0.0001 to 1 second)", Case::kHeadless, true},
      {{"--dt", "nan"}, 2, "bad value for --dt: nan", Case::kHeadless, true},
      {{"--dt", "1e-45"}, 2, "bad value for --dt: 1e-45", Case::kHeadless, true},
      {{"--seed", "-3"}, 2, "bad value for --seed: -3", Case::kHeadless, true},
      {{"--level", ""}, 2, "bad value for --level: ", Case::kHeadless, true},
      {{"--bot", "clever"}, 2, "bad value for --bot: clever (good or random)", Case::kHeadless, true},
      {{"--autoplay", "--bot-reaction", "3"}, 2, "bad value for --bot-reaction: 3", Case::kHeadless, true},
      {{"--bot-reaction", "0.5"}, 2, "--bot-reaction and --bot-runs need --autoplay", Case::kHeadless, true},
      {{"--bot", "random", "--bot-runs", "2"}, 2, "--bot-reaction and --bot-runs are for the good bot",
       Case::kHeadless, true},
      {{"--autoplay", "--bot-runs", "0"}, 2, "bad value for --bot-runs: 0 (1 to 100000)", Case::kHeadless, true},
      {{"--renderer", "vulkan"}, 2, "bad value for --renderer: vulkan (gl, software or auto)", Case::kHeadless, true},
      {{"--headless", "--renderer"}, 2, "--renderer needs a value", Case::kHeadless, true},
      {{"--window", "12x"}, 2, "bad value for --window: 12x", Case::kHeadless, true},
      {{"--window", "100x50"}, 2, "bad value for --window: 100x50", Case::kHeadless, true},
      // Options that do not go together: 2.
      {{"--replay", replay, "--seed", "3"}, 2, "--replay plays the replay's own input, seed and level: leave out --seed"},
      {{"--replay", replay, "--data-dir", dir + "/data"}, 2, "--data-dir " + dir + "/data holds a save already"},
      // --- A path that cannot be used: 2 ---
      {{"--data-dir", file}, 2, "--data-dir " + file + ": not a directory"},
      {{"--data-dir", file + "/data"}, 2, "--data-dir " + file + "/data: cannot make it: Not a directory"},
      {{"--level", dir + "/missing.json"}, 2, dir + "/missing.json: cannot open the level file: No such file or directory"},
      {{"--level", dir}, 2, dir + ": the level file is a directory"},
      {{"--level", "/dev/zero"}, 2, "/dev/zero: the level file is not a regular file"},
      {{"--level", fifo}, 2, fifo + ": the level file is not a regular file"},
      {{"--level", big}, 2, big + ": the level file is larger than 16 MB"},
      {{"--assets", "/nonexistent"}, 2, "--assets /nonexistent: No such file or directory"},
      {{"--assets", big}, 2, "--assets " + big + ": not a directory"},
      {{"--assets", empty}, 2, empty + "/level.json: cannot open the level file: No such file or directory"},
      {{"--input", dir + "/missing.txt"}, 2, dir + "/missing.txt: cannot open the input file: No such file or directory"},
      {{"--input", dir}, 2, dir + ": the input file is a directory"},
      {{"--input", "/dev/zero"}, 2, "/dev/zero: the input file is not a regular file"},
      {{"--input", fifo}, 2, fifo + ": the input file is not a regular file"},
      {{"--input", big}, 2, big + ": the input file is larger than 16 MB"},
      {{"--replay", dir + "/missing.replay"}, 2, dir + "/missing.replay: cannot open the replay: No such file or directory"},
      {{"--replay", fifo}, 2, fifo + ": the replay is not a regular file"},
      // A FIFO of the test's own stands for a device: a report renamed over /dev/full, as root, replaces the device.
      {{"--state-out", fifo}, 2, "--state-out " + fifo + ": not a regular file; give a new path or a regular file to replace"},
      {{"--state-out", dir + "/none/state.json"}, 2, "--state-out " + dir + "/none/state.json: its directory does not exist"},
      {{"--screenshot", dir}, 2, "--screenshot " + dir + ": not a regular file"},
      {{"--record", empty}, 2, "--record " + empty + ": not a regular file"},
      // --- Content that cannot be read as what it should be: 1 ---
      {{"--level", dir + "/broken.json"}, 1, dir + "/broken.json: object \"A\": unknown class \"Nope\""},
      {{"--level", dir + "/overflow.json"}, 1, dir + "/overflow.json: number overflow parsing '1e999'"},
      {{"--level", dir + "/deep.json"}, 1, dir + "/deep.json: arrays and objects nest deeper than 64 levels"},
      {{"--level", dir + "/includes.json"}, 1,
       dir + "/includes.json: entry [0] of \"objects\": include \"nowhere.json\": cannot open " + assets + "/nowhere.json"},
      {{"--input", dir + "/bad-input.txt"}, 1, dir + "/bad-input.txt line 2: expected a frame number first"},
      {{"--input", dir + "/bad-key.txt"}, 1, dir + "/bad-key.txt line 2: the key \"Nope\" does nothing in the game"},
      {{"--replay", dir + "/input.txt"}, 1, dir + "/input.txt: not a Lanehop replay"},
      {{"--replay", cut}, 1, cut + ": a damaged replay"},
      // --- A window with no display to show it: 1 ---
      {{}, 1, "no display: neither X11 nor Wayland could be opened", Case::kNoDisplay},
      // --- An output that cannot be written when it is made: 1 ---
      {{"--screenshot", dir + "/full.png"}, 1, "No screenshot: cannot write " + dir + "/full.png", Case::kFullDisk},
      {{"--state-out", dir + "/full.json", "--frames", "200"}, 1,
       "Cannot write the state report: cannot write " + dir + "/full.json", Case::kFullDisk},
      {{"--record", dir + "/full.replay", "--input", dir + "/presses.txt", "--frames", "120"}, 1,
       "Cannot write the replay: cannot write " + dir + "/full.replay", Case::kFullDisk},
  };
  int index = 0;
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& a : c.args) name += " " + a;
    SCOPED_TRACE(name + (c.mode == Case::kFullDisk ? " on a full disk" : ""));
    ProcessResult r = Run(c, ++index);
    EXPECT_EQ(r.exitCode, c.status) << r.err;
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "");
      continue;
    }
    EXPECT_TRUE(r.err.starts_with("lanehop: " + c.err)) << r.err;
    if (c.usage)
      EXPECT_NE(r.err.find("\nusage: lanehop"), std::string::npos) << r.err;
    else
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_FALSE(fs::exists(scratch / "full.png")) << "no cut-short picture left behind";
  // What the good runs printed: the usage, the version.
  EXPECT_NE(Run({{"--help"}, 0, ""}, 0).out.find("usage: lanehop"), std::string::npos);
  EXPECT_TRUE(Run({{"--version"}, 0, ""}, 0).out.starts_with("lanehop "));
}

}  // namespace
}  // namespace lhtest
