// Fills a slider towards a target value, a step each frame, with a particle effect playing
// while it fills.
#pragma once

#include "platform/Component.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"

class SliderBehaviour : public lh::Behaviour {
 public:
  // Added to the value each frame together with the frame time step (a sum, not a product).
  float fillSpeed = 0.5f;  // slider value added each frame (with the frame's seconds)

  // Creation hook: finds the slider on this object and the particles of "ProgressBarParticles".
  void OnCreate() override;
  // Start hook: aims 0.56 above the slider's value and looks the particles up again.
  void OnStart() override;
  // Frame step: one step of fill while below the target, particles on; at or past it, off.
  void OnFrame() override;

  // Aims `newProgress` above the slider's current value.
  void IncrementProgress(float newProgress);

  float TargetProgress() const { return targetProgress; }

  void Authored(lh::Fields& f) override;

 private:
  void FindParticles(bool report);

  lh::Ref<lh::Slider> slider;
  lh::Ref<lh::ParticleEffect> particleSys;
  float targetProgress = 0.0f;
};
