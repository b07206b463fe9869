// The balance report: the good bot plays many runs per save profile (a fresh save, each upgrade
// family at its second tier, every tier bought) on each level, in parallel processes, and the
// report draws what came of them: survival against the score, the scores, what ended the runs,
// the money earned per minute and the difficulty the game applied along the way.
//
//   lanehop_balance [--seeds N] [--cap SECONDS] [--jobs J] [--out DIR] [--assets DIR]
//                   [--reaction SECONDS] [--first SEED]
//
// Each run is a process of its own (the game keeps state per process) with a fresh data
// directory holding the profile's save, so the same seed plays the same run. The profiles are
// made by the game itself: a throwaway process buys the tiers in the shop and keeps the save.
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "balance/Plot.h"
#include "balance/Stats.h"
#include "combat/Damage.h"
#include "registry/GameClasses.h"
#include "gameflow/GameManager.h"
#include "persistence/SaveSystem.h"
#include "platform/LevelLoader.h"
#include "platform/LevelSwitch.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Storage.h"
#include "platform/Ui.h"
#include "platform/World.h"
#include "player/Jump.h"
#include "player/MainPlayer.h"
#include "shop/UI_Shop.h"
#include "spawning/EnemySpawner.h"

#ifndef LH_SOURCE_DIR
// Without a build-supplied path the defaults below become ./assets and ./balance, relative to the
// working directory.
#define LH_SOURCE_DIR "."
#endif

namespace fs = std::filesystem;
using lh::balance::Run;

namespace {

// Every world step advances the game by this fixed amount whatever the wall clock says, so a run
// goes as fast as the processor allows and a busy machine does not change its course.
constexpr float kDt = 1.0f / 60.0f;

struct Options {
  std::string assets = LH_SOURCE_DIR "/assets";
  std::string out = LH_SOURCE_DIR "/balance";
  int seeds = 30;
  uint64_t first = 1;
  // Seconds of game time, compared with the game's own clock in PlayOnce, not wall time.
  float cap = 1800.0f;
  float reaction = 0.15f;
  int jobs = 0;  // 0: one per core
};

struct Profile {
  std::string name;            // in file names
  std::string label;           // in the report
  // The index is the shop's row number: MakeProfile clicks Row0 to Row3 in this order and compares
  // the whole array with what the shop says was bought.
  std::array<int, 4> tiers{};  // health, money, invincibility, super jump: as the shop's rows
};

// The fresh save has to stay first: the report takes index 0 as its baseline and compares the
// entries from index 1 on with it. Names must differ, since each one names a scratch directory.
const std::vector<Profile> kProfiles = {
    {"fresh", "fresh save", {0, 0, 0, 0}},
    {"health", "health tier 2", {2, 0, 0, 0}},
    {"money", "money tier 2", {0, 2, 0, 0}},
    {"invincibility", "invincibility tier 2", {0, 0, 2, 0}},
    {"superjump", "super jump tier 2", {0, 0, 0, 2}},
    {"all", "all tiers", {4, 4, 4, 4}},
};

struct Level {
  std::string file;  // under the assets directory
  std::string name;  // in file names and the report
};
const std::vector<Level> kLevels = {{"level.json", "level"}, {"storm.json", "storm"}};

// Also used inside child processes, where exit status 2 makes InParallel in the parent stop the
// whole report.
[[noreturn]] void Fail(const std::string& line) {
  std::fprintf(stderr, "lanehop_balance: %s\n", line.c_str());
  std::exit(2);
}

// The seed, data directory and asset root are set before the level loads, so whatever the load
// draws or reads already belongs to this run. A level that does not load ends the process, so
// callers get a world without checking.
std::unique_ptr<lh::World> OpenLevel(const Options& o, const std::string& dataDir, const std::string& level,
                                     uint64_t seed) {
  auto world = std::make_unique<lh::World>();
  world->GetRandom().Seed(seed);
  world->GetStorage().SetDataDirectory(dataDir);
  world->GetAssets().SetRoot(o.assets);
  if (lh::LoadResult r = lh::LevelLoader::LoadFile(*world, o.assets + "/" + level); !r) Fail(r.error);
  return world;
}

// Presses the button at a slash-separated path whose first part names a root object. For
// "Canvas/MainMenu/Shop" the root is "Canvas" and the lookup below it gets "MainMenu/Shop". The
// path needs at least one slash, because the remainder is cut one character past the root's name.
// Returns false when no usable button is there.
bool Click(lh::World& world, std::string_view path) {
  std::vector<lh::SceneObject*> roots;
  world.Roots(roots);
  std::string_view first = path.substr(0, path.find('/'));
  for (lh::SceneObject* root : roots) {
    if (root->Name() != first) continue;
    lh::Transform* t = root->GetTransform().Find(path.substr(first.size() + 1));
    lh::Button* button = t ? t->Object().GetComponent<lh::Button>() : nullptr;
    // A hidden or disabled button counts as not found, so the search goes on to other roots of the
    // same name.
    if (button && button->IsLive() && button->interactable) {
      button->Click();
      return true;
    }
  }
  return false;
}

void WriteFile(const std::string& path, const std::string& text);

// In this process: buys the profile's tiers in the first level's shop with money given for the
// purpose, and leaves the save, with the money taken away again, in `dir`.
void MakeProfile(const Options& o, const Profile& p, const std::string& dir) {
  lh::Log::SetEcho(false);
  RegisterGameClasses();
  auto world = OpenLevel(o, dir, "level.json", 1);
  auto step = [&](int n) {
    for (int i = 0; i < n; ++i) world->Step(kDt);
  };
  // The scene gets a few frames to run before the first click.
  step(5);
  // Enough is assumed here for any profile; the comparison of tiers further down catches a
  // purchase that did not go through.
  MainPlayer::cash = 1000000;
  if (!Click(*world, "Canvas/MainMenu/Shop")) Fail("profile " + p.name + ": no shop on the main menu");
  step(2);
  // One click per tier: {0, 2, 0, 0} clicks Row1 twice and leaves the other rows alone. The world
  // steps once after each click, so the shop has a frame to react before the next.
  for (int row = 0; row < 4; ++row)
    for (int k = 0; k < p.tiers[row]; ++k) {
      if (!Click(*world, "Canvas/Shop/container/Row" + std::to_string(row))) Fail("profile " + p.name + ": no row");
      step(1);
    }
  // Click only tells that a button was pressed, not that anything was sold, so the result is
  // checked against the shop's own count.
  if (UI_Shop::TiersBought() != p.tiers) Fail("profile " + p.name + ": the shop did not sell the tiers asked for");
  Click(*world, "Canvas/Shop/Back");
  step(2);
  GameManager* gm = world->FindFirst<GameManager>();
  if (!gm) Fail("no game manager");
  // The game writes its own save first; that record is then read back, its money set to zero and
  // saved again. Otherwise what is left of the shopping money would go into every run of this
  // profile.
  gm->SavePlayer();
  LoadedRecord saved = SaveSystem::LoadPlayer(PlayerData{});
  saved.record.money = 0;
  if (!SaveSystem::SavePlayer(saved.record)) Fail("profile " + p.name + ": cannot save");
  const PlayerData& r = saved.record;
  char line[200];
  // One row of the report's profile table, with the columns in the order of the header in main.
  std::snprintf(line, sizeof line, "| %s | %d | %d | %.2f | %.2f |\n", p.label.c_str(), r.maxHitPoints,
                r.extraMoneyMultiplier, r.InvincibilityTime, r.superJumpCooldown);
  // The row goes through a file because this runs in a child process, whose memory the parent does
  // not share.
  WriteFile(dir + "/profile.md", line);
}

// The kind of the damaging enemy nearest the hero: what just hit it.
std::string Hitter(lh::World& world, const lh::SceneObject& hero) {
  std::vector<lh::SceneObject*> enemies;
  world.FindAllWithTag("Enemy", enemies);
  // Only x and y count; depth is dropped for the hero and the enemies alike.
  glm::vec2 at = glm::vec2(hero.GetTransform().Position());
  std::string best;
  float bestDistance = 1e9f;
  for (lh::SceneObject* e : enemies) {
    auto* damage = e->GetComponent<Damage>();
    // Objects tagged as enemies that deal no damage cannot have caused the hit, however near they
    // are.
    if (!damage || damage->DamageAmount() == 0) continue;
    glm::vec2 d = glm::vec2(e->GetTransform().Position()) - at;
    // Squared distances are enough to find the nearest. On a tie the enemy found first stays.
    if (float distance = glm::dot(d, d); distance < bestDistance) best = e->Name(), bestDistance = distance;
  }
  // Spawned copies carry the suffix, so cutting it puts "Enemy(Clone)" and "Enemy" under one kind
  // in the tables. With no damaging enemy about, the result is an empty string.
  if (size_t clone = best.find("(Clone)"); clone != std::string::npos) best.erase(clone);
  return best;
}

// One run, in this process.
Run PlayOnce(const Options& o, const std::string& profileSave, const Level& level, uint64_t seed,
             const std::string& dataDir) {
  lh::Log::SetEcho(false);
  RegisterGameClasses();
  fs::create_directories(dataDir);
  // The run works on its own copy, so nothing it saves can reach the profile's file, which the
  // other runs of that profile also start from.
  fs::copy_file(profileSave, dataDir + "/player.fun", fs::copy_options::overwrite_existing);
  auto world = OpenLevel(o, dataDir, level.file, seed);
  // The bot's seed is derived from the run's, so its choices repeat along with the world's.
  lh::app::Autoplay bot(seed ^ 0xB07, lh::app::BotSettings{lh::app::BotKind::Good, o.reaction, 1});
  Run run;
  bool started = false;
  int cashAtStart = 0, lastHitPoints = -1;
  std::string lastHit;
  // A bound on frames on top of the cap, with 60 s to spare for the time before play begins: the
  // default cap of 1800 s gives about 111,600 frames. The loop therefore ends even if play never
  // starts.
  const int64_t frames = static_cast<int64_t>((o.cap + 60.0f) / kDt);
  for (int64_t frame = 0; frame < frames; ++frame) {
    bot.Play(*world);
    world->Step(kDt);
    // This takes the owning pointer itself and can put another world in it, so the manager, player
    // and spawner are looked up again in each frame and never kept across one.
    lh::SwitchLevel(world);
    GameManager* gm = GameManager::Instance();
    MainPlayer* player = GameManager::MainPlayer();
    if (!gm || !player) continue;
    if (!started) {
      // Frames before play begins are skipped, so they add nothing to the result, and the cash
      // baseline is taken in the first frame of play.
      if (!GameManager::IsGameInPlay()) continue;
      started = true;
      cashAtStart = MainPlayer::cash;
    }
    // The starting value of -1 keeps the first frame from looking like a hit, and a rise in hit
    // points is ignored. Each later hit overwrites the name, so at the end it holds the last one.
    if (lastHitPoints >= 0 && player->HitPoints() < lastHitPoints) lastHit = Hitter(*world, player->Object());
    lastHitPoints = player->HitPoints();
    EnemySpawner* spawner = world->FindFirst<EnemySpawner>();
    Jump* jump = player->GetComponent<Jump>();
    if (spawner && jump) {
      lh::balance::Difficulty d{gm->GameScore(), spawner->spawnFrequency, spawner->speedMultiplier,
                                jump->maxTimeInTheAir};
      auto& seen = run.difficulty;
      // An entry is added only when one of the three values differs from the last entry, so a
      // score marks where a setting began. A run whose difficulty never moves has a single entry.
      if (seen.empty() || seen.back().spawnFrequency != d.spawnFrequency || seen.back().speedBonus != d.speedBonus ||
          seen.back().airTime != d.airTime)
        seen.push_back(d);
    }
    // Refreshed in each frame of play, so the result is current whichever way the loop ends.
    run.seconds = gm->GameTime();
    run.score = gm->GameScore();
    run.cash = MainPlayer::cash - cashAtStart;
    // Tested before the cap, so a hero that falls in the very frame that reaches the cap counts as
    // fallen. The end stage also ends a run with hit points left; if no hit was ever seen, the
    // cause is "unknown", which gets its own column in the report.
    if (player->HitPoints() <= 0 || gm->GameStage() == GameStages::STAGE_END) {
      run.cause = lastHit.empty() ? "unknown" : lastHit;
      return run;
    }
    if (run.seconds >= o.cap) break;
  }
  run.capped = true;
  return run;
}

// Profile and level are indices into kProfiles and kLevels. The file carries the run back from the
// child process.
struct Task {
  size_t profile, level;
  uint64_t seed;
  std::string resultFile;
};

// Runs `work(i)` for every i below n in child processes, `jobs` at a time.
template <class Work>
void InParallel(size_t n, int jobs, Work work) {
  // Maps each live child to its task number, so that a failure can name the task.
  std::map<pid_t, size_t> running;
  size_t next = 0;
  while (next < n || !running.empty()) {
    // Fills the free places, then waits below for one child to end before filling again: with 12
    // tasks and 8 jobs, 8 start at once and each of the other 4 waits for a place. `jobs` must be
    // at least 1, or nothing would ever start.
    while (next < n && static_cast<int>(running.size()) < jobs) {
      // Text still buffered at the fork would be copied into the child and printed twice.
      std::fflush(nullptr);
      pid_t child = ::fork();
      if (child < 0) Fail("cannot fork");
      if (child == 0) {
        // The child works on a copy of the parent's memory, so whatever it assigns is lost when it
        // ends; results have to be written to files.
        work(next);
        // _exit does not flush the standard streams, so it is done by hand.
        std::fflush(nullptr);
        ::_exit(0);
      }
      running[child] = next++;
    }
    int status = 0;
    pid_t done = ::waitpid(-1, &status, 0);
    if (done < 0) Fail("waitpid failed");
    auto it = running.find(done);
    if (it == running.end()) continue;
    // Death by a signal counts as failure too. One failed task ends the report, rather than
    // leaving a gap in the figures.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      Fail("a run's process failed (task " + std::to_string(it->second) + ")");
    running.erase(it);
  }
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) Fail("cannot write " + path);
}

// Rounds to the given number of decimals: 12.34 with 1 gives "12.3", and 12.7 with none gives
// "13".
std::string Fixed(double v, int decimals = 0) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
  return buffer;
}

std::string HalfText(const std::vector<Run>& runs) {
  std::optional<int> half = lh::balance::HalfScore(runs);
  return half ? std::to_string(*half) : "not within the cap";
}

}  // namespace

// Works in stages that must keep their order: the profile saves are finished before the runs that
// copy them, and the runs before their results are read. InParallel ensures this by returning only
// once all its children have ended.
int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Fail(a + " needs a value");
      // Moves the option loop's index along, so the value is not taken for an option itself.
      return argv[++i];
    };
    auto number = [&](double lo, double hi) {
      std::string v = value();
      char* end = nullptr;
      double d = std::strtod(v.c_str(), &end);
      // The whole text must be a number. The range test is written as a negation so that NaN,
      // which fails both comparisons, is refused as well. Options that are whole numbers drop the
      // fraction: "--seeds 2.9" gives 2.
      if (v.empty() || *end != '\0' || !(d >= lo && d <= hi)) Fail("bad value for " + a + ": " + v);
      return d;
    };
    if (a == "--seeds")
      o.seeds = static_cast<int>(number(1, 10000));
    else if (a == "--first")
      o.first = static_cast<uint64_t>(number(0, 1e15));
    else if (a == "--cap")
      o.cap = static_cast<float>(number(1, 36000));
    else if (a == "--jobs")
      o.jobs = static_cast<int>(number(1, 1024));
    else if (a == "--reaction")
      o.reaction = static_cast<float>(number(0, 2));
    else if (a == "--out")
      o.out = value();
    else if (a == "--assets")
      o.assets = value();
    else
      Fail(
          "usage: lanehop_balance [--seeds N] [--cap S] [--jobs J] [--out DIR] [--assets DIR] [--reaction S] "
          "[--first SEED]");
  }
  // The option accepts nothing below 1, so 0 can only mean that it was not given.
  if (o.jobs == 0) {
    // The cores this process may run on, as nproc counts them (taskset narrows them).
    cpu_set_t cores;
    CPU_ZERO(&cores);
    o.jobs = ::sched_getaffinity(0, sizeof cores, &cores) == 0
                 ? std::max(1, CPU_COUNT(&cores))
                 : static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
  }
  auto began = std::chrono::steady_clock::now();
  // The process number keeps two reports running at once out of each other's files.
  fs::path scratch = fs::temp_directory_path() / ("lanehop-balance-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  fs::create_directories(o.out);

  // The profiles' saves, made by the game's own shop.
  InParallel(kProfiles.size(), o.jobs, [&](size_t p) {
    // The same path is put together again where the runs copy the save and where the profile table
    // is read, so the three must agree.
    std::string dir = (scratch / ("profile-" + kProfiles[p].name)).string();
    fs::create_directories(dir);
    MakeProfile(o, kProfiles[p], dir);
  });

  // Each profile plays the same seeds on each level, so differences between profiles come from the
  // upgrades and not from other draws. The defaults give 2 levels x 6 profiles x 30 seeds = 360
  // tasks, and a task's position also numbers its result file.
  std::vector<Task> tasks;
  for (size_t l = 0; l < kLevels.size(); ++l)
    for (size_t p = 0; p < kProfiles.size(); ++p)
      for (int k = 0; k < o.seeds; ++k)
        tasks.push_back({p, l, o.first + static_cast<uint64_t>(k),
                         (scratch / ("run-" + std::to_string(tasks.size()) + ".txt")).string()});
  std::printf("lanehop_balance: %zu runs (%d seeds x %zu profiles x %zu levels, capped at %.0f s) on %d processes\n",
              tasks.size(), o.seeds, kProfiles.size(), kLevels.size(), o.cap, o.jobs);
  std::fflush(stdout);
  InParallel(tasks.size(), o.jobs, [&](size_t i) {
    const Task& t = tasks[i];
    std::string save = (scratch / ("profile-" + kProfiles[t.profile].name) / "player.fun").string();
    Run run = PlayOnce(o, save, kLevels[t.level], t.seed, (scratch / ("data-" + std::to_string(i))).string());
    WriteFile(t.resultFile, lh::balance::FormatRun(run));
    // Removed as soon as the run is done, so only the runs in progress take up room for their
    // data.
    fs::remove_all(scratch / ("data-" + std::to_string(i)));
  });

  // results[level][profile]
  std::vector<std::vector<std::vector<Run>>> results(kLevels.size(), std::vector<std::vector<Run>>(kProfiles.size()));
  // Read in task order, not in the order the children finished, so the number of processes does
  // not change how the runs are listed.
  for (const Task& t : tasks) {
    Run run;
    std::string error;
    if (!lh::balance::ParseRun(ReadFile(t.resultFile), run, error)) Fail(t.resultFile + ": " + error);
    results[t.level][t.profile].push_back(run);
  }
  std::string profiles =
      "| profile | maximum hit points | money multiplier | invincibility (s) | super-jump cooldown (s) |\n"
      "|---|---|---|---|---|\n";
  for (const Profile& p : kProfiles) profiles += ReadFile((scratch / ("profile-" + p.name) / "profile.md").string());
  // By now the results and the profile rows are in memory, so the scratch files can go. The time
  // measured next covers the profiles and the runs, but not the drawing.
  fs::remove_all(scratch);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

  using lh::balance::Plot;
  using lh::balance::Series;
  std::string md = "# How it plays: the balance report\n\n";
  md += "Made by `make balance` (`build/tools/lanehop_balance`): the good bot (the one behind `--autoplay`, reaction " +
        Fixed(o.reaction, 2) + " s) played " + std::to_string(o.seeds) + " seeds from " + std::to_string(o.first) +
        " for each save profile on each level, every run capped at " + Fixed(o.cap) + " s of game time; " +
        std::to_string(tasks.size()) + " runs in " + Fixed(wall) + " s on " + std::to_string(o.jobs) +
        " processes. The profiles are saves made by the shop: a fresh save, each upgrade family at tier 2 (the others "
        "at none), and every tier of every family. Each run is a fresh game; the score of a run is the score when the "
        "hero's hit points ran out (or at the cap).\n\nThe profiles as their saves hold them:\n\n" +
        profiles + "\n";
  for (size_t l = 0; l < kLevels.size(); ++l) {
    const Level& level = kLevels[l];
    const auto& byProfile = results[l];
    md += "## " + level.file + "\n\n";
    md +=
        "| profile | median survival (s) | median score | survival below half at score | alive at the cap | median "
        "cash per minute |\n|---|---|---|---|---|---|\n";
    // The best score of any profile on this level. It sizes the histogram's bins, which all
    // profiles share so that their bars can be compared.
    int highest = 0;
    for (size_t p = 0; p < kProfiles.size(); ++p) {
      std::vector<double> seconds, scores, cash;
      int capped = 0;
      for (const Run& r : byProfile[p]) {
        seconds.push_back(r.seconds), scores.push_back(r.score), cash.push_back(lh::balance::CashPerMinute(r));
        capped += r.capped ? 1 : 0;
        highest = std::max(highest, r.score);
      }
      md += "| " + kProfiles[p].label + " | " + Fixed(lh::balance::Median(seconds), 1) + " | " +
            Fixed(lh::balance::Median(scores)) + " | " + HalfText(byProfile[p]) + " | " + std::to_string(capped) +
            " of " + std::to_string(byProfile[p].size()) + " | " + Fixed(lh::balance::Median(cash)) + " |\n";
    }
    md += "\n";

    // What the upgrades do to the fresh save's survival, in words: the score where half the runs
    // are over, or, when more than half last to the cap, how many do.
    auto alive = [](const std::vector<Run>& runs) {
      return std::to_string(std::count_if(runs.begin(), runs.end(), [](const Run& r) { return r.capped; })) + " of " +
             std::to_string(runs.size());
    };
    // Has no value when half or more of the fresh runs last to the cap; then there is no score to
    // measure the upgrades against, and the text below gives plain figures instead of differences.
    std::optional<int> freshHalf = lh::balance::HalfScore(byProfile[0]);
    md += "Upgrades against the fresh save: ";
    md += freshHalf ? "its survival falls below half at score " + std::to_string(*freshHalf)
                    : "more than half its runs last to the cap (" + alive(byProfile[0]) + ")";
    md += "; ";
    for (size_t p = 1; p < kProfiles.size(); ++p) {
      std::optional<int> half = lh::balance::HalfScore(byProfile[p]);
      md += kProfiles[p].label + ": ";
      // The plus sign is added by hand, as to_string writes only the minus: against a fresh 120, a
      // half score of 150 reads "(+30)" and 100 reads "(-20)".
      if (freshHalf && half)
        md += "below half at " + std::to_string(*half) + " (" + (*half >= *freshHalf ? "+" : "") +
              std::to_string(*half - *freshHalf) + ")";
      else if (half)
        md += "below half at " + std::to_string(*half);
      else
        md += alive(byProfile[p]) + " at the cap";
      // A profile that changes nothing the bot meets plays the very runs of the fresh save.
      auto survival = lh::balance::SurvivalCurve(byProfile[p]), fresh = lh::balance::SurvivalCurve(byProfile[0]);
      // The sizes are compared first because std::equal reads as many points from the second curve
      // as the first one has.
      bool same =
          survival.size() == fresh.size() &&
          std::equal(survival.begin(), survival.end(), fresh.begin(),
                     [](const lh::balance::Point& a, const lh::balance::Point& b) { return a.x == b.x && a.y == b.y; });
      if (same) md += ", the fresh save's very curve";
      md += p + 1 < kProfiles.size() ? "; " : ".\n\n";
    }

    Plot survival("Survival on " + level.file, "score", "fraction of runs alive");
    // The same scale on every level, so the survival plots can be laid side by side.
    survival.YRange(0.0, 1.0);
    for (size_t p = 0; p < kProfiles.size(); ++p)
      survival.Add({kProfiles[p].label, Series::Kind::Steps, lh::balance::SurvivalCurve(byProfile[p])});
    WriteFile(o.out + "/survival-" + level.name + ".svg", survival.Svg());

    // At least 1, so that the range is not empty when every run scored 0.
    std::vector<double> ticks = lh::balance::NiceTicks(0.0, std::max(highest, 1), 8);
    double width = ticks.size() > 1 ? ticks[1] - ticks[0] : 1.0;
    // The extra 1 gives a best score that lies on a bin's edge a bin of its own: with width 50, a
    // best of 400 needs 9 bins, the last being 400-450, while 399 needs 8. A score of 50 belongs
    // to "50-100", not "0-50".
    int bins = std::max(1, static_cast<int>(std::ceil((highest + 1) / width)));
    Plot scores("Scores on " + level.file, "score", "runs");
    std::vector<std::string> binNames;
    for (int b = 0; b < bins; ++b)
      binNames.push_back(lh::balance::TickLabel(b * width) + "-" + lh::balance::TickLabel((b + 1) * width));
    scores.Categories(binNames);
    for (size_t p = 0; p < kProfiles.size(); ++p) {
      std::vector<double> values;
      for (const Run& r : byProfile[p]) values.push_back(r.score);
      std::vector<int> counts = lh::balance::Histogram(values, width, bins);
      Series s{kProfiles[p].label, Series::Kind::Bars, {}};
      for (int b = 0; b < bins; ++b) s.points.push_back({static_cast<double>(b), static_cast<double>(counts[b])});
      scores.Add(s);
    }
    WriteFile(o.out + "/scores-" + level.name + ".svg", scores.Svg());

    // The set collects the kinds over all profiles, sorted and without repeats, so a profile that
    // never met one still shows 0 in that column and the bars line up.
    std::set<std::string> kinds;
    for (const auto& runs : byProfile)
      for (const Run& r : runs) kinds.insert(r.capped ? "alive at cap" : r.cause);
    std::vector<std::string> kindList(kinds.begin(), kinds.end());
    Plot deaths("What ended the runs on " + level.file, "enemy kind that dealt the last hit", "runs");
    deaths.Categories(kindList);
    md += "What ended the runs (the kind of enemy that dealt the last hit):\n\n| profile |";
    for (const std::string& k : kindList) md += " " + k + " |";
    md += "\n|---|";
    for (size_t k = 0; k < kindList.size(); ++k) md += "---|";
    md += "\n";
    for (size_t p = 0; p < kProfiles.size(); ++p) {
      Series s{kProfiles[p].label, Series::Kind::Bars, {}};
      md += "| " + kProfiles[p].label + " |";
      for (size_t k = 0; k < kindList.size(); ++k) {
        int n = 0;
        // Must name a run exactly as the set above was filled, or the run would be counted in no
        // column.
        for (const Run& r : byProfile[p]) n += (r.capped ? "alive at cap" : r.cause) == kindList[k] ? 1 : 0;
        s.points.push_back({static_cast<double>(k), static_cast<double>(n)});
        md += " " + std::to_string(n) + " |";
      }
      md += "\n";
      deaths.Add(s);
    }
    md += "\n";
    WriteFile(o.out + "/deaths-" + level.name + ".svg", deaths.Svg());

    Plot cash("Cash earned per minute on " + level.file, "profile", "cash per minute (median of runs)");
    std::vector<std::string> labels;
    // One series with a bar per profile, unlike the charts above, which have a series per profile.
    Series cashSeries{"median", Series::Kind::Bars, {}};
    for (size_t p = 0; p < kProfiles.size(); ++p) {
      std::vector<double> perMinute;
      for (const Run& r : byProfile[p]) perMinute.push_back(lh::balance::CashPerMinute(r));
      labels.push_back(kProfiles[p].name);
      cashSeries.points.push_back({static_cast<double>(p), lh::balance::Median(perMinute)});
    }
    cash.Categories(labels);
    cash.Add(cashSeries);
    WriteFile(o.out + "/cash-" + level.name + ".svg", cash.Svg());

    // The difficulty as the game applied it, from the fresh save's run that went furthest.
    const Run* furthest = nullptr;
    // Only a higher score replaces the pick, so on a tie the run with the lowest seed is shown.
    for (const Run& r : byProfile[0])
      if (!furthest || r.score > furthest->score) furthest = &r;
    Plot difficulty("Difficulty on " + level.file + " (as applied in the longest fresh-save run)", "score",
                    "seconds, or speed units");
    // With no difficulty recorded, the plot is still written, just without series, so the report's
    // link to it holds. The check also guarantees the last point that is read below.
    if (furthest && !furthest->difficulty.empty()) {
      // Drawn as steps, because each value holds until the next recorded change.
      Series frequency{"spawn frequency (s)", Series::Kind::Steps, {}}, speed{"speed bonus", Series::Kind::Steps, {}},
          air{"air time (s)", Series::Kind::Steps, {}};
      for (const auto& d : furthest->difficulty) {
        frequency.points.push_back({static_cast<double>(d.score), d.spawnFrequency});
        speed.points.push_back({static_cast<double>(d.score), d.speedBonus});
        air.points.push_back({static_cast<double>(d.score), d.airTime});
      }
      // Carries the last values on to the run's final score: if the last change came at 300 and
      // the run ended at 420, a point at 420 repeats the value, so the line does not stop at 300.
      for (Series* s : {&frequency, &speed, &air})
        s->points.push_back({static_cast<double>(furthest->score), s->points.back().y});
      difficulty.Add(frequency), difficulty.Add(speed), difficulty.Add(air);
    }
    WriteFile(o.out + "/difficulty-" + level.name + ".svg", difficulty.Svg());

    // These names must match the files written above. The links are relative, as the report lies
    // in the same directory as its plots.
    for (const char* plot : {"survival", "scores", "deaths", "cash", "difficulty"})
      md += std::string("![") + plot + " on " + level.file + "](" + plot + "-" + level.name + ".svg)\n\n";
  }
  WriteFile(o.out + "/report.md", md);
  std::printf("lanehop_balance: wrote %s/report.md and its plots in %.0f s\n", o.out.c_str(), wall);
  return 0;
}
