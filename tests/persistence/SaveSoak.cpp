// The crash-during-save soak behind `make soak`: a writer process saves over and over, as the
// game does, and is killed (SIGKILL) at random moments; after every kill the save file must
// decode, and its money (raised by one at every save) must never fall.
//
//   lanehop_save_soak [--kills N] [--dir DIR] [--max-delay-us U] [--seed S]
//
// A kill that leaves a temporary file behind landed in the middle of a write. The next
// writer's start (which takes the data directory's lock) must remove what the dead one left.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "persistence/NrbfCodec.h"
#include "persistence/SaveSystem.h"
#include "platform/Log.h"
#include "platform/Storage.h"
#include "platform/World.h"

namespace {

namespace fs = std::filesystem;

struct Options {
  int kills = 500;
  std::string dir;
  long maxDelayMicros = 20000;
  unsigned seed = 1;
};

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) return false;
    std::string value = argv[++i];
    char* end = nullptr;
    long n = std::strtol(value.c_str(), &end, 10);
    bool number = end && *end == '\0' && n >= 0 && n <= 100000000;
    if (arg == "--dir")
      o.dir = value;
    else if (arg == "--kills" && number)
      o.kills = static_cast<int>(n);
    else if (arg == "--max-delay-us" && number)
      o.maxDelayMicros = n;
    else if (arg == "--seed" && number)
      o.seed = static_cast<unsigned>(n);
    else
      return false;
  }
  return o.kills > 0;
}

// Loads, raises the money, saves (keeping the skins from the file, as the game does before the
// skins screen has been shown), for ever.
[[noreturn]] void Write(const std::string& dir) {
  lh::World world;
  world.GetStorage().SetDataDirectory(dir);
  if (!world.GetStorage().Writable()) {
    std::fprintf(stderr, "soak: the writer has no lock: %s\n", world.GetStorage().ReadOnlyReason().c_str());
    ::_exit(3);
  }
  const PlayerData starting{.extraMoneyMultiplier = 1, .InvincibilityTime = 3.0f, .maxHitPoints = 100,
                            .superJumpCooldown = 1.3f, .templatesBought = {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                            .templateEquipped = -1, .volume = 1.0f, .sounds = true};
  for (;;) {
    PlayerData data = SaveSystem::LoadPlayer(starting).record;
    data.money += 1;
    SaveSystem::SavePlayer(data, SaveField::templatesBought | SaveField::templateEquipped);
  }
}

int CountNamed(const std::string& dir, const char* part) {
  int n = 0;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().find(part) != std::string::npos) ++n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    std::fprintf(stderr, "usage: lanehop_save_soak [--kills N] [--dir DIR] [--max-delay-us U] [--seed S]\n");
    return 2;
  }
  if (o.dir.empty()) o.dir = (fs::temp_directory_path() / ("lanehop-soak-" + std::to_string(::getpid()))).string();
  std::error_code ec;
  fs::remove_all(o.dir, ec);
  fs::create_directories(o.dir);
  lh::Log::SetEcho(false);
  const std::string save = o.dir + "/player.fun";

  std::mt19937 random(o.seed);
  std::uniform_int_distribution<long> delay(0, o.maxDelayMicros);
  int duringWrite = 0, unreadable = 0, wentBack = 0, lost = 0, failedWriters = 0;
  int32_t money = -1;
  for (int kill = 0; kill < o.kills; ++kill) {
    pid_t writer = ::fork();
    if (writer < 0) {
      std::perror("soak: fork");
      return 1;
    }
    if (writer == 0) Write(o.dir);
    ::usleep(static_cast<useconds_t>(delay(random)));
    ::kill(writer, SIGKILL);
    int status = 0;
    ::waitpid(writer, &status, 0);
    if (!WIFSIGNALED(status)) ++failedWriters;  // it ended by itself: no lock, or worse

    if (CountNamed(o.dir, ".tmp") > 0) ++duringWrite;
    lh::ReadResult file = lh::Storage::ReadFile(save, SaveSystem::kMaxFileSize);
    if (file.status == lh::ReadStatus::Missing) {
      if (money >= 0) ++lost;  // there was a save before this kill
      continue;
    }
    PlayerDataReadResult decoded = DecodePlayerData(file.bytes);
    if (!decoded.data) {
      ++unreadable;
      std::fprintf(stderr, "soak: kill %d left an unreadable save (%s)\n", kill + 1,
                   file ? decoded.error.c_str() : file.error.c_str());
      fs::copy_file(save, o.dir + "/unreadable-" + std::to_string(kill + 1), ec);
      continue;
    }
    if (decoded.data->money < money) ++wentBack;
    money = decoded.data->money;
  }
  // A start that takes the lock removes what the last killed writer left.
  {
    lh::World world;
    world.GetStorage().SetDataDirectory(o.dir);
  }
  int leftovers = CountNamed(o.dir, ".tmp"), damaged = CountNamed(o.dir, ".damaged");
  std::printf(
      "soak: %d kills, %d of them during a write (a temporary file left), %d unreadable saves, %d went back, "
      "%d lost, %d writers that ended by themselves; %d saves made; %d temporary files left after a restart, "
      "%d files moved aside as damaged\n",
      o.kills, duringWrite, unreadable, wentBack, lost, failedWriters, money, leftovers, damaged);
  bool ok = unreadable == 0 && wentBack == 0 && lost == 0 && failedWriters == 0 && leftovers == 0 && damaged == 0;
  if (ok) fs::remove_all(o.dir, ec);
  return ok ? 0 : 1;
}
