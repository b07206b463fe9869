// `make bench-desktop`: the game and the floors (bench/floor.cpp), side by side on one X
// display, in interleaved rounds, for the default renderer and --software; prints medians
// and round-by-round ratios. Run it under `xvfb-run -a`.
//
//   lanehop_bench_desktop --game BIN --floor BIN --hook LIB --stress LEVEL
//                         [--rounds N] [--play S] [--warmup S] [--stress-seconds S]
//                         [--crowd N] [--gl] [--scene ASSETS_DIR] [--baseline BIN]
//
// --baseline BIN runs another build of the game (say, the one before a change) in the same
// rounds, interleaved with the rest, and adds a table of this build against it (with --gl
// it must take --renderer too).
// --gl also measures the game with --renderer gl (the default picks SDL's software renderer
// where OpenGL is llvmpipe, as under Xvfb), against the same floors as the default.
// Three floors: the 50-sprite floor (`lanehop_floor --sprites 50`), the strict bare floor
// (the same 50 sprites with no sound device and a cap that sleeps once to each deadline:
// `--strict`), and with --scene the honest scene floor. The crowd rows put N of the game's
// turning enemies on screen (default 5000, over LEVEL's backdrop) against the floor with N
// sprites.
//
// Every program is watched the same way from outside: the present hook (LD_PRELOAD) says
// when its first present returned and what a window of its presents cost; the launch is
// the moment before the fork, the peak RSS comes from wait4. The game plays the real level
// with the bot (a script presses Play, and Play again whenever a run is over); the stress
// rows run the game on LEVEL (a thousand sprites on screen) and the floor with 1000 sprites.
// With --scene, every round also plays the floor drawing the game's own screen from the
// pictures in ASSETS_DIR (`lanehop_floor --scene`), its rasters kept between launches as the
// game keeps its own; one unmeasured launch of each program before the rounds fills both caches.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

struct Settings {
  std::string game, floor, hook, stress, scene;
  std::string baseline;  // another build of the game, interleaved with this one
  int rounds = 7, crowd = 5000;
  bool gl = false;  // also the game with --renderer gl
  double play = 15.0, warmup = 1.0, stressSeconds = 5.0;
};

// What one run of a program gave; NaN where it gave nothing.
struct Sample {
  double launchMs = NAN, rssMb = NAN, cpuPercent = NAN, cpuMsPerFrame = NAN, fps = NAN;
};

class Runner {
 public:
  explicit Runner(const Settings& s) : settings_(s) {
    char pattern[] = "/tmp/lanehop-bench-desktop-XXXXXX";
    if (!mkdtemp(pattern)) {
      std::perror("lanehop_bench_desktop: mkdtemp");
      std::exit(1);
    }
    root_ = pattern;
    // Play from the first frames, and again whenever a run is over (a click on a hidden
    // button is only an information line in the game's log).
    std::ofstream script(root_ / "play.txt");
    script << "2 click Canvas/MainMenu/Play\n";
    for (int frame = 60; frame < 60 * 600; frame += 30) script << frame << " click Canvas/EndMenu/Panel/PlayAgain\n";
    fs::create_directories(root_ / "raster-cache");
  }

  // The crowd level: the stress level's backdrop with `count` of the game's enemies (the level's
  // Enemy: picture, collider, damage, mover and turn; standing, so they stay on screen)
  // spread over the view by a fixed sequence in place of its sprites. Their colliders overlap:
  // a step costs more than the 1/60 s it stands for. Empty when the level has no sprite lines.
  std::string WriteCrowd(const std::string& stress, int count) {
    std::ifstream in(stress);
    std::vector<std::string> head, tail;
    bool sprites = false;
    for (std::string line; std::getline(in, line);) {
      if (line.find("\"name\": \"Sprite") != std::string::npos)
        sprites = true;
      else
        (sprites ? tail : head).push_back(line);
    }
    if (!sprites) return {};
    fs::path file = root_ / "crowd.json";
    std::ofstream out(file);
    for (const std::string& line : head) out << line << "\n";
    uint32_t seed = 20270105;
    auto next = [&seed](double lo, double hi) {
      seed = seed * 1664525u + 1013904223u;
      return lo + (hi - lo) * static_cast<double>(seed >> 8) / 16777216.0;
    };
    for (int i = 0; i < count; ++i) {
      const double x = next(-7.6, 7.6), y = next(-4.1, 4.1);
      char line[768];
      std::snprintf(line, sizeof line,
                    "    { \"name\": \"Enemy%d\", \"tag\": \"Enemy\", \"position\": [%.2f, %.2f], \"components\": [ "
                    "{ \"class\": \"SpriteDisplay\", \"sprite\": \"sprites/enemy.svg\", \"size\": [0.9, 0.9], "
                    "\"sortingOrder\": 10 }, { \"class\": \"Collider2D\", \"shape\": \"Circle\", \"radius\": 0.36 }, "
                    "{ \"class\": \"Damage\", \"damageType\": \"EnemyBody\", \"damageAmount\": 25 }, "
                    "{ \"class\": \"MoveInDirection\", \"direction\": [-1, 0], \"speed\": 0 }, "
                    "{ \"class\": \"Rotate\", \"rotateSpeed\": %d } ] }%s\n",
                    i, x, y, i % 2 ? -360 : 360, i + 1 < count ? "," : "");
      out << line;
    }
    for (const std::string& line : tail) out << line << "\n";
    return out ? file.string() : std::string();
  }

  // One run: `args` after the program; watched for `window` seconds after the warm-up.
  Sample Run(const std::string& name, const std::vector<std::string>& args, double window) {
    fs::path dir = root_ / (name + "-" + std::to_string(++runs_));
    fs::create_directories(dir);
    std::vector<std::string> argv = args;
    for (std::string& a : argv)
      if (a == "@data")
        a = (dir / "data").string();
      else if (a == "@script")
        a = (root_ / "play.txt").string();
      else if (a == "@cache")
        a = (root_ / "raster-cache").string();

    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return Fail(name, dir, "no pipe");
    const int64_t launched = NowNs();
    pid_t pid = fork();
    if (pid == 0) {
      // The hook's end of the pipe is fd 3 in the program; the rest of its output goes to a file.
      dup2(pipe[1], 3);
      int out = ::open((dir / "output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
      }
      setenv("LD_PRELOAD", settings_.hook.c_str(), 1);
      setenv("LANEHOP_BENCH_FD", "3", 1);
      setenv("LANEHOP_BENCH_WARMUP", std::to_string(settings_.warmup).c_str(), 1);
      setenv("LANEHOP_BENCH_WINDOW", std::to_string(window).c_str(), 1);
      setenv("ALSOFT_DRIVERS", "null", 0);  // a sound device that plays to nothing, for both alike
      std::vector<char*> cargv;
      cargv.push_back(const_cast<char*>(argv[0].c_str()));
      for (size_t i = 1; i < argv.size(); ++i) cargv.push_back(const_cast<char*>(argv[i].c_str()));
      cargv.push_back(nullptr);
      execv(cargv[0], cargv.data());
      std::perror("exec");
      _exit(127);
    }
    ::close(pipe[1]);
    if (pid < 0) {
      ::close(pipe[0]);
      return Fail(name, dir, "cannot fork");
    }

    Sample sample;
    std::string buffer;
    bool windowSeen = false;
    const int64_t giveUp = launched + static_cast<int64_t>((settings_.warmup + window + 60.0) * 1e9);
    while (!windowSeen) {
      int64_t left = (giveUp - NowNs()) / 1000000;
      if (left <= 0) break;
      pollfd p{pipe[0], POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 1000))) <= 0) continue;
      char chunk[256];
      ssize_t got = ::read(pipe[0], chunk, sizeof chunk);
      if (got <= 0) break;  // the program ended
      buffer.append(chunk, static_cast<size_t>(got));
      for (size_t nl; (nl = buffer.find('\n')) != std::string::npos; buffer.erase(0, nl + 1)) {
        std::istringstream line(buffer.substr(0, nl));
        std::string what;
        line >> what;
        if (what == "first") {
          long long ns = 0;
          line >> ns;
          sample.launchMs = static_cast<double>(ns - launched) / 1e6;
        } else if (what == "window") {
          long long presents = 0, ns = 0, cpuUs = 0;
          line >> presents >> ns >> cpuUs;
          if (presents > 0 && ns > 0) {
            sample.fps = static_cast<double>(presents) / (static_cast<double>(ns) / 1e9);
            sample.cpuPercent = 100.0 * static_cast<double>(cpuUs) * 1e3 / static_cast<double>(ns);
            sample.cpuMsPerFrame = static_cast<double>(cpuUs) / 1e3 / static_cast<double>(presents);
          }
          windowSeen = true;
        }
      }
    }
    ::close(pipe[0]);

    // Closed as a window manager would: SDL turns SIGTERM into a quit.
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    const int64_t killAt = NowNs() + 10 * 1000000000LL;
    for (;;) {
      pid_t done = wait4(pid, &status, WNOHANG, &usage);
      if (done == pid) break;
      if (done < 0 && errno != EINTR) break;
      if (NowNs() > killAt) {
        kill(pid, SIGKILL);
        wait4(pid, &status, 0, &usage);
        break;
      }
      usleep(2000);
    }
    sample.rssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kB
    if (!windowSeen) return Fail(name, dir, "no window of presents");
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return sample;
  }

 private:
  Sample Fail(const std::string& name, const fs::path& dir, const char* why) {
    ++failures_;
    std::fprintf(stderr, "  %s: %s; its output is in %s\n", name.c_str(), why, dir.c_str());
    return {};
  }

  const Settings& settings_;
  fs::path root_;
  int runs_ = 0;
  int failures_ = 0;
};

double Median(std::vector<double> v) {
  std::erase_if(v, [](double x) { return std::isnan(x); });
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

std::string Format(double value, int decimals) {
  if (std::isnan(value)) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Median with the range of the rounds: "241 (236-260)".
std::string Spread(const std::vector<double>& v, int decimals) {
  std::vector<double> seen;
  for (double x : v)
    if (!std::isnan(x)) seen.push_back(x);
  if (seen.empty()) return "-";
  auto [lo, hi] = std::minmax_element(seen.begin(), seen.end());
  return Format(Median(seen), decimals) + " (" + Format(*lo, decimals) + "-" + Format(*hi, decimals) + ")";
}

struct Pair {
  std::vector<Sample> game, floor;
};

bool Option(int argc, char** argv, int& i, const char* name, std::string& out) {
  if (std::strcmp(argv[i], name) != 0 || i + 1 >= argc) return false;
  out = argv[++i];
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  for (int i = 1; i < argc; ++i) {
    std::string v;
    if (Option(argc, argv, i, "--game", s.game) || Option(argc, argv, i, "--baseline", s.baseline) ||
        Option(argc, argv, i, "--floor", s.floor) || Option(argc, argv, i, "--hook", s.hook) ||
        Option(argc, argv, i, "--stress", s.stress) || Option(argc, argv, i, "--scene", s.scene))
      continue;
    if (Option(argc, argv, i, "--rounds", v) && (s.rounds = std::atoi(v.c_str())) > 0) continue;
    if (Option(argc, argv, i, "--play", v) && (s.play = std::atof(v.c_str())) > 0) continue;
    if (Option(argc, argv, i, "--warmup", v) && (s.warmup = std::atof(v.c_str())) >= 0) continue;
    if (Option(argc, argv, i, "--stress-seconds", v) && (s.stressSeconds = std::atof(v.c_str())) > 0) continue;
    if (Option(argc, argv, i, "--crowd", v) && (s.crowd = std::atoi(v.c_str())) > 0) continue;
    if (std::strcmp(argv[i], "--gl") == 0) {
      s.gl = true;
      continue;
    }
    std::fprintf(
        stderr,
        "usage: lanehop_bench_desktop --game BIN --floor BIN --hook LIB --stress LEVEL [--rounds N] "
        "[--play S] [--warmup S] [--stress-seconds S] [--crowd N] [--gl] [--scene ASSETS_DIR] [--baseline BIN]\n");
    return 2;
  }
  if (s.game.empty() || s.floor.empty() || s.hook.empty() || s.stress.empty()) {
    std::fprintf(stderr, "lanehop_bench_desktop: --game, --floor, --hook and --stress are needed\n");
    return 2;
  }
  for (std::string* path : {&s.game, &s.floor, &s.hook, &s.stress, &s.baseline}) {
    if (path->empty()) continue;  // no baseline
    std::error_code error;
    fs::path absolute = fs::absolute(*path, error);
    if (error || !fs::exists(absolute)) {
      std::fprintf(stderr, "lanehop_bench_desktop: %s not found\n", path->c_str());
      return 2;
    }
    *path = absolute.string();
  }
  if (!s.scene.empty()) {
    std::error_code error;
    fs::path absolute = fs::absolute(s.scene, error);
    if (error || !fs::is_directory(absolute / "sprites")) {
      std::fprintf(stderr, "lanehop_bench_desktop: %s is not the game's assets folder (no sprites/ in it)\n",
                   s.scene.c_str());
      return 2;
    }
    s.scene = absolute.string();
  }
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "lanehop_bench_desktop: no X display; run it under xvfb-run -a\n");
    return 2;
  }

  Runner runner(s);
  const std::string crowd = runner.WriteCrowd(s.stress, s.crowd);
  if (crowd.empty()) {
    std::fprintf(stderr, "lanehop_bench_desktop: %s has no sprite lines to make a crowd of\n", s.stress.c_str());
    return 2;
  }
  // The game's renderers: its default (auto), --software, and with --gl also --renderer gl
  // (against the floors' accelerated renderer, as the default is).
  const char* renderers[] = {"default", "software", "gl"};
  const char* columns[] = {"default", "--software", "--renderer gl"};
  const int kinds = s.gl ? 3 : 2;
  Pair play[3], strict[3], scene[3], stress[3], crowded[3];
  Pair base[3], baseStress[3], baseCrowd[3];  // .game this build, .floor the baseline
  auto gameArgs = [&](int r, const std::string& level, bool baseline = false) {
    std::vector<std::string> a = {
        baseline ? s.baseline : s.game, "--data-dir", "@data", "--seed", "1", "--frames", "1000000"};
    if (!level.empty()) {
      a.insert(a.end(), {"--level", level});
    } else {
      a.insert(a.end(), {"--autoplay", "--input", "@script"});
    }
    if (r == 1) a.push_back("--software");
    if (r == 2) a.insert(a.end(), {"--renderer", "gl"});
    return a;
  };
  auto floorArgs = [&](bool software, int sprites, bool strictly) {
    std::vector<std::string> a = {s.floor, "--sprites", std::to_string(sprites)};
    if (strictly) a.push_back("--strict");
    if (software) a.push_back("--software");
    return a;
  };
  auto sceneArgs = [&](bool software) {
    std::vector<std::string> a = {s.floor, "--scene", s.scene, "--raster-cache", "@cache"};
    if (software) a.push_back("--software");
    return a;
  };
  // Filled caches, as a player's second launch finds them (the game keeps its rasters in the
  // user's cache directory).
  for (int r = 0; r < 2; ++r) {
    runner.Run("prime-game", gameArgs(r, ""), 0.2);
    runner.Run("prime-crowd", gameArgs(r, crowd), 0.2);
    if (!s.baseline.empty()) runner.Run("prime-baseline", gameArgs(r, "", true), 0.2);
    if (!s.scene.empty()) runner.Run("prime-scene", sceneArgs(r == 1), 0.2);
  }
  for (int round = 1; round <= s.rounds; ++round) {
    std::fprintf(stderr, "round %d of %d\n", round, s.rounds);
    for (int r = 0; r < kinds; ++r) {
      const bool software = r == 1;
      const std::string name = renderers[r];
      // Interleaved: which goes first changes every round (the order turns by one a round).
      // The players of a round: the game, the floor, the strict floor, the scene floor (with
      // --scene) and the baseline (with --baseline).
      std::vector<int> players = {0, 1, 2};
      if (!s.scene.empty()) players.push_back(3);
      if (!s.baseline.empty()) players.push_back(4);
      const int count = static_cast<int>(players.size());
      for (int k = 0; k < count; ++k) {
        switch (players[static_cast<size_t>((k + round - 1) % count)]) {
          case 0:
            play[r].game.push_back(runner.Run("game-" + name, gameArgs(r, ""), s.play));
            break;
          case 1:
            play[r].floor.push_back(runner.Run("floor-" + name, floorArgs(software, 50, false), s.play));
            break;
          case 2:
            strict[r].floor.push_back(runner.Run("floor-strict-" + name, floorArgs(software, 50, true), s.play));
            break;
          case 3:
            scene[r].floor.push_back(runner.Run("floor-scene-" + name, sceneArgs(software), s.play));
            break;
          default:
            base[r].floor.push_back(runner.Run("baseline-" + name, gameArgs(r, "", true), s.play));
            break;
        }
      }
      const int loaded = s.baseline.empty() ? 2 : 3;
      for (int k = 0; k < loaded; ++k) {
        switch ((k + round - 1) % loaded) {
          case 0:
            stress[r].game.push_back(runner.Run("game-stress-" + name, gameArgs(r, s.stress), s.stressSeconds));
            crowded[r].game.push_back(runner.Run("game-crowd-" + name, gameArgs(r, crowd), s.stressSeconds));
            break;
          case 1:
            stress[r].floor.push_back(
                runner.Run("floor-stress-" + name, floorArgs(software, 1000, false), s.stressSeconds));
            crowded[r].floor.push_back(
                runner.Run("floor-crowd-" + name, floorArgs(software, s.crowd, false), s.stressSeconds));
            break;
          default:
            baseStress[r].floor.push_back(
                runner.Run("baseline-stress-" + name, gameArgs(r, s.stress, true), s.stressSeconds));
            baseCrowd[r].floor.push_back(
                runner.Run("baseline-crowd-" + name, gameArgs(r, crowd, true), s.stressSeconds));
            break;
        }
      }
      auto say = [&](const char* what, const Sample& x) {
        std::fprintf(stderr, "  %-8s %-12s %s ms, %s MB, %s%%, %s fps\n", renderers[r], what,
                     Format(x.launchMs, 0).c_str(), Format(x.rssMb, 0).c_str(), Format(x.cpuPercent, 0).c_str(),
                     Format(x.fps, 2).c_str());
      };
      say("game", play[r].game.back());
      say("floor", play[r].floor.back());
      say("strict floor", strict[r].floor.back());
      if (!s.scene.empty()) say("scene floor", scene[r].floor.back());
      std::fprintf(stderr, "  %-8s crowd of %d: game %s fps, floor %s fps\n", renderers[r], s.crowd,
                   Format(crowded[r].game.back().fps, 1).c_str(), Format(crowded[r].floor.back().fps, 1).c_str());
    }
  }

  struct Row {
    const char* measure;
    double Sample::*field;
    int decimals;
    bool onStress;
  };
  const Row rows[] = {
      {"launch to first present (ms)", &Sample::launchMs, 0, false},
      {"peak RSS (MB)", &Sample::rssMb, 1, false},
      {"CPU while playing (% of a core)", &Sample::cpuPercent, 1, false},
      {"CPU per frame (ms)", &Sample::cpuMsPerFrame, 2, false},
      {"presents per second", &Sample::fps, 2, false},
      {"1,000 sprites on screen (fps)", &Sample::fps, 1, true},
      {"crowd on screen (fps)", &Sample::fps, 1, true},
  };
  // One table: Lanehop's samples against a floor's (or the baseline's), round by round.
  auto table = [&](const Pair* pairs, bool withStress, const Pair* stressed = nullptr, const Pair* crowds = nullptr,
                   const char* against = "floor") {
    if (!stressed) stressed = stress;
    if (!crowds) crowds = crowded;
    std::printf("| measure | renderer | Lanehop | %s | ratio |\n|---|---|---|---|---|\n", against);
    for (const Row& row : rows) {
      if (row.onStress && !withStress) continue;
      for (int r = 0; r < kinds; ++r) {
        const bool crowdRow = row.onStress && std::strcmp(row.measure, "crowd on screen (fps)") == 0;
        const Pair& pair = crowdRow ? crowds[r] : row.onStress ? stressed[r] : pairs[r];
        std::vector<double> game, floor, ratio;
        for (size_t i = 0; i < pair.game.size() && i < pair.floor.size(); ++i) {
          double g = pair.game[i].*row.field, f = pair.floor[i].*row.field;
          game.push_back(g);
          floor.push_back(f);
          ratio.push_back(std::isnan(g) || std::isnan(f) || f == 0.0 ? NAN : g / f);
        }
        double median = Median(ratio);
        const std::string measure =
            crowdRow ? Format(s.crowd, 0) + " turning enemies on screen (fps)" : std::string(row.measure);
        std::printf("| %s | %s | %s | %s | %s |\n", measure.c_str(), columns[r], Spread(game, row.decimals).c_str(),
                    Spread(floor, row.decimals).c_str(), std::isnan(median) ? "-" : (Format(median, 2) + "x").c_str());
      }
    }
  };
  for (int r = 0; r < kinds; ++r) {
    strict[r].game = play[r].game;  // the same runs of the game, against each floor
    scene[r].game = play[r].game;
  }
  std::printf(
      "\nLanehop against the floor (50 sprites), %d rounds, %.0f s of play (after %.0f s) with the bot; medians\n"
      "(range), ratio = median of the rounds' Lanehop/floor ratios\n\n",
      s.rounds, s.play, s.warmup);
  table(play, true);
  std::printf(
      "\nLanehop against the strict bare floor (the same 50 sprites, no sound device, a cap that sleeps to each\n"
      "deadline), the same runs of the game\n\n");
  table(strict, false);
  if (!s.scene.empty()) {
    std::printf(
        "\nLanehop against the honest scene floor, drawing the same screen (the floor --scene: sky, hills and\n"
        "ground scrolling, the hero, two enemies and a pickup, the HUD; no clear under the sky, opaque rows\n"
        "unblended, no depth buffer, its rasters cached), the same runs of the game\n\n");
    table(scene, false);
  }
  if (!s.baseline.empty()) {
    for (int r = 0; r < kinds; ++r) {
      base[r].game = play[r].game;
      baseStress[r].game = stress[r].game;
      baseCrowd[r].game = crowded[r].game;
    }
    std::printf(
        "\nThis build against the baseline (%s), interleaved in the same rounds; ratio = median of the\n"
        "rounds' this-build/baseline ratios\n\n",
        s.baseline.c_str());
    table(base, true, baseStress, baseCrowd, "baseline");
  }
  return 0;
}
