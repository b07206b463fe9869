// Small behaviours of the demo level (assets/demo), which shows what the engine draws and
// plays: a spinner, a scrolling background, a pulsing fade, and a spawner worked by a
// button, taps and a speed slider.
#pragma once

#include <string>

#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"

namespace lh::demo {

class DemoSpinner : public Behaviour {
 public:
  float degreesPerSecond = 90.0f;
  void Authored(Fields& f) override;
  void OnFrame() override;
};

class DemoScroller : public Behaviour {
 public:
  glm::vec2 speed{0.1f, 0.0f};  // texture widths per second
  void Authored(Fields& f) override;
  void OnStart() override;
  void OnFrame() override;

 private:
  Ref<SpriteDisplay> display_;
};

class DemoPulse : public Behaviour {
 public:
  float period = 3.0f;  // seconds from bright to faint and back
  float lowest = 0.3f;
  void Authored(Fields& f) override;
  void OnStart() override;
  void OnFrame() override;

 private:
  Ref<FadeGroup> group_;
};

// Clones `spark` at a random spot on every tap, "Jump" and call of Spawn, with a sound.
class DemoSpawner : public Behaviour {
 public:
  Template spark;
  Ref<AudioChannel> sound;
  Ref<TextLabel> counter;
  Ref<DemoSpinner> spinner;
  Ref<Animator> pop;  // gets the trigger "Pop" at every spawn
  float sparkLife = 1.5f;

  void Authored(Fields& f) override;
  void OnFrame() override;
  void Spawn();
  void SetSpeed(float degreesPerSecond);

 private:
  int spawned_ = 0;
};

void RegisterDemoClasses();

}  // namespace lh::demo
