/*
 * Turns the command line into an Options struct and holds the help and version texts. ParseOptions
 * walks the arguments once from left to right, matches each against the exact option names, has
 * Number convert the numeric values, and stops at the first mistake with a message in `error`. An
 * option given twice keeps its later value, since each branch simply overwrites its field. The
 * rule that ties the bot's settings together waits until the loop has ended, so it does not depend
 * on the order of the options.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace lh::app {
namespace {

// Succeeds only when the whole text is one number that fits T: "12" passes, while "12s", " 12" and
// "+12" fail, and so does an integer too large for T. For an unsigned T a minus sign is refused as
// well, so a seed of "-1" is an error and does not wrap round.
template <class T>
bool Number(std::string_view text, T& out) {
  // Reached by a window size with one side left out: "x720" passes an empty width here.
  if (text.empty()) return false;
  if constexpr (std::is_floating_point_v<T>) {
    // std::from_chars for floats needs GCC 11+, which we have; it also refuses "1e", "nan" spelled oddly.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars reads "inf" and "nan" as floats. Refusing them here matters to the callers,
    // because a NaN is neither below a minimum nor above a maximum and would slip through tests
    // such as s < 0.
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
  } else {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
  }
}

}  // namespace

// The limits and defaults in this text are typed by hand, as they are in the error messages of
// ParseOptions, so a change to kMinDt, kMaxBotReaction, kMaxBotRuns or a default in Options has to
// be repeated here. ParseOptions has no branch for --help or --version and reports them as unknown
// options.
const char* Usage() {
  return "usage: lanehop [options]\n"
         "  (no options)        play in a window\n"
         "  --help              print this help and exit\n"
         "  --version           print the version and exit\n"
         "  --headless          no window, no sound, fixed time step, as fast as possible\n"
         "  --frames N          stop after N frames (in a window: N steps of 1/60 s)\n"
         "  --seconds S         stop after S seconds of steps (paused ones too)\n"
         "  --dt S              time step of a headless frame, 0.0001 to 1 (default 1/60)\n"
         "  --seed N            seed of the random numbers\n"
         "  --data-dir DIR      where progress is saved (default: the per-user data directory)\n"
         "  --level FILE        the level to run (default: level.json in the assets)\n"
         "  --assets DIR        the assets directory\n"
         "  --input FILE        scripted input: lines of \"FRAME press NAME\", \"FRAME release BUTTON\",\n"
         "                      \"FRAME axis NAME VALUE\", \"FRAME click OBJECT/PATH\", \"FRAME slide OBJECT/PATH VALUE\"\n"
         "                      or \"FRAME key KEYNAME\"\n"
         "  --autoplay          let the bot play: it clicks Play, plays one run and stays on the end screen\n"
         "  --bot KIND          the bot that plays: good (the default) or random (taps at random, no menus);\n"
         "                      --bot alone also turns on --autoplay\n"
         "  --bot-reaction S    the good bot's reaction time, 0 to 2 seconds (default 0.15)\n"
         "  --bot-runs N        runs the good bot plays, each further one by Play again (default 1)\n"
         "  --state-out FILE    write a JSON report of the game at exit\n"
         "  --screenshot FILE   save the last frame as PNG\n"
         "  --record FILE       write a replay of the run (its seed, level, save and input)\n"
         "  --replay FILE       play a replay back (in a temporary data directory unless\n"
         "                      --data-dir names a new one)\n"
         "  --window WxH        window size (default 1280x720)\n"
         "  --fullscreen        start fullscreen (F11 toggles)\n"
         "  --renderer KIND     how the window draws: gl, software or auto (the default: software\n"
         "                      where OpenGL itself draws on the processor, such as Mesa's llvmpipe)\n"
         "  --software          the same as --renderer software\n"
         "  --verbose           print the log on the terminal too (it always goes to lanehop.log\n"
         "                      in the data directory, lanehop.2.log for a copy that does not save)\n";
}

#ifndef LH_VERSION
#define LH_VERSION "unknown"
#endif

// The pieces are joined as adjacent literals at compile time, so LH_VERSION has to be defined as a
// quoted string, not as a bare word.
const char* VersionLine() { return "lanehop " LH_VERSION "\n"; }

// Fields are written as their options are read, so after a false return `o` may hold the values
// that came before the mistake and should not be used.
bool ParseOptions(int argc, const char* const* argv, Options& o, std::string& error) {
  bool botTuned = false;  // --bot-reaction or --bot-runs given
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Moves `i` on to the value, so the loop does not read that word again as an option. The next
    // word is taken whatever it looks like: "--seed --headless" is a bad seed, not two options.
    auto value = [&](std::string_view& out) {
      if (i + 1 >= argc) {
        error = std::string(arg) + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    auto bad = [&](std::string_view v) {
      error = "bad value for " + std::string(arg) + ": " + std::string(v);
      return false;
    };
    std::string_view v;
    if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--autoplay") {
      o.autoplay = true;
    } else if (arg == "--bot") {
      if (!value(v)) return false;
      if (v != "good" && v != "random") {
        error = "bad value for --bot: " + std::string(v) + " (good or random)";
        return false;
      }
      o.autoplay = true;
      // Assigned both ways, so a later "--bot good" undoes an earlier "--bot random"; autoplay
      // stays on in either case.
      o.randomBot = v == "random";
    } else if (arg == "--bot-reaction") {
      float s = 0;
      if (!value(v)) return false;
      if (!Number(v, s) || s < 0.0f || s > Options::kMaxBotReaction) {
        error = "bad value for --bot-reaction: " + std::string(v) + " (0 to 2 seconds)";
        return false;
      }
      o.botReaction = s;
      botTuned = true;
    } else if (arg == "--bot-runs") {
      int n = 0;
      if (!value(v)) return false;
      if (!Number(v, n) || n < 1 || n > Options::kMaxBotRuns) {
        error = "bad value for --bot-runs: " + std::string(v) + " (1 to 100000)";
        return false;
      }
      o.botRuns = n;
      botTuned = true;
    } else if (arg == "--software") {
      o.renderer = Options::Renderer::kSoftware;
    } else if (arg == "--renderer") {
      if (!value(v)) return false;
      if (v == "auto")
        o.renderer = Options::Renderer::kAuto;
      else if (v == "gl")
        o.renderer = Options::Renderer::kGl;
      else if (v == "software")
        o.renderer = Options::Renderer::kSoftware;
      else {
        error = "bad value for --renderer: " + std::string(v) + " (gl, software or auto)";
        return false;
      }
    } else if (arg == "--fullscreen") {
      o.fullscreen = true;
    } else if (arg == "--verbose") {
      o.verbose = true;
    } else if (arg == "--frames") {
      int64_t n = 0;
      if (!value(v)) return false;
      // Zero is accepted and is not the same as leaving the option out, because the field is an
      // optional: 0 sets a limit, no option sets none.
      if (!Number(v, n) || n < 0) return bad(v);
      o.frames = n;
    } else if (arg == "--seconds") {
      double s = 0;
      if (!value(v)) return false;
      if (!Number(v, s) || s < 0) return bad(v);
      o.seconds = s;
    } else if (arg == "--dt") {
      float dt = 0;
      if (!value(v)) return false;
      if (!Number(v, dt) || dt < Options::kMinDt || dt > Options::kMaxDt) {
        error = "bad value for --dt: " + std::string(v) + " (a time step from 0.0001 to 1 second)";
        return false;
      }
      o.dt = dt;
    } else if (arg == "--seed") {
      uint64_t seed = 0;
      if (!value(v)) return false;
      if (!Number(v, seed)) return bad(v);
      o.seed = seed;
    } else if (arg == "--window") {
      if (!value(v)) return false;
      size_t x = v.find('x');
      // "1280x720" splits at the first x into "1280" and "720"; "1280x720x2" fails because "720x2"
      // is not a whole number. Both sizes are read straight into `o`, and the range tests after
      // them rely on the || order, which stops at the first part that does not parse.
      if (x == std::string_view::npos || !Number(v.substr(0, x), o.width) || !Number(v.substr(x + 1), o.height) ||
          o.width < 160 || o.height < 90 || o.width > 16384 || o.height > 16384)
        return bad(v);
    } else if (arg == "--data-dir" || arg == "--level" || arg == "--assets" || arg == "--input" ||
               arg == "--state-out" || arg == "--screenshot" || arg == "--record" || arg == "--replay") {
      if (!value(v)) return false;
      if (v.empty()) return bad(v);
      std::string s(v);
      // A path option needs its name in the condition above and its own assignment here. With only
      // the first it would be accepted and its value dropped. The paths are stored as given;
      // whether they exist is not looked at during parsing.
      if (arg == "--data-dir") o.dataDir = s;
      if (arg == "--level") o.level = s;
      if (arg == "--assets") o.assets = s;
      if (arg == "--input") o.inputFile = s;
      if (arg == "--state-out") o.stateOut = s;
      if (arg == "--screenshot") o.screenshot = s;
      if (arg == "--record") o.record = s;
      if (arg == "--replay") o.replay = s;
    } else {
      // Names must match exactly, so "--seed=5" ends here too: a value is a separate word.
      error = "unknown option " + std::string(arg);
      return false;
    }
  }
  // Settings of a bot that would not use them are a mistake, not something to ignore.
  if (botTuned && (!o.autoplay || o.randomBot)) {
    error = o.autoplay ? "--bot-reaction and --bot-runs are for the good bot, not --bot random"
                       : "--bot-reaction and --bot-runs need --autoplay";
    return false;
  }
  return true;
}

}  // namespace lh::app
