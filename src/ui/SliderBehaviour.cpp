/*
 * Moves a slider towards a target set by the start hook or IncrementProgress, and the frame step
 * compares value and target to drive both the fill and the particles.
 */
#include "ui/SliderBehaviour.h"

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

void SliderBehaviour::Authored(lh::Fields& f) { LH_FIELDS(f, fillSpeed); }

void SliderBehaviour::FindParticles(bool report) {
  lh::SceneObject* holder = GetWorld().Find("ProgressBarParticles");
  particleSys = holder ? holder->GetComponent<lh::ParticleEffect>() : nullptr;
  // At creation a miss stays quiet because the lookup runs again at start.
  if (!particleSys && report) lh::Log::Error("The slider " + Object().Path() + " finds no active ProgressBarParticles effect");
}

void SliderBehaviour::OnCreate() {
  slider = GetComponent<lh::Slider>();
  if (!slider) lh::Log::Error("The slider behaviour on " + Object().Path() + " has no slider beside it");
  FindParticles(false);  // reported at start, if still missing then
}

void SliderBehaviour::OnStart() {
  // A slider at 0.2 aims for 0.76; this replaces a target set before the start hook.
  if (slider) targetProgress = slider->Value() + 0.56f;
  FindParticles(true);
}

void SliderBehaviour::IncrementProgress(float newProgress) {
  // Measured from the current value, not the old target: two calls of 0.1 at 0.3 aim for 0.4.
  if (slider) targetProgress = slider->Value() + newProgress;
}

void SliderBehaviour::OnFrame() {
  lh::Slider* s = slider.Get();
  if (!s) return;
  lh::ParticleEffect* particles = particleSys.Get();
  if (s->Value() < targetProgress) {
    s->SetValue(s->Value() + (fillSpeed + GetWorld().GetTime().Delta()));
    if (particles && !particles->IsPlaying()) particles->Play();
  } else if (particles) {
    particles->Stop();
  }
}
