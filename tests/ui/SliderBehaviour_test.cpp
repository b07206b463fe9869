// The filling slider: a sum of fill speed and frame time each frame, particles while filling.
#include "support/GameFixture.h"

#include "platform/Rendering.h"
#include "platform/Ui.h"
#include "ui/SliderBehaviour.h"

namespace lhtest {
namespace {

using lh::SceneObject;

class UiFillingSlider : public GameTest {
 protected:
  // A slider at `value` in [0, 1] and the particles it drives, both made before the behaviour.
  void Build(float value) {
    SceneObject& holder = world.Create("ProgressBarParticles");
    particles = &holder.AddComponent<lh::ParticleEffect>();
    particles->playOnAwake = false;
    SceneObject& s = world.Create("Bar");
    s.SetActive(false);
    slider = &s.AddComponent<lh::Slider>();
    slider->SetValue(value);
    filler = &s.AddComponent<SliderBehaviour>();
    s.SetActive(true);
  }
  lh::ParticleEffect* particles = nullptr;
  lh::Slider* slider = nullptr;
  SliderBehaviour* filler = nullptr;
};

TEST_F(UiFillingSlider, FillsBySpeedPlusFrameTimeToItsTargetWithParticlesThenStops) {
  dt = 0.02f;
  Build(0.2f);
  Step();  // start hook: aims at 0.76
  EXPECT_FLOAT_EQ(filler->TargetProgress(), 0.76f);
  EXPECT_FLOAT_EQ(slider->Value(), 0.2f + (0.5f + 0.02f));
  EXPECT_TRUE(particles->IsPlaying());
  Step();  // past the target, held by the slider's range
  EXPECT_EQ(slider->Value(), 1.0f);
  EXPECT_TRUE(particles->IsPlaying());
  Step();
  EXPECT_FALSE(particles->IsPlaying());

  // A new target counts from the value it is given at.
  slider->SetValue(0.1f);
  filler->fillSpeed = 0.1f;
  filler->IncrementProgress(0.3f);
  Step();
  EXPECT_FLOAT_EQ(slider->Value(), 0.1f + (0.1f + 0.02f));
  Step();
  Step();
  EXPECT_FLOAT_EQ(slider->Value(), 0.1f + 3 * (0.1f + 0.02f));
  EXPECT_TRUE(particles->IsPlaying());
  Step();
  EXPECT_FALSE(particles->IsPlaying());
}

TEST_F(UiFillingSlider, WithoutTheParticlesItStillFillsAndSaysWhatIsMissing) {
  SceneObject& s = world.Create("Bar");
  s.SetActive(false);
  slider = &s.AddComponent<lh::Slider>();
  filler = &s.AddComponent<SliderBehaviour>();
  s.SetActive(true);
  Step();
  EXPECT_FLOAT_EQ(slider->Value(), 0.5f + dt);
  EXPECT_TRUE(log.Contains("finds no active ProgressBarParticles"));
}

}  // namespace
}  // namespace lhtest
