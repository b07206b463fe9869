/*
 * Drives the demo level's moving parts, each from the world's frame time or clock. The scroller
 * and the pulse look up their display component at start and do nothing if it is absent. The
 * spawner acts on input or on a call to Spawn, and its optional references are tested before use.
 * RegisterDemoClasses ties each class to its name.
 */
#include "demo/DemoBehaviours.h"

#include <cmath>

#include "platform/ClassRegistry.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

namespace lh::demo {

void DemoSpinner::Authored(Fields& f) { f("degreesPerSecond", degreesPerSecond); }

void DemoSpinner::OnFrame() { GetTransform().RotateZ(degreesPerSecond * GetWorld().GetTime().Delta()); }

void DemoScroller::Authored(Fields& f) { f("speed", speed); }

void DemoScroller::OnStart() { display_ = GetComponent<SpriteDisplay>(); }

void DemoScroller::OnFrame() {
  if (!display_) return;
  glm::vec2 offset = display_->TextureOffset("_MainTex") + speed * GetWorld().GetTime().Delta();
  // Keeps only the fraction, so the offset stays between 0 and 1 however long the level runs: 1.03
  // becomes 0.03, and -0.2 becomes 0.8.
  display_->SetTextureOffset("_MainTex", offset - glm::floor(offset));
}

void DemoPulse::Authored(Fields& f) {
  f("period", period);
  f("lowest", lowest);
}

void DemoPulse::OnStart() { group_ = GetComponent<FadeGroup>(); }

void DemoPulse::OnFrame() {
  if (!group_ || period <= 0.0f) return;
  // Maps the cosine from -1..1 to 0..1. With a period of 3 and a lowest of 0.3, alpha is 1 at
  // clock 0, 0.3 at 1.5 seconds and 1 again at 3.
  float phase = std::cos(GetWorld().GetTime().Clock() * 2.0f * float(M_PI) / period) * 0.5f + 0.5f;
  group_->SetAlpha(lowest + (1.0f - lowest) * phase);
}

void DemoSpawner::Authored(Fields& f) {
  f("spark", spark);
  f("sound", sound);
  f("counter", counter);
  f("spinner", spinner);
  f("pop", pop);
  f("sparkLife", sparkLife);
}

void DemoSpawner::OnFrame() {
  Input& input = GetWorld().GetInput();
  if (input.MouseButtonUp(0) || input.ButtonDown("Jump")) Spawn();
}

void DemoSpawner::Spawn() {
  Random& random = GetWorld().GetRandom();
  glm::vec3 at(random.Range(-6.0f, 6.0f), random.Range(-3.0f, 3.0f), 0.0f);
  if (SceneObject* clone = GetWorld().Clone(spark, at)) GetWorld().Destroy(*clone, sparkLife);
  if (sound) sound->Play();
  if (pop) pop->SetTrigger("Pop");
  ++spawned_;
  if (counter) counter->text = Concat("Sparks: <b>", spawned_, "</b>");
}

void DemoSpawner::SetSpeed(float degreesPerSecond) {
  if (spinner) spinner->degreesPerSecond = degreesPerSecond;
}

void RegisterDemoClasses() {
  ClassRegistry& r = ClassRegistry::Global();
  r.Add<DemoSpinner>("DemoSpinner");
  r.Add<DemoScroller>("DemoScroller");
  r.Add<DemoPulse>("DemoPulse");
  r.Add<DemoSpawner>("DemoSpawner").Op("Spawn", &DemoSpawner::Spawn).Op("SetSpeed", &DemoSpawner::SetSpeed);
}

}  // namespace lh::demo
