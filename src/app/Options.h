// The command line of `lanehop`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lh::app {

struct Options {
  static constexpr float kMinDt = 1e-4f, kMaxDt = 1.0f;  // seconds
  static constexpr float kMaxBotReaction = 2.0f;         // seconds
  static constexpr int kMaxBotRuns = 100000;

  bool headless = false;
  std::optional<int64_t> frames;   // stop after this many frames
  std::optional<double> seconds;   // stop after this much game time
  float dt = 1.0f / 60.0f;         // the fixed time step of headless runs, kMinDt to kMaxDt
  std::optional<uint64_t> seed;    // else a fixed seed headless, a fresh one on the desktop
  std::string dataDir;             // else the per-user directory
  std::string level;               // else assets/level.json
  std::string assets;              // else the game's assets directory
  std::string inputFile;           // scripted input
  bool autoplay = false;
  // --- The bot (--autoplay, --bot KIND, --bot-reaction S, --bot-runs N) ---
  bool randomBot = false;      // the random tapper instead of the good bot
  float botReaction = 0.15f;   // the good bot's delay from seeing to acting, seconds
  int botRuns = 1;             // runs the good bot plays, then it stays on the end screen
  std::string stateOut;            // JSON state report at exit
  std::string screenshot;          // PNG of the last frame
  std::string record;              // write the run's replay here at exit
  std::string replay;              // play this replay back
  bool verbose = false;            // the log on the terminal too (it always goes to a log file)
  // The desktop's renderer: auto takes SDL's software renderer where the GL one is itself a
  // software rasteriser (Mesa's llvmpipe, softpipe, swrast), else GL.
  enum class Renderer { kAuto, kGl, kSoftware };
  Renderer renderer = Renderer::kAuto;  // --renderer; --software is --renderer software
  bool fullscreen = false;
  int width = 1280, height = 720;  // window size
};

// Parses argv; on a mistake returns false with `error` saying what was wrong.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);
const char* Usage();

// `lanehop --version`: the program's name and version, e.g. "lanehop 1.0.0".
const char* VersionLine();

}  // namespace lh::app
