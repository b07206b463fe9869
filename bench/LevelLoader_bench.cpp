// Loading level text: time against the number of objects, which must grow in a straight line
// (twice the objects, twice the time), up to a file near the 16 MB cap.
//   LevelLoad/objects:N    N objects with a position and a spinning behaviour, built
//                          and their creation hooks run, as a level switch does
//   LevelLoadNearCap/dense:0  the same objects, as many as fit under the cap
//   LevelLoadNearCap/dense:1  the cap filled with empty JSON objects in one list, the densest
//                             text there is: parsed to the end, then refused (they have no
//                             names), so it times the parse alone
// Each repetition loads into a fresh world; making and tearing down the world is not timed.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "registry/GameClasses.h"
#include "platform/LevelLoader.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace {

void AppendObject(std::string& text, int64_t i) {
  if (i) text += ",\n";
  text += lh::Concat(R"({"name":"Coin)", i, R"(","position":[)", i % 97, ".5,", i % 13,
                     R"(],"components":[{"class":"Rotate"}]})");
}

constexpr const char* kHead = "// made by the loader benchmark\n{ \"objects\": [\n";
constexpr const char* kTail = "\n] }\n";

std::string Objects(int64_t count) {
  std::string text = kHead;
  for (int64_t i = 0; i < count; ++i) AppendObject(text, i);
  return text + kTail;
}

// As many objects as fit, a little under the cap; `count` tells how many.
std::string ObjectsNearCap(int64_t& count) {
  const size_t room = lh::LevelLoader::kMaxFileBytes - 256;
  std::string text = kHead, next;
  for (count = 0;; ++count) {
    next.clear();
    AppendObject(next, count);
    if (text.size() + next.size() + 8 > room) break;
    text += next;
  }
  return text + kTail;
}

std::string EmptyObjectsNearCap(int64_t& count) {
  std::string text = kHead;
  count = static_cast<int64_t>((lh::LevelLoader::kMaxFileBytes - 256 - text.size()) / 3);
  text += "{}";
  for (int64_t i = 1; i < count; ++i) text += ",{}";
  return text + kTail;
}

void Load(benchmark::State& state, const std::string& text, int64_t objects, bool shouldLoad) {
  lh::Log::SetEcho(false);
  RegisterGameClasses();
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<lh::World>();
    state.ResumeTiming();
    lh::LoadResult result = lh::LevelLoader::LoadText(*world, text, "bench.json");
    benchmark::DoNotOptimize(result);
    state.PauseTiming();
    if (result.ok != shouldLoad) {
      state.SkipWithError(result.ok ? "the level loaded" : result.error.c_str());
      break;
    }
    world.reset();
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["MB"] = static_cast<double>(text.size()) / (1 << 20);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void LevelLoad(benchmark::State& state) { Load(state, Objects(state.range(0)), state.range(0), true); }

void LevelLoadNearCap(benchmark::State& state) {
  int64_t count = 0;
  const bool dense = state.range(0) != 0;
  std::string text = dense ? EmptyObjectsNearCap(count) : ObjectsNearCap(count);
  Load(state, text, count, !dense);
}

BENCHMARK(LevelLoad)
    ->ArgName("objects")
    ->Arg(25'000)
    ->Arg(50'000)
    ->Arg(100'000)
    ->Arg(200'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(LevelLoadNearCap)->ArgName("dense")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
