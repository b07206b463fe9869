// The save as real runs of the program see it: a quit in the first frame, and two copies of
// the game started on one data directory.
#include <chrono>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/Process.h"

#include "persistence/NrbfCodec.h"

namespace lhtest {
namespace {

namespace fs = std::filesystem;

const std::string kQuitLevel = std::string(LH_SOURCE_DIR) + "/tests/data/levels/quit.json";

PlayerData Progress() {
  return PlayerData{.level = 7, .money = 4321, .extraMoneyMultiplier = 4, .InvincibilityTime = 6.0f,
                    .highScore = 900, .maxHitPoints = 220, .superJumpCooldown = 0.45f,
                    .templatesBought = {-1, -1, -1, 3, -1, -1, -1, -1, 8, -1}, .templateEquipped = 8,
                    .volume = 0.35f, .sounds = false};
}

void WriteSave(const fs::path& path, const PlayerData& data) {
  std::vector<uint8_t> bytes = EncodePlayerData(data);
  fs::create_directories(path.parent_path());
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

TEST(PersistenceSaveProcess, AQuitInTheFirstFrameLeavesTheSaveByteForByte) {
  ScratchDir scratch("quit-frame-1");
  fs::path save = scratch / "data" / "player.fun";
  WriteSave(save, Progress());
  const std::string before = ReadFile(save);
  WriteFile(scratch / "input.txt", "1 click Canvas/Quit\n");
  ProcessResult run = RunGame({"--headless", "--level", kQuitLevel, "--input", (scratch / "input.txt").string(),
                               "--frames", "10", "--state-out", (scratch / "state.json").string()},
                              scratch);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(nlohmann::json::parse(ReadFile(scratch / "state.json"))["frames"], 1);  // quit in frame 1
  EXPECT_EQ(ReadFile(save), before);
}

// A copy of the game running in the background, its output in files: on the scratch data
// directory, or with `dataDir` empty on none given, its environment with `env` ("NAME=value")
// added.
class Copy {
 public:
  Copy(const ScratchDir& scratch, const std::string& name, const std::vector<std::string>& args,
       const std::vector<std::string>& env = {}, std::string dataDir = "data") {
    out_ = (scratch / (name + ".out")).string();
    err_ = (scratch / (name + ".err")).string();
    std::vector<std::string> all = {LH_APP_BINARY, "--assets", std::string(LH_SOURCE_DIR) + "/assets"};
    if (!dataDir.empty()) all.insert(all.end(), {"--data-dir", (scratch / dataDir).string()});
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = env;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Copy() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  pid_t Pid() const { return pid_; }
  // Holds it still; false when it has ended already.
  bool Stop() {
    int status = 0;
    if (::kill(pid_, SIGSTOP) != 0 || ::waitpid(pid_, &status, WUNTRACED) != pid_) return false;
    if (WIFSTOPPED(status)) return true;
    pid_ = -1;
    return false;
  }
  // Waits for the end; the exit code, or -1 (killed by a signal, or not ended in `limit`).
  int Wait(std::chrono::seconds limit = std::chrono::seconds(60)) {
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return -1;  // the destructor kills it
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Err() const { return ReadFile(err_); }

 private:
  pid_t pid_ = -1;
  std::string out_, err_;
};

ino_t InodeOf(const fs::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(PersistenceSaveProcess, ASecondCopySaysItWillNotSaveAndTheFirstCopysSaveStands) {
  ScratchDir scratch("two-copies");
  fs::path save = scratch / "data" / "player.fun";
  const char* kNotSaved = "progress will not be saved while it runs";
  // The first copy makes the save at its start, runs long, and quits (saving) at its last frame.
  const std::string kLast = "5000000";  // about a second in a release build, several with sanitizers
  WriteFile(scratch / "first.txt", kLast + " click Canvas/Quit\n");
  Copy first(scratch, "first", {"--headless", "--level", kQuitLevel, "--input", (scratch / "first.txt").string(),
                                "--frames", kLast});
  ASSERT_GT(first.Pid(), 0);
  // Held still once it has started: its save is there, and so is its lock, taken before the level.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists(save) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  ASSERT_TRUE(fs::exists(save)) << first.Err();
  if (!first.Stop()) GTEST_SKIP() << "the first copy ended before it could be held still: this machine is too busy";
  const std::string written = ReadFile(save);
  const ino_t firstSave = InodeOf(save);
  const fs::path log = scratch / "data" / "lanehop.log";
  const std::string firstLog = ReadFile(log);
  const ino_t firstLogFile = InodeOf(log);
  ASSERT_NE(firstLog.find("Assets from"), std::string::npos) << firstLog;

  // The second copy plays, quits (which saves) and writes nothing.
  WriteFile(scratch / "second.txt", "30 click Canvas/Quit\n");
  ProcessResult second = RunGame({"--headless", "--level", kQuitLevel, "--input", (scratch / "second.txt").string(),
                                  "--frames", "60", "--state-out", (scratch / "second.json").string()},
                                 scratch);
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(nlohmann::json::parse(ReadFile(scratch / "second.json"))["frames"], 30);  // it played
  EXPECT_NE(second.err.find(std::string("lanehop: Another copy of the game is running with the data directory ")),
            std::string::npos)
      << second.err;
  EXPECT_NE(second.err.find(kNotSaved), std::string::npos);
  EXPECT_EQ(ReadFile(save), written);
  EXPECT_EQ(InodeOf(save), firstSave);
  // Its log is a file of its own: the first copy's goes on where it was.
  EXPECT_EQ(InodeOf(log), firstLogFile);
  EXPECT_EQ(ReadFile(log), firstLog);
  EXPECT_NE(ReadFile(scratch / "data" / "lanehop.2.log").find("Another copy of the game is running"),
            std::string::npos);

  ASSERT_EQ(::kill(first.Pid(), SIGCONT), 0);
  std::string firstErr = first.Err();
  ASSERT_EQ(first.Wait(), 0) << firstErr;
  EXPECT_EQ(first.Err().find(kNotSaved), std::string::npos);
  // The first copy's quit replaced the file with a valid save.
  EXPECT_NE(InodeOf(save), firstSave);
  std::string bytes = ReadFile(save);
  EXPECT_TRUE(DecodePlayerData(std::vector<uint8_t>(bytes.begin(), bytes.end())).data);
  for (const auto& entry : fs::directory_iterator(scratch / "data")) {
    std::string name = entry.path().filename().string();
    EXPECT_TRUE(name.find(".tmp") == std::string::npos && name.find(".damaged") == std::string::npos) << name;
  }
}

// SIGTERM and SIGINT end a headless run as closing the window ends one: the progress saved,
// the report written, a replay's temporary directory gone, exit status 0.
TEST(PersistenceSaveProcess, AStopSignalEndsARunAsAClosedWindowDoes) {
  ScratchDir scratch("stop-signals");
  // The volume slid at frame 20 is saved only when the settings close, or the game quits.
  WriteFile(scratch / "settings.txt",
            "10 click Canvas/MainMenu/Settings\n20 slide Canvas/Settings/Volume 0.25\n21 click Nowhere\n");
  WriteFile(scratch / "play.txt", "10 click Canvas/MainMenu/Play\n");
  const std::string replay = (scratch / "run.replay").string();
  ASSERT_EQ(RunGame({"--headless", "--frames", "30", "--input", (scratch / "play.txt").string(), "--record", replay},
                    scratch)
                .exitCode,
            0);
  const std::string forever = "1000000000";  // frames: far more than the test waits
  auto waitFor = [](auto condition) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return condition();
  };
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
    const std::string name = std::to_string(signal);
    {
      const fs::path data = scratch / ("data" + name), report = scratch / ("state" + name + ".json");
      Copy run(scratch, "run" + name,
               {"--headless", "--frames", forever, "--input", (scratch / "settings.txt").string(), "--state-out",
                report.string()},
               {}, "data" + name);
      ASSERT_TRUE(waitFor([&] { return ReadFile(data / "lanehop.log").find("Nowhere") != std::string::npos; }))
          << run.Err();  // frame 21 has run
      ASSERT_EQ(::kill(run.Pid(), signal), 0);
      EXPECT_EQ(run.Wait(), 0) << run.Err();
      EXPECT_EQ(run.Err(), "");
      std::string bytes = ReadFile(data / "player.fun");
      std::optional<PlayerData> saved = DecodePlayerData(std::vector<uint8_t>(bytes.begin(), bytes.end())).data;
      ASSERT_TRUE(saved);
      EXPECT_FLOAT_EQ(saved->volume, 0.25f);
      nlohmann::json state = nlohmann::json::parse(ReadFile(report), nullptr, false);
      EXPECT_TRUE(state.is_object() && state["frames"] > 21) << "the report: " << ReadFile(report);
    }
    {
      const fs::path tmp = scratch / ("tmp" + name);
      fs::create_directories(tmp);
      Copy play(scratch, "replay" + name, {"--headless", "--replay", replay, "--frames", forever},
                {"TMPDIR=" + tmp.string()}, "");
      ASSERT_TRUE(waitFor([&] {
        for (const auto& entry : fs::directory_iterator(tmp))
          if (fs::exists(entry.path() / "lanehop.log")) return true;
        return false;
      })) << play.Err();
      ASSERT_EQ(::kill(play.Pid(), signal), 0);
      EXPECT_EQ(play.Wait(), 0) << play.Err();
      EXPECT_TRUE(fs::is_empty(tmp)) << "the replay's temporary directory is left";
    }
  }
}

}  // namespace
}  // namespace lhtest
