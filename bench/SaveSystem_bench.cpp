// Saving and loading the one save record as the game does, through the real file system (a
// save re-reads the file for the fields not applied yet, then replaces it atomically with fsync).
#include <filesystem>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "registry/GameClasses.h"
#include "gameflow/GameRecord.h"
#include "persistence/NrbfCodec.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "player/Jump.h"
#include "player/MainPlayer.h"

namespace {

struct SaveWorld {
  SaveWorld() {
    lh::Log::SetEcho(false);
    RegisterGameClasses();
    ResetGameStatics();
    dir = std::filesystem::temp_directory_path() / ("lanehop-bench-" + std::to_string(::getpid()));
    world.GetStorage().SetDataDirectory(dir.string());
    lh::SceneObject& o = world.Create("Player");
    o.AddComponent<Jump>();
    player = &o.AddComponent<MainPlayer>();
    GameRecord::Save(player);
  }
  ~SaveWorld() { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
  lh::World world;
  MainPlayer* player;
};

void Save(benchmark::State& state) {
  SaveWorld w;
  for (auto _ : state) GameRecord::Save(w.player);
}

void Load(benchmark::State& state) {
  SaveWorld w;
  for (auto _ : state) benchmark::DoNotOptimize(GameRecord::Load());
}

void EncodeAndDecode(benchmark::State& state) {
  PlayerData data{.level = 3, .money = 12345, .maxHitPoints = 160};
  for (auto _ : state) {
    std::vector<uint8_t> bytes = EncodePlayerData(data);
    benchmark::DoNotOptimize(DecodePlayerData(bytes));
  }
}

BENCHMARK(Save)->Unit(benchmark::kMicrosecond);
BENCHMARK(Load)->Unit(benchmark::kMicrosecond);
BENCHMARK(EncodeAndDecode)->Unit(benchmark::kMicrosecond);

}  // namespace
