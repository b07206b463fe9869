// The dodging bench: a careful bot plays the real level headless and dodges the enemies, once
// with the drop control and once without, and prints how long it survives over many seeds.
//
//   lanehop_dodge [--level FILE] [--assets DIR] [--seeds N] [--first SEED] [--cap SECONDS]
//                 [--reaction SECONDS] [--verbose]
//
// The bot is the game's own good bot (src/app/Autoplay.h, the one behind --autoplay): it predicts
// where each enemy will be and tries each move it has (stay, hop, super jump, drop) on a copy of
// the jump controller's rules, picks the one that keeps it unhit longest, and acts on it after its
// reaction time. Without the drop it is the same bot with the level's drop switched off, which it
// reads and respects. Each run is its own process (the game keeps state per process), and the
// same seed gives the same run.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "combat/Damage.h"
#include "registry/GameClasses.h"
#include "gameflow/GameManager.h"
#include "platform/LevelLoader.h"
#include "platform/LevelSwitch.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Storage.h"
#include "platform/World.h"
#include "player/Jump.h"
#include "player/MainPlayer.h"

#ifndef LH_SOURCE_ASSETS
#define LH_SOURCE_ASSETS "assets"
#endif

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Options {
  std::string assets = LH_SOURCE_ASSETS;
  std::string level;
  int seeds = 20;
  uint64_t first = 1;
  float cap = 1800.0f;
  float reaction = 0.15f;
  bool verbose = false;
};

// What one run came to.
struct Outcome {
  float survived = 0.0f;   // seconds of game time until the hit points ran out (or the cap)
  int hits = 0;            // hit point losses
  int hitsInLane[3] = {};  // by the lane the hero was in when hit
  int drops = 0, hops = 0, supers = 0;
  // Hazards (anything that hurts the hero) crossing the hero's column, by minute of the run.
  static constexpr int kMinutes = 30;
  int crossings[kMinutes] = {};
};

// One run, in this process.
Outcome RunOnce(const Options& o, uint64_t seed, bool drop) {
  Outcome out;
  lh::Log::SetEcho(o.verbose);
  RegisterGameClasses();
  std::string data = (std::filesystem::temp_directory_path() /
                      ("lanehop-dodge-" + std::to_string(::getpid()) + "-" + std::to_string(seed)))
                         .string();
  std::filesystem::create_directories(data);
  auto world = std::make_unique<lh::World>();
  world->GetRandom().Seed(seed);
  world->GetStorage().SetDataDirectory(data);
  world->GetAssets().SetRoot(o.assets);
  std::string level = o.level.empty() ? o.assets + "/level.json" : o.level;
  if (lh::LoadResult r = lh::LevelLoader::LoadFile(*world, level); !r) {
    std::fprintf(stderr, "lanehop_dodge: %s\n", r.error.c_str());
    std::exit(2);
  }
  lh::app::Autoplay bot(seed ^ 0xB07, lh::app::BotSettings{lh::app::BotKind::Good, o.reaction, 1});
  bool playing = false;
  int lastHitPoints = -1;
  std::map<uint64_t, float> lastX;  // each hazard's x at the last frame, by object id
  for (int64_t frame = 1; frame < static_cast<int64_t>((o.cap + 30.0f) / kDt); ++frame) {
    if (!drop)
      if (Jump* j = world->FindFirst<Jump>()) j->allowDrop = false;  // the level without its drop
    bot.Play(*world);
    playing = playing || bot.Counts().runs > 0;
    world->Step(kDt);
    lh::SwitchLevel(world);
    GameManager* gm = GameManager::Instance();
    MainPlayer* player = GameManager::MainPlayer();
    if (!gm || !player) continue;
    if (lastHitPoints >= 0 && player->hitPoints < lastHitPoints) {
      ++out.hits;
      if (Jump* j = player->GetComponent<Jump>())
        ++out.hitsInLane[std::clamp(j->LaneAt(player->GetTransform().Position().y), 0, 2)];
    }
    lastHitPoints = player->hitPoints;
    out.survived = gm->GameTime();
    if (GameManager::IsGameInPlay()) {
      float column = player->GetTransform().Position().x;
      int minute = std::min(Outcome::kMinutes - 1, static_cast<int>(out.survived / 60.0f));
      std::map<uint64_t, float> seen;
      world->ForEach<Damage>([&](Damage& d) {
        lh::SceneObject& thing = d.Object();
        if (&thing == &player->Object() || d.DamageAmount() == 0) return;
        uint64_t id = uint64_t{thing.Id().index} << 32 | thing.Id().generation;
        float x = thing.GetTransform().Position().x;
        if (auto was = lastX.find(id); was != lastX.end() && was->second >= column && x < column)
          ++out.crossings[minute];
        seen[id] = x;
      });
      lastX = std::move(seen);
    }
    if (playing && gm->GameStage() == GameStages::STAGE_END) break;
    if (out.survived >= o.cap) break;
  }
  out.hops = bot.Counts().hops;
  out.supers = bot.Counts().supers;
  out.drops = bot.Counts().drops;
  std::filesystem::remove_all(data);
  return out;
}

// One run in a child process, so every run starts from a fresh game.
Outcome RunForked(const Options& o, uint64_t seed, bool drop) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) std::exit(3);
  pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    Outcome out = RunOnce(o, seed, drop);
    ssize_t written = ::write(pipeFds[1], &out, sizeof out);
    ::_exit(written == sizeof out ? 0 : 1);
  }
  ::close(pipeFds[1]);
  Outcome out;
  ssize_t got = ::read(pipeFds[0], &out, sizeof out);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (got != sizeof out || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "lanehop_dodge: the run of seed %llu failed\n", static_cast<unsigned long long>(seed));
    std::exit(3);
  }
  return out;
}

float Median(std::vector<float> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n == 0 ? 0.0f : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0f;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "lanehop_dodge: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--level")
      o.level = value();
    else if (a == "--assets")
      o.assets = value();
    else if (a == "--seeds")
      o.seeds = std::max(1, std::atoi(value().c_str()));
    else if (a == "--first")
      o.first = std::strtoull(value().c_str(), nullptr, 10);
    else if (a == "--cap")
      o.cap = std::strtof(value().c_str(), nullptr);
    else if (a == "--reaction")
      o.reaction = std::max(0.0f, std::strtof(value().c_str(), nullptr));
    else if (a == "--verbose")
      o.verbose = true;
    else {
      std::fprintf(stderr,
                   "usage: lanehop_dodge [--level FILE] [--assets DIR] [--seeds N] [--first SEED] [--cap S] "
                   "[--reaction S] [--verbose]\n");
      return 2;
    }
  }
  std::printf("level %s, %d seeds from %llu, reaction %.2f s, runs capped at %.0f s\n",
              o.level.empty() ? (o.assets + "/level.json").c_str() : o.level.c_str(), o.seeds,
              static_cast<unsigned long long>(o.first), o.reaction, o.cap);
  std::printf("%6s | %9s %5s %6s %6s | %9s %5s %6s %6s %6s\n", "seed", "no drop s", "hits", "hops", "supers", "drop s",
              "hits", "hops", "supers", "drops");
  std::vector<float> without, with;
  std::vector<std::vector<float>> perMinute(Outcome::kMinutes);  // with the drop, runs still going
  int hitsWithout = 0, hitsWith = 0;
  int lanesWithout[3] = {}, lanesWith[3] = {};
  for (int k = 0; k < o.seeds; ++k) {
    uint64_t seed = o.first + static_cast<uint64_t>(k);
    Outcome a = RunForked(o, seed, false), b = RunForked(o, seed, true);
    without.push_back(a.survived);
    with.push_back(b.survived);
    for (int m = 0; m < Outcome::kMinutes; ++m)
      if (b.survived >= 60.0f * (m + 1)) perMinute[m].push_back(static_cast<float>(b.crossings[m]));
    hitsWithout += a.hits;
    hitsWith += b.hits;
    for (int l = 0; l < 3; ++l) lanesWithout[l] += a.hitsInLane[l], lanesWith[l] += b.hitsInLane[l];
    std::printf("%6llu | %9.1f %5d %6d %6d | %9.1f %5d %6d %6d %6d\n", static_cast<unsigned long long>(seed),
                a.survived, a.hits, a.hops, a.supers, b.survived, b.hits, b.hops, b.supers, b.drops);
    std::fflush(stdout);
  }
  std::printf("median survival: without the drop %.1f s, with the drop %.1f s\n", Median(without), Median(with));
  std::printf("hazards crossing the hero's column a minute (with the drop, median of the runs still going):");
  for (int m = 0; m < Outcome::kMinutes && !perMinute[m].empty(); ++m) std::printf(" %.0f", Median(perMinute[m]));
  std::printf("\n");
  std::printf(
      "hits by the hero's lane (lowest, middle, top): without the drop %d, %d, %d (of %d); with it %d, %d, %d (of "
      "%d)\n",
      lanesWithout[0], lanesWithout[1], lanesWithout[2], hitsWithout, lanesWith[0], lanesWith[1], lanesWith[2],
      hitsWith);
  return 0;
}
