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

TEST(SaveProcess, AQuitInTheFirstFrameLeavesTheSaveByteForByte) {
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

// A copy of the game running in the background, its output in files.
class Copy {
 public:
  Copy(const ScratchDir& scratch, const std::string& name, const std::vector<std::string>& args) {
    out_ = (scratch / (name + ".out")).string();
    err_ = (scratch / (name + ".err")).string();
    std::vector<std::string> all = {LH_APP_BINARY, "--data-dir", (scratch / "data").string(),
                                    "--assets", std::string(LH_SOURCE_DIR) + "/assets"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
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
  // Waits for the end; the exit code, or -1.
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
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

TEST(SaveProcess, ASecondCopySaysItWillNotSaveAndTheFirstCopysSaveStands) {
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

}  // namespace
}  // namespace lhtest
