#include "app/App.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "app/Autoplay.h"
#include "app/DemoBehaviours.h"
#include "app/ScriptedInput.h"
#include "app/StateReport.h"
#include "gameflow/GameClasses.h"
#include "gameflow/GameManager.h"
#include "platform/ClassRegistry.h"
#include "platform/LevelLoader.h"
#include "platform/Log.h"
#include "platform/Storage.h"
#include "platform/UiLayout.h"
#include "platform/World.h"
#include "platform/sdl/AudioBackend.h"
#include "platform/sdl/Desktop.h"

#ifndef LH_DEFAULT_ASSETS
#define LH_DEFAULT_ASSETS "assets"
#endif

namespace lh::app {
namespace {

constexpr float kMaxDesktopStep = 0.1f;  // a stall must not teleport anything
constexpr double kFrameCap = 1.0 / 60.0;

std::string AssetRoot(const Options& o) {
  if (!o.assets.empty()) return o.assets;
  if (Storage::Exists(LH_DEFAULT_ASSETS)) return LH_DEFAULT_ASSETS;
  return "assets";
}

std::string LevelPath(const Options& o, const std::string& assets) {
  if (!o.level.empty()) return o.level;
  std::string level = assets + "/level.json";
  return Storage::Exists(level) ? level : assets + "/demo/level.json";
}

std::string DataDirectory(const Options& o) {
  if (!o.dataDir.empty()) return o.dataDir;
  std::string error;
  std::string dir = sdl::UserDataDirectory(&error);
  if (dir.empty()) {
    Log::Error(Concat("No per-user data directory (", error, "); saving in the current directory"));
    return ".";
  }
  return dir;
}

bool WriteText(const std::string& path, const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  IoResult result = Storage::ReplaceAtomically(path, bytes);
  if (!result) Log::Error(Concat("Cannot write the state report: ", result.error));
  return result.ok;
}

// Whether a run with these limits is over after `frames` frames.
bool LimitReached(const Options& o, int64_t frames, const World& world) {
  if (o.frames && frames >= *o.frames) return true;
  if (o.seconds && world.GetTime().ClockPrecise() + 1e-9 >= *o.seconds) return true;
  return world.QuitRequested();
}

}  // namespace

int Run(const Options& options) {
  const double launched = sdl::Seconds();
  std::vector<std::string> errors;
  int sink = Log::AddSink([&](LogLevel level, std::string_view line) {
    if (level == LogLevel::Error) errors.emplace_back(line);
  });
  struct SinkGuard {
    int id;
    ~SinkGuard() { Log::RemoveSink(id); }
  } guard{sink};

  RegisterGameClasses();
  RegisterDemoClasses();

  ScriptedInput script;
  if (!options.inputFile.empty()) {
    std::string error;
    if (!script.Load(options.inputFile, error)) {
      std::fprintf(stderr, "lanehop: %s\n", error.c_str());
      return 2;
    }
  }

  World world;
  uint64_t seed = options.seed ? *options.seed
                  : options.headless
                      ? 1
                      : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  world.GetRandom().Seed(seed);
  world.GetStorage().SetDataDirectory(DataDirectory(options));
  // A copy that will not save (another one runs) says so on the terminal too, not only in the log.
  if (!world.GetStorage().Writable()) std::fprintf(stderr, "lanehop: %s\n", world.GetStorage().ReadOnlyReason().c_str());
  std::string assets = AssetRoot(options);
  world.GetAssets().SetRoot(assets);
  Autoplay bot(seed ^ 0xB07);

  if (!LevelLoader::LoadFile(world, LevelPath(options, assets))) return 1;  // the loader logged why

  int64_t frames = 0;
  auto reportAndExit = [&](int code) {
    if (!options.stateOut.empty() && !WriteText(options.stateOut, StateReport(world, frames, errors))) code = 1;
    return code;
  };

  if (options.headless) {
    while (!LimitReached(options, frames, world)) {
      ++frames;
      script.Apply(frames, world);
      if (options.autoplay) bot.Play(world);
      world.Step(options.dt);
    }
    if (!options.screenshot.empty()) {
      std::string error;
      if (!sdl::SaveOffscreenScreenshot(world, assets, options.width, options.height, options.screenshot, &error))
        Log::Error(Concat("No screenshot: ", error));
    }
    return reportAndExit(0);
  }

  sdl::Desktop::Options windowOptions;
  windowOptions.width = options.width;
  windowOptions.height = options.height;
  windowOptions.software = options.software;
  windowOptions.fullscreen = options.fullscreen;
  std::string error;
  std::unique_ptr<sdl::Desktop> desktop = sdl::Desktop::Open(windowOptions, assets, &error);
  if (!desktop) {
    Log::Error(Concat("Cannot open the game window: ", error, " (try --headless)"));
    return reportAndExit(1);
  }
  sdl::AudioBackend audio;
  audio.Preload(world.GetAssets());

  UiLayout layout;
  layout.Build(world);
  double last = sdl::Seconds();
  bool first = true;
  for (;;) {
    double start = sdl::Seconds();
    desktop->PumpEvents(world, layout);
    if (desktop->CloseRequested()) {
      // Closing the window is quitting the game: the progress of the run is saved, as the
      // quit button does.
      if (world.FindFirst<GameManager>()) GameManager::GameQuit();
      break;
    }
    audio.SetPaused(desktop->Paused());
    float real = static_cast<float>(start - last);
    last = start;
    if (!desktop->Paused()) {
      ++frames;
      script.Apply(frames, world);
      if (options.autoplay) bot.Play(world);
      world.Step(first ? 1.0f / 60.0f : std::min(real, kMaxDesktopStep));
      audio.Sync(world);
      first = false;
    }
    layout.Build(world);
    desktop->Draw(world, layout);
    bool over = LimitReached(options, frames, world);
    if (over && !options.screenshot.empty() && !desktop->SaveScreenshot(options.screenshot, &error))
      Log::Error(Concat("No screenshot: ", error));
    desktop->Present();
    if (frames == 1 && !desktop->Paused())
      Log::Info(Concat("First frame shown ", static_cast<int>((sdl::Seconds() - launched) * 1000.0), " ms after launch"));
    if (over) break;
    // Vsync may not hold (it does nothing under Xvfb): never run faster than the cap.
    sdl::Sleep(kFrameCap - (sdl::Seconds() - start));
  }
  return reportAndExit(0);
}

}  // namespace lh::app
