// `make bench-desktop`: the game and the floor (bench/floor.cpp), side by side on one X
// display, in interleaved rounds, for the default renderer and --software; prints medians
// and round-by-round ratios. Run it under `xvfb-run -a`.
//
//   lanehop_bench_desktop --game BIN --floor BIN --hook LIB --stress LEVEL
//                         [--rounds N] [--play S] [--warmup S] [--stress-seconds S]
//                         [--scene ASSETS_DIR]
//
// Every program is watched the same way from outside: the present hook (LD_PRELOAD) says
// when its first present returned and what a window of its presents cost; the launch is
// the moment before the fork, the peak RSS comes from wait4. The game plays the real level
// with the bot (a script presses Play, and Play again whenever a run is over); the stress
// rows run the game on LEVEL (a thousand sprites on screen) and the floor with 1000 sprites.
// With --scene, every round also plays the floor drawing the game's own screen from the
// pictures in ASSETS_DIR (`lanehop_floor --scene`), and a second table sets the game against it.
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
  int rounds = 7;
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
  }
  ~Runner() {
    std::error_code ignored;
    if (failures_ == 0) fs::remove_all(root_, ignored);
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
    if (Option(argc, argv, i, "--game", s.game) || Option(argc, argv, i, "--floor", s.floor) ||
        Option(argc, argv, i, "--hook", s.hook) || Option(argc, argv, i, "--stress", s.stress) ||
        Option(argc, argv, i, "--scene", s.scene))
      continue;
    if (Option(argc, argv, i, "--rounds", v) && (s.rounds = std::atoi(v.c_str())) > 0) continue;
    if (Option(argc, argv, i, "--play", v) && (s.play = std::atof(v.c_str())) > 0) continue;
    if (Option(argc, argv, i, "--warmup", v) && (s.warmup = std::atof(v.c_str())) >= 0) continue;
    if (Option(argc, argv, i, "--stress-seconds", v) && (s.stressSeconds = std::atof(v.c_str())) > 0) continue;
    std::fprintf(stderr,
                 "usage: lanehop_bench_desktop --game BIN --floor BIN --hook LIB --stress LEVEL [--rounds N] "
                 "[--play S] [--warmup S] [--stress-seconds S] [--scene ASSETS_DIR]\n");
    return 2;
  }
  if (s.game.empty() || s.floor.empty() || s.hook.empty() || s.stress.empty()) {
    std::fprintf(stderr, "lanehop_bench_desktop: --game, --floor, --hook and --stress are needed\n");
    return 2;
  }
  for (std::string* path : {&s.game, &s.floor, &s.hook, &s.stress}) {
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
  const char* renderers[] = {"default", "software"};
  Pair play[2], stress[2], scene[2];
  for (int round = 1; round <= s.rounds; ++round) {
    std::fprintf(stderr, "round %d of %d\n", round, s.rounds);
    for (int r = 0; r < 2; ++r) {
      bool software = r == 1;
      auto gameArgs = [&](bool onStress) {
        std::vector<std::string> a = {s.game, "--data-dir", "@data", "--seed", "1", "--frames", "1000000"};
        if (onStress) {
          a.insert(a.end(), {"--level", s.stress});
        } else {
          a.insert(a.end(), {"--autoplay", "--input", "@script"});
        }
        if (software) a.push_back("--software");
        return a;
      };
      auto floorArgs = [&](int sprites) {
        std::vector<std::string> a = {s.floor, "--sprites", std::to_string(sprites)};
        if (software) a.push_back("--software");
        return a;
      };
      auto sceneArgs = [&] {
        std::vector<std::string> a = {s.floor, "--scene", s.scene};
        if (software) a.push_back("--software");
        return a;
      };
      // Interleaved: which goes first changes every round (the order turns by one a round).
      const int players = s.scene.empty() ? 2 : 3;
      for (int k = 0; k < players; ++k) {
        int which = (k + round - 1) % players;
        if (which == 0)
          play[r].game.push_back(runner.Run(std::string("game-") + renderers[r], gameArgs(false), s.play));
        else if (which == 1)
          play[r].floor.push_back(runner.Run(std::string("floor-") + renderers[r], floorArgs(50), s.play));
        else
          scene[r].floor.push_back(runner.Run(std::string("floor-scene-") + renderers[r], sceneArgs(), s.play));
      }
      for (int k = 0; k < 2; ++k) {
        if ((k == 0) == (round % 2 == 1))
          stress[r].game.push_back(
              runner.Run(std::string("game-stress-") + renderers[r], gameArgs(true), s.stressSeconds));
        else
          stress[r].floor.push_back(
              runner.Run(std::string("floor-stress-") + renderers[r], floorArgs(1000), s.stressSeconds));
      }
      const Sample& g = play[r].game.back();
      const Sample& f = play[r].floor.back();
      std::fprintf(stderr, "  %-8s game %s ms, %s MB, %s%%, %s fps; floor %s ms, %s MB, %s%%, %s fps\n", renderers[r],
                   Format(g.launchMs, 0).c_str(), Format(g.rssMb, 0).c_str(), Format(g.cpuPercent, 0).c_str(),
                   Format(g.fps, 2).c_str(), Format(f.launchMs, 0).c_str(), Format(f.rssMb, 0).c_str(),
                   Format(f.cpuPercent, 0).c_str(), Format(f.fps, 2).c_str());
      if (!s.scene.empty()) {
        const Sample& c = scene[r].floor.back();
        std::fprintf(stderr, "  %-8s scene floor %s ms, %s MB, %s%%, %s fps\n", renderers[r],
                     Format(c.launchMs, 0).c_str(), Format(c.rssMb, 0).c_str(), Format(c.cpuPercent, 0).c_str(),
                     Format(c.fps, 2).c_str());
      }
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
  };
  // One table: Lanehop's samples against a floor's, round by round.
  auto table = [&](const Pair* pairs, bool withStress) {
    std::printf("| measure | renderer | Lanehop | floor | ratio |\n|---|---|---|---|---|\n");
    for (const Row& row : rows) {
      if (row.onStress && !withStress) continue;
      for (int r = 0; r < 2; ++r) {
        const Pair& pair = row.onStress ? stress[r] : pairs[r];
        std::vector<double> game, floor, ratio;
        for (size_t i = 0; i < pair.game.size() && i < pair.floor.size(); ++i) {
          double g = pair.game[i].*row.field, f = pair.floor[i].*row.field;
          game.push_back(g);
          floor.push_back(f);
          ratio.push_back(std::isnan(g) || std::isnan(f) || f == 0.0 ? NAN : g / f);
        }
        double median = Median(ratio);
        std::printf("| %s | %s | %s | %s | %s |\n", row.measure, r ? "--software" : "default",
                    Spread(game, row.decimals).c_str(), Spread(floor, row.decimals).c_str(),
                    std::isnan(median) ? "-" : (Format(median, 2) + "x").c_str());
      }
    }
  };
  std::printf(
      "\nLanehop against the floor, %d rounds, %.0f s of play (after %.0f s) with the bot; medians (range),\n"
      "ratio = median of the rounds' Lanehop/floor ratios\n\n",
      s.rounds, s.play, s.warmup);
  table(play, true);
  if (!s.scene.empty()) {
    std::printf(
        "\nLanehop against a floor drawing the same screen (the floor --scene: sky, hills and ground\n"
        "scrolling, the hero, two enemies and a pickup, the HUD), %d rounds, %.0f s of play (after %.0f s);\n"
        "medians (range), ratio = median of the rounds' Lanehop/floor ratios\n\n",
        s.rounds, s.play, s.warmup);
    for (int r = 0; r < 2; ++r) scene[r].game = play[r].game;  // the same runs of the game, against the scene
    table(scene, false);
  }
  return 0;
}
