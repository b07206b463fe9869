// Frame cost of the shipped first level, played: a run from the menu with taps and super jumps,
// hits, pickups, deaths and restarts, measured one headless frame at a time. Played with the
// game-feel effects as shipped, and with them taken out of the level, to see what they cost.
// Budget: a frame of the game's own work stays under 1 ms (of the 16.7 ms a 60 Hz frame has,
// the rest goes to drawing). LevelFrameWithBot is the same level played by the good bot of
// --autoplay, as a headless bot run is: the bot's looking and planning counted in each frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/Autoplay.h"
#include "gameflow/GameManager.h"
#include "platform/LevelLoader.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "platform/World.h"
#include "registry/GameClasses.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// Loads the shipped level into `world` with its own data directory; false (and the benchmark
// skipped) when it does not load.
bool LoadLevel(benchmark::State& state, lh::World& world, const std::filesystem::path& data) {
  world.GetStorage().SetDataDirectory(data.string());
  world.GetAssets().SetRoot(std::string(LH_SOURCE_DIR) + "/assets");
  world.GetRandom().Seed(5);
  if (lh::LevelLoader::LoadFile(world, std::string(LH_SOURCE_DIR) + "/assets/level.json")) return true;
  state.SkipWithError("the level did not load");
  return false;
}

// In memory where the machine has it: each restart saves, and a busy disk's waits are not the
// frame's.
std::filesystem::path ScratchData() {
  std::error_code error;
  std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                   ? std::filesystem::path("/dev/shm")
                                   : std::filesystem::temp_directory_path();
  std::filesystem::path data = base / ("lanehop-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(data);
  return data;
}

// Runs `play` on the shipped level loaded into a fresh world, with the game's statics reset
// around it and a scratch data directory removed afterwards, loaded or not.
template <typename Play>
void OnShippedLevel(benchmark::State& state, Play play) {
  lh::Log::SetEcho(false);
  RegisterGameClasses();
  ResetGameStatics();
  std::filesystem::path data = ScratchData();
  {
    lh::World world;
    if (LoadLevel(state, world, data)) play(world);
  }
  ResetGameStatics();
  std::filesystem::remove_all(data);
}

void LevelFrame(benchmark::State& state) {
  const bool effects = state.range(0) != 0;
  OnShippedLevel(state, [&](lh::World& world) {
    if (!effects)
      for (const char* name : {"Feedback", "FeedbackCanvas", "Flash", "Sparkles"})
        if (lh::SceneObject* o = world.Find(name)) world.DestroyNow(*o);
    world.Step(kStep);
    world.Find("Play")->GetComponent<lh::Button>()->Click();
    int64_t frame = 0, runs = 1;
    for (auto _ : state) {
      ++frame;
      if (frame % 53 == 0) world.GetInput().ReleaseMouseButton(0);
      if (frame % 347 == 0) world.GetInput().ReleaseMouseButton(1);
      if (frame % 97 == 0 && GameManager::GameOver()) {
        // The end screen is found only while it shows.
        if (lh::SceneObject* again = world.Find("PlayAgain"))
          if (auto* button = again->GetComponent<lh::Button>()) button->Click();
        runs += !GameManager::GameOver();
      }
      world.Step(kStep);
    }
    state.counters["runs"] = static_cast<double>(runs);
    state.counters["playedSeconds"] = static_cast<double>(frame) * kStep;
    state.counters["objects"] = static_cast<double>(world.ObjectCount());
  });
}

BENCHMARK(LevelFrame)->ArgName("effects")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The bot plays run after run from the menu and the end screen, as `--autoplay --bot-runs N`.
void LevelFrameWithBot(benchmark::State& state) {
  OnShippedLevel(state, [&](lh::World& world) {
    lh::app::Autoplay bot(7, lh::app::BotSettings{lh::app::BotKind::Good, 0.15f, 1 << 30});
    int64_t frame = 0;
    for (auto _ : state) {
      ++frame;
      bot.Play(world);
      world.Step(kStep);
    }
    state.counters["runs"] = static_cast<double>(bot.Counts().runs);
    state.counters["playedSeconds"] = static_cast<double>(frame) * kStep;
    state.counters["framesPerSecond"] = benchmark::Counter(static_cast<double>(frame), benchmark::Counter::kIsRate);
  });
}

BENCHMARK(LevelFrameWithBot)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
