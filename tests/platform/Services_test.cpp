// Input, random numbers and the data components' own rules.
#include <map>

#include "support/WorldFixture.h"

#include "platform/Input.h"
#include "platform/Random.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"

namespace lhtest {
namespace {

// Each test drives one service or component and reads back the state it leaves. Input changes wait
// for BeginFrame, random generators are compared by seed, and components live in the fixture's
// world, where playback and particles advance with its steps. Where a test counts history entries,
// events or errors, the count also shows which calls left none.
TEST(PlatformInputTest, EventsLastOneFrameAxesHoldTheirValue) {
  lh::Input input;
  input.PressButton("Jump");
  input.ReleaseMouseButton(1);
  input.SetAxis("Vertical", 2.0f);
  EXPECT_FALSE(input.ButtonDown("Jump"));  // not before the frame begins
  input.BeginFrame();
  EXPECT_TRUE(input.ButtonDown("Jump"));
  EXPECT_FALSE(input.ButtonDown("Fire1"));
  EXPECT_TRUE(input.MouseButtonUp(1));
  EXPECT_FALSE(input.MouseButtonUp(0));
  EXPECT_FLOAT_EQ(input.Axis("Vertical"), 1.0f);  // clamped
  // The next frame drops the presses and releases of the last one, while an axis stays until it is
  // set again.
  input.BeginFrame();
  EXPECT_FALSE(input.ButtonDown("Jump"));
  EXPECT_FALSE(input.MouseButtonUp(1));
  EXPECT_FLOAT_EQ(input.Axis("Vertical"), 1.0f);
  EXPECT_FALSE(input.MouseButtonUp(7));
}

TEST(PlatformRandomTest, IntegerRangeExcludesMaxAndCoversTheRest) {
  lh::Random random(42);
  std::map<int, int> counts;
  for (int i = 0; i < 30000; ++i) counts[random.Range(0, 3)]++;
  // The map holds only values that were drawn, so three keys mean that 0, 1 and 2 all came up.
  ASSERT_EQ(counts.size(), 3u);
  for (auto [value, n] : counts) {
    EXPECT_GE(value, 0);
    EXPECT_LT(value, 3);
    // The standard deviation of each count is about 82, so 500 is roughly six of them.
    EXPECT_NEAR(n, 10000, 500);
  }
  EXPECT_EQ(random.Range(5, 5), 5);
  // An empty or reversed range gives its first argument.
  EXPECT_EQ(random.Range(5, 2), 5);
  // The width of this range, 2^32 - 1, does not fit in a signed 32-bit integer.
  EXPECT_GE(random.Range(INT32_MIN, INT32_MAX), INT32_MIN);
}

TEST(PlatformRandomTest, FloatRangeStaysInsideBothEndsAndSeedsRepeat) {
  lh::Random a(7), b(7), c(8);
  float lo = 1.0f, hi = 0.0f;
  bool differs = false;
  for (int i = 0; i < 10000; ++i) {
    float x = a.Range(0.9f, 1.1f);
    EXPECT_EQ(x, b.Range(0.9f, 1.1f));
    // The short circuit stops drawing from c after the first difference. Only a and b must stay in
    // step, one draw each per pass.
    differs = differs || x != c.Range(0.9f, 1.1f);
    lo = std::min(lo, x);
    hi = std::max(hi, x);
    EXPECT_GE(x, 0.9f);
    EXPECT_LE(x, 1.1f);
  }
  EXPECT_TRUE(differs);
  // The lowest 0.001 is 1/200 of the range, so about 50 of the 10000 draws should fall there; the
  // same holds at the top.
  EXPECT_LT(lo, 0.901f);
  EXPECT_GT(hi, 1.099f);
  EXPECT_EQ(a.Range(1.0f, 1.0f), 1.0f);
}

class PlatformComponents : public WorldTest {};

TEST_F(PlatformComponents, AudioChannelPlaysForTheClipLengthAtItsPitch) {
  lh::AudioChannel::SetRecording(true);
  lh::AudioChannel& channel = world.Create("Speaker").AddComponent<lh::AudioChannel>();
  channel.Play();
  EXPECT_FALSE(channel.IsPlaying());  // no clip, nothing plays
  channel.clip = lh::SoundClip::Make("boom", 1.0f);
  channel.SetPitch(2.0f);
  channel.SetVolume(1.5f);
  EXPECT_FLOAT_EQ(channel.Volume(), 1.0f);
  // 1 s at pitch 2 lasts 0.5 s, so with steps of 0.1 s the channel still plays after four and has
  // ended after five.
  channel.Play();
  dt = 0.1f;
  Step(4);
  EXPECT_TRUE(channel.IsPlaying());
  Step(1);
  EXPECT_FALSE(channel.IsPlaying());  // 1 s of sound at double speed
  // The Play without a clip is recorded too, which puts "boom" at index 1.
  ASSERT_EQ(channel.History().size(), 2u);
  EXPECT_EQ(channel.History()[1].clip, "boom");
  EXPECT_FLOAT_EQ(channel.History()[1].pitch, 2.0f);
  // The switch is static, so left on it would carry over into later tests.
  lh::AudioChannel::SetRecording(false);
}

TEST_F(PlatformComponents, SliderKeepsItsValueInRangeAndReportsChanges) {
  lh::SceneObject& ui = world.Create("Volume");
  Probe& listener = ui.AddComponent<Probe>();
  lh::Slider& slider = ui.AddComponent<lh::Slider>();
  lh::OperationCall call;
  call.target = ui;
  call.cls = lh::ClassRegistry::Global().Find("Probe");
  call.op = call.cls->FindOperation("PokeWith");
  slider.onValueChanged.push_back(call);
  slider.SetRange(0.0f, 10.0f);
  // Drops whatever setting up reported, so that only the SetValue calls below are compared.
  TakeEvents();
  slider.SetValue(12.0f);
  EXPECT_FLOAT_EQ(slider.Value(), 10.0f);
  // The clamped value is what gets compared and reported: 12 became 10, so 10 is no change, and -3
  // arrives as 0.
  slider.SetValue(10.0f);  // unchanged: no report
  slider.SetValue(-3.0f);
  EXPECT_FLOAT_EQ(slider.NormalizedValue(), 0.0f);
  EXPECT_EQ(TakeEvents(), "Volume.poke 10 Volume.poke 0");
  (void)listener;
}

TEST_F(PlatformComponents, ParticlesPlayStopAndClearWithTheirChildren) {
  lh::SceneObject& root = world.Create("FX");
  lh::ParticleEffect& parent = root.AddComponent<lh::ParticleEffect>();
  lh::ParticleEffect& child = world.Create("Sparks", &root.GetTransform()).AddComponent<lh::ParticleEffect>();
  EXPECT_TRUE(parent.IsPlaying());  // plays on awake
  parent.Stop();
  EXPECT_FALSE(child.IsPlaying());
  parent.emissionRate = 100.0f;
  // With false the child is left alone, whereas the plain Stop above reached it through the
  // transform hierarchy.
  parent.Play(false);
  EXPECT_TRUE(parent.IsPlaying());
  EXPECT_FALSE(child.IsPlaying());
  Step(10);
  EXPECT_FALSE(parent.Particles().empty());
  parent.Stop(true);
  EXPECT_FALSE(parent.IsPlaying());
  EXPECT_FALSE(parent.Particles().empty());  // living particles fade out
  parent.Clear();
  EXPECT_TRUE(parent.Particles().empty());
}

TEST_F(PlatformComponents, TextureOffsetOnlyForTheMainTexture) {
  lh::SpriteDisplay& sprite = world.Create("Sky").AddComponent<lh::SpriteDisplay>();
  sprite.SetTextureOffset("_MainTex", {0.25f, 0});
  EXPECT_EQ(sprite.TextureOffset("_MainTex"), glm::vec2(0.25f, 0));
  EXPECT_EQ(sprite.TextureOffset("_BumpMap"), glm::vec2(0));
  // The one error comes from asking for "_BumpMap", which also reads as zero; both "_MainTex"
  // calls log nothing.
  EXPECT_EQ(log.Errors().size(), 1u);
}

}  // namespace
}  // namespace lhtest
