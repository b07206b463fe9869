// The program run headless: its arguments, its scripted input and its state report.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/Process.h"

namespace lhtest {
namespace {

using nlohmann::json;

const std::string kDemo = std::string(LH_SOURCE_DIR) + "/assets/demo/level.json";

// Each test runs the built program as a process of its own and judges it from outside, by its exit
// code, its error text and the JSON report it leaves in the scratch directory. GoogleTest makes a
// new fixture for each test, so the tests here share no state.
class Headless : public ::testing::Test {
 protected:
  // The running test's name goes into the scratch directory. current_test_info() is set by then,
  // because a fixture is constructed while its test is the current one.
  Headless() : scratch(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

  // Adds --state-out itself, so callers pass only the other arguments. A second call in one test
  // writes to the same path, but the report already returned is a parsed copy and stays as it was.
  json Report(std::vector<std::string> args) {
    std::string path = (scratch / "state.json").string();
    args.insert(args.end(), {"--state-out", path});
    ProcessResult r = RunGame(args, scratch);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // With exceptions off, text that is not JSON gives a discarded value instead of a throw, and a
    // caller's is_object() check then stops the test at that point.
    return json::parse(ReadFile(path), nullptr, false);
  }

  ScratchDir scratch;
};

TEST_F(Headless, RunsTheDemoWithoutADisplayAndReports) {
  json report = Report({"--headless", "--level", kDemo, "--frames", "600"});
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["frames"], 600);
  EXPECT_EQ(report["objects"]["Camera"], 1);
  EXPECT_EQ(report["objects"]["Label"], 2);  // two objects of that name
  // contains() only asks; operator[] on a json that is not const would add the missing key with a
  // null value.
  EXPECT_FALSE(report["objects"].contains("Spark"));  // templates are not in the level
  EXPECT_EQ(report["errors"], json::array());
  // Keys whose owners do not exist in the demo are left out.
  EXPECT_FALSE(report.contains("score"));
}

TEST_F(Headless, ScriptedInputClicksButtonsAndTaps) {
  WriteFile(scratch / "input.txt",
            "# a click, a tap and a jump, then nothing\n"
            "10 click Canvas/SpawnButton\n"
            "20 release 0\n\n"
            "25 press Jump\n"
            "26 release 1   # not a tap: no spark\n");
  json report = Report({"--headless", "--level", kDemo, "--frames", "60", "--input", (scratch / "input.txt").string()});
  // Frames 10, 20 and 25 give one spark each and frame 26 gives none. At 60 frames a second the
  // oldest is 50 frames old here, about 0.83 s, so all three are still alive.
  EXPECT_EQ(report["objects"]["Spark(Clone)"], 3);
  // Each spark lives 1.5 s; 90 frames after the last one, all are gone.
  json later = Report({"--headless", "--level", kDemo, "--frames", "120", "--input", (scratch / "input.txt").string()});
  // The last spark, from frame 25, ends near frame 115 (25 + 90), which leaves about five frames
  // to spare before the report at 120.
  EXPECT_FALSE(later["objects"].contains("Spark(Clone)"));
}

TEST_F(Headless, KeyLinesDriveTheDropAndTheReportGivesTheHerosLane) {
  struct Case {
    const char* keys;  // after the run has begun: one key every ten frames
    int lane;
    const char* level = "level.json";
  };
  // The cases also pin the lower edge: in "Up Down Down Up" the lane goes 1, 0, stays at 0, then
  // 1. Were the second Down counted below the lowest lane, the run would end in 0. "Up Up S" ends
  // in 1 because S acts as Down does.
  for (Case c : {Case{"", 0}, Case{"Up Up", 2}, Case{"Up Up S", 1}, Case{"Up Up Down Down", 0},
                 Case{"Up Down Down Up", 1}, Case{"Up Up Down", 1, "storm.json"}}) {
    const std::string level = std::string(LH_SOURCE_DIR) + "/assets/" + c.level;
    std::string script = "10 click Canvas/MainMenu/Play\n";
    std::istringstream keys(c.keys);
    // The first key comes 30 frames after the click on Play. The longest case presses at 40, 50,
    // 60 and 70, so the last move has 30 frames to finish before the run ends at 100.
    int frame = 40;
    for (std::string key; keys >> key; frame += 10) script += std::to_string(frame) + " key " + key + "\n";
    WriteFile(scratch / "input.txt", script);
    json report =
        Report({"--headless", "--level", level, "--frames", "100", "--input", (scratch / "input.txt").string()});
    EXPECT_EQ(report["playerLane"], c.lane) << c.keys << " in " << c.level;
  }
}

TEST_F(Headless, SecondsAndTimeStepSetTheFrameCount) {
  // 2 s in steps of 0.25 s make 8 frames. Without --dt, one second makes 60, so the default step
  // is a sixtieth of a second.
  EXPECT_EQ(Report({"--headless", "--level", kDemo, "--seconds", "2", "--dt", "0.25"})["frames"], 8);
  EXPECT_EQ(Report({"--headless", "--level", kDemo, "--seconds", "1"})["frames"], 60);
}

TEST_F(Headless, BadArgumentsPrintUsageAndExitWithTwo) {
  // In both files the first line is well formed and the second is not, so the refusal has to come
  // from reading past the first line.
  WriteFile(scratch / "bad-input.txt", "10 press Jump\nsoon release 0\n");
  WriteFile(scratch / "bad-key.txt", "10 key Escape\n20 key Nope\n");
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"}, {"--frames"}, {"--frames", "ten"}, {"--frames", "-1"}, {"--dt", "0"},
      {"--dt", "nan"}, {"--window", "12x"}, {"--seed", "-3"}, {"--level", ""},
      {"--headless", "--level", kDemo, "--input", (scratch / "bad-input.txt").string()},
      {"--headless", "--input", (scratch / "missing.txt").string()},
      {"--headless", "--level", kDemo, "--input", (scratch / "bad-key.txt").string()},
  };
  for (const auto& args : cases) {
    // Only the first two arguments are named in the trace, and the size check is needed because
    // some cases have just one.
    SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args[1] : ""));
    ProcessResult r = RunGame(args, scratch);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("lanehop: "), std::string::npos) << r.err;
  }
  EXPECT_NE(RunGame({"--frames"}, scratch).err.find("usage: lanehop"), std::string::npos);
  ProcessResult help = RunGame({"--help"}, scratch);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
}

TEST_F(Headless, ABrokenLevelStopsWithOneErrorLine) {
  WriteFile(scratch / "broken.json", R"({"objects": [ {"name": "A", "components": [ {"class": "Nope"} ]} ]})");
  ProcessResult r = RunGame({"--headless", "--frames", "10", "--level", (scratch / "broken.json").string()}, scratch);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("broken.json: object \"A\": unknown class \"Nope\""), std::string::npos) << r.err;
  // Counting newlines proves that the message is the whole error output, with nothing before or
  // after it.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(Headless, EveryBadFileOrPathIsOneClearLineAndANonZeroExit) {
  namespace fs = std::filesystem;
  const std::string dir = scratch.Path().string(), fifo = (scratch / "fifo").string(),
                    big = (scratch / "big.json").string(), empty = (scratch / "empty").string(),
                    level = (scratch / "level.json").string();
  fs::create_directories(empty);
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here. The program
  // has to look at the file's type first, or the test would hang.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  WriteFile(big, "{}");
  // One byte over the limit: 16 << 20 is 16,777,216, and the file is made 16,777,217 bytes long.
  fs::resize_file(big, (size_t{16} << 20) + 1);
  WriteFile(scratch / "overflow.json", R"({"objects": [ {"name": "A", "position": [1e999, 0]} ]})");
  WriteFile(scratch / "deep.json", R"({"objects": [ {"name": "A", "children": )" + std::string(5000, '[') +
                                       std::string(5000, ']') + "} ] }");
  // A file size limit makes every write past 512 bytes fail, as a full disk does (the signal
  // that would stop the program at the limit is ignored, so the write itself fails).
  const std::string fullDisk = "trap '' XFSZ; ulimit -f 1; ";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
    std::string shell = "";
  };
  // Exit code 2 goes with an argument refused for what it names, such as an input that is a
  // directory. Code 1 goes with a level that cannot be loaded or an output that fails while it is
  // written.
  const Case cases[] = {
      {{"--level", dir}, 1, dir + ": the level file is a directory"},
      {{"--level", "/dev/zero"}, 1, "/dev/zero: the level file is not a regular file"},
      {{"--level", fifo}, 1, fifo + ": the level file is not a regular file"},
      {{"--level", big}, 1, big + ": the level file is larger than 16 MB"},
      {{"--level", dir + "/overflow.json"}, 1, dir + "/overflow.json: number overflow parsing '1e999'"},
      {{"--level", dir + "/deep.json"}, 1, dir + "/deep.json: arrays and objects nest deeper than 64 levels"},
      {{"--input", dir}, 2, dir + ": the input file is a directory"},
      {{"--input", "/dev/zero"}, 2, "/dev/zero: the input file is not a regular file"},
      {{"--input", fifo}, 2, fifo + ": the input file is not a regular file"},
      {{"--assets", "/nonexistent"}, 2, "--assets /nonexistent: No such file or directory"},
      {{"--assets", big}, 2, "--assets " + big + ": not a directory"},
      {{"--assets", empty}, 1, empty + "/level.json: cannot open the level file: No such file or directory"},
      // A FIFO of the test's own stands for a device: a report renamed over /dev/full, as root, replaces the device.
      {{"--state-out", fifo}, 2, "--state-out " + fifo + ": not a regular file; give a new path or a regular file to replace"},
      {{"--screenshot", dir}, 2, "--screenshot " + dir + ": not a regular file"},
      {{"--state-out", dir + "/none/state.json"}, 2, "--state-out " + dir + "/none/state.json: its directory does not exist"},
      {{"--screenshot", dir + "/shot.png"}, 1, "No screenshot: cannot write " + dir + "/shot.png", fullDisk},
      {{"--state-out", dir + "/state.json", "--frames", "200"}, 1, "Cannot write the state report: cannot write " + dir + "/state.json", fullDisk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + (c.shell.empty() ? "" : " on a full disk"));
    // exec puts the program in the shell's place, and both the file size limit and the ignored
    // signal carry over to it. The case's own arguments come last, so a repeated --assets or
    // --frames has to win over the one given here.
    std::string command = c.shell + "exec " + Quote(LH_APP_BINARY) + " --headless --frames 5 --data-dir " +
                          Quote((scratch / "data").string()) + " --assets " + Quote(std::string(LH_SOURCE_DIR) + "/assets");
    for (const std::string& a : c.args) command += " " + Quote(a);
    ProcessResult r = RunShell(command, scratch.Path());
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_TRUE(r.err.starts_with("lanehop: " + c.message)) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_FALSE(fs::exists(scratch / "shot.png")) << "no cut-short picture left behind";
  // 1e-45 is still above zero as a float, so a check for a positive step alone would accept it;
  // the lower bound is what refuses it.
  ProcessResult dt = RunGame({"--headless", "--frames", "5", "--dt", "1e-45"}, scratch);
  EXPECT_EQ(dt.exitCode, 2);
  EXPECT_NE(dt.err.find("lanehop: bad value for --dt: 1e-45 (a time step from 0.0001 to 1 second)"), std::string::npos);
}

TEST_F(Headless, TheReportKeepsTheFirstHundredErrorLinesAndCountsTheRest) {
  // A hex escape in a string takes in every hex digit that follows. \xfe ends here only because N
  // is not one, so a name starting with a letter from A to F would change the byte.
  std::string input = "1 click " + std::string(5000, 'x') + "\n2 click Bad\xff\xfeName\n";
  // With the two lines above, this makes 150 clicks on names that match nothing, one error each:
  // 100 are kept and 50 are only counted.
  for (int frame = 3; frame <= 150; ++frame) input += std::to_string(frame) + " click Nowhere\n";
  WriteFile(scratch / "input.txt", input);
  json report = Report({"--headless", "--level", kDemo, "--frames", "150", "--input", (scratch / "input.txt").string()});
  ASSERT_TRUE(report.is_object());
  ASSERT_EQ(report["errors"].size(), 100u);
  EXPECT_EQ(report["errorsOmitted"], 50);
  std::string longest = report["errors"][0], odd = report["errors"][1];
  EXPECT_LT(longest.size(), 2100u);
  EXPECT_TRUE(longest.ends_with("xxx...")) << longest.substr(0, 100);
  // EF BF BD is U+FFFD, the replacement character, and it appears twice because each of the two
  // bad bytes is replaced separately.
  EXPECT_NE(odd.find("Bad\xEF\xBF\xBD\xEF\xBF\xBDName"), std::string::npos) << "bytes that are not UTF-8 are replaced";
}

TEST_F(Headless, TheSameSeedAndInputGiveTheSameRun) {
  WriteFile(scratch / "input.txt", "5 release 0\n9 release 0\n14 click Canvas/SpawnButton\n");
  // The picture's path must stay the last argument, since the second run swaps it through
  // args.back(). At frame 40 the sparks are at most 35 frames old, so they are still there to be
  // compared.
  std::vector<std::string> args = {"--headless", "--level", kDemo, "--frames", "40", "--seed", "9",
                                   "--input", (scratch / "input.txt").string(), "--screenshot",
                                   (scratch / "a.png").string()};
  ProcessResult first = RunGame(args, scratch);
  args.back() = (scratch / "b.png").string();
  ProcessResult second = RunGame(args, scratch);
  // Both runs must succeed before the pictures are compared, so that two failed runs cannot pass
  // as equal.
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(second.exitCode, 0) << second.err;
  // Spark positions come from the seeded random numbers: the pictures match byte for byte.
  EXPECT_EQ(ReadFile(scratch / "a.png"), ReadFile(scratch / "b.png"));
}

}  // namespace
}  // namespace lhtest
