// A frame of many circling and spiralling movers: each only scales and offsets table points,
// the trigonometry having been done once for the process.
#include <benchmark/benchmark.h>

#include <type_traits>

#include "registry/GameClasses.h"
#include "gameflow/GameManager.h"
#include "movement/MoveInCircle.h"
#include "movement/MoveInSpiral.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

template <class Mover>
void Frame(benchmark::State& state) {
  lh::Log::SetEcho(false);
  RegisterGameClasses();
  // The library may call this function several times while it settles on an iteration count, so
  // the statics, which outlive each world, are reset on entry and again at the end.
  ResetGameStatics();
  lh::World world;
  lh::SceneObject& game = world.Create("Game");
  // Held inactive until the stage and pickup flag are set, so activation finds them in place; the
  // movers below follow the same order.
  game.SetActive(false);
  GameManager& gm = game.AddComponent<GameManager>();
  gm.gameStage = GameStages::STAGE_1;
  gm.testPickUps = false;
  game.SetActive(true);
  for (int i = 0; i < state.range(0); ++i) {
    lh::SceneObject& o = world.Create("Mover");
    o.SetActive(false);
    o.GetTransform().SetPosition({0.01f * i, 0.02f * i, 0.0f});
    Mover& m = o.AddComponent<Mover>();
    m.rotationSpeed = 10.0f;
    // Being constexpr, the branch is discarded for MoveInCircle, which therefore needs no
    // SetEndRadius.
    if constexpr (std::is_same_v<Mover, MoveInSpiral>) m.SetEndRadius(1000.0f);  // keeps spiralling
    o.SetActive(true);
  }
  // One untimed step keeps first-frame work out of the measurement.
  world.Step(kStep);
  for (auto _ : state) world.Step(kStep);
  // Counts mover updates: 600 iterations with 1000 movers give 600,000 items.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  ResetGameStatics();
}

BENCHMARK_TEMPLATE(Frame, MoveInCircle)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(Frame, MoveInSpiral)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
