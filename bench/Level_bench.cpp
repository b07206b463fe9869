// Frame cost of the shipped first level, played: a run from the menu with taps and super jumps,
// hits, pickups, deaths and restarts, measured one headless frame at a time. Played with the
// game-feel effects as shipped, and with them taken out of the level, to see what they cost.
// Budget: a frame of the game's own work stays under 1 ms (of the 16.7 ms a 60 Hz frame has,
// the rest goes to drawing).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "registry/GameClasses.h"
#include "gameflow/GameManager.h"
#include "platform/LevelLoader.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "platform/World.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

void LevelFrame(benchmark::State& state) {
  const bool effects = state.range(0) != 0;
  lh::Log::SetEcho(false);
  RegisterGameClasses();
  ResetGameStatics();
  std::filesystem::path data = std::filesystem::temp_directory_path() / ("lanehop-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(data);
  {
    lh::World world;
    world.GetStorage().SetDataDirectory(data.string());
    world.GetAssets().SetRoot(std::string(LH_SOURCE_DIR) + "/assets");
    world.GetRandom().Seed(5);
    if (!lh::LevelLoader::LoadFile(world, std::string(LH_SOURCE_DIR) + "/assets/level.json")) {
      state.SkipWithError("the level did not load");
      return;
    }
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
  }
  ResetGameStatics();
  std::filesystem::remove_all(data);
}

BENCHMARK(LevelFrame)->ArgName("effects")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
