// Frame cost of a world of N moving objects, each with a trivial behaviour and a trigger
// collider, plus one lookup by tag per frame (as the jump controller does).
#include <cmath>

#include <benchmark/benchmark.h>

#include "platform/ClassRegistry.h"
#include "platform/Log.h"
#include "platform/Physics2D.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// Drifts left and wraps around, like an enemy crossing the screen.
class Drifter : public lh::Behaviour {
 public:
  float speed = 1.0f;
  float wrap = 50.0f;
  void OnFrame() override {
    lh::Transform& t = GetTransform();
    t.Translate({-speed * GetWorld().GetTime().Delta(), 0.0f, 0.0f}, lh::Space::World);
    if (t.Position().x < -wrap) t.Translate({2.0f * wrap, 0.0f, 0.0f}, lh::Space::World);
  }
};

void FrameCost(benchmark::State& state) {
  lh::Log::SetEcho(false);
  const int n = static_cast<int>(state.range(0));
  lh::World world;
  lh::Random layout(3);
  // The field grows with N so the density stays the same (one object per two square units):
  // contacts begin and end all the time, and each object meets about as many others.
  const float halfWidth = std::sqrt(static_cast<float>(n)), halfHeight = halfWidth / 2.0f;
  for (int i = 0; i < n; ++i) {
    lh::SceneObject& o = world.Create("Enemy");
    o.SetTag("Enemy");
    o.GetTransform().SetPosition({layout.Range(-halfWidth, halfWidth), layout.Range(-halfHeight, halfHeight), 0.0f});
    Drifter& d = o.AddComponent<Drifter>();
    d.speed = layout.Range(0.5f, 3.0f);
    d.wrap = halfWidth;
    lh::Collider2D& c = o.AddComponent<lh::Collider2D>();
    c.size = {0.3f, 0.3f};
  }
  std::vector<lh::SceneObject*> found;
  world.Step(kStep);  // bodies are made on the first step
  for (auto _ : state) {
    world.Step(kStep);
    world.FindAllWithTag("Enemy", found);
    benchmark::DoNotOptimize(found.data());
  }
  state.SetComplexityN(n);
  state.counters["objects"] = n;
}

BENCHMARK(FrameCost)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

}  // namespace
