// The sound backend, heard through OpenAL's loopback mixer: no device, the same samples every run.
#include "platform/sdl/AudioBackend.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

namespace {

namespace fs = std::filesystem;
using lh::sdl::AudioBackend;

constexpr int kMixRate = 44100;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kFrameSamples = kMixRate / 60;  // mixed per frame
constexpr float kAudible = 0.05f;             // RMS; a full-scale sine at half amplitude is ~0.25
constexpr float kSilent = 1e-4f;

// Writes a test sound; `wave(t, channel)` gives the sample at t seconds.
void WriteSound(const fs::path& path, int format, int channels, int rate, double seconds,
                const std::function<float(double, int)>& wave) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  auto frames = static_cast<sf_count_t>(std::lround(seconds * rate));
  std::vector<float> samples(static_cast<size_t>(frames * channels));
  for (sf_count_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c) samples[f * channels + c] = wave(static_cast<double>(f) / rate, c);
  EXPECT_EQ(sf_writef_float(file, samples.data(), frames), frames);
  sf_close(file);
}

float Sine(double hz, double t) { return 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * t)); }

constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

struct Mix {
  std::vector<float> left, right;
};

float Rms(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
  to = std::min(to, s.size());
  if (from >= to) return 0.0f;
  double sum = 0.0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
}

// Hz, from the zero crossings of a clean tone.
double Frequency(const std::vector<float>& s) {
  int crossings = 0;
  for (size_t i = 1; i < s.size(); ++i)
    if ((s[i - 1] < 0.0f) != (s[i] < 0.0f)) ++crossings;
  return crossings / 2.0 / (static_cast<double>(s.size()) / kMixRate);
}

// Seconds of the mix, in whole frames, that are audible.
double AudibleSeconds(const std::vector<float>& s) {
  int frames = 0;
  for (size_t from = 0; from + kFrameSamples <= s.size(); from += kFrameSamples)
    if (Rms(s, from, from + kFrameSamples) > kAudible) ++frames;
  return frames * static_cast<double>(kDt);
}

class SdlAudioBackendTest : public ::testing::Test {
 protected:
  // `streamed`: every sound is streamed, however short, as long music is.
  explicit SdlAudioBackendTest(bool streamed = false)
      : backend{AudioBackend::Options{
            .loopback = true, .sampleRate = kMixRate, .streamLongerThan = streamed ? 0.0 : 1e9}} {}

  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = lh::Concat("lanehop_audio_", getpid(), "_", test->test_suite_name(), "_", test->name());
    std::replace(name.begin(), name.end(), '/', '_');  // parameterised tests have slashes in their names
    dir = fs::temp_directory_path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    world.GetAssets().SetRoot(dir.string());
    // A second of 440 Hz, and a 0.2 s blip of it followed by 0.8 s of silence.
    WriteSound(dir / "sine440.wav", kWav16, 1, 22050, 1.0, [](double t, int) { return Sine(440, t); });
    WriteSound(dir / "blip.wav", kWav16, 1, 22050, 1.0, [](double t, int) { return t < 0.2 ? Sine(440, t) : 0.0f; });
    ASSERT_TRUE(backend.Active());
  }
  void TearDown() override { fs::remove_all(dir); }

  lh::AudioChannel& Speaker(const std::string& file, bool loop = false, const std::string& name = "Speaker") {
    auto& channel = world.Create(name).AddComponent<lh::AudioChannel>();
    std::string error;
    channel.clip = world.GetAssets().LoadSound(file, &error);
    EXPECT_NE(channel.clip, nullptr) << error;
    channel.loop = loop;
    return channel;
  }

  // Steps the world and mixes frame by frame, as the program does.
  Mix Run(double seconds, bool step = true) {
    Mix mix;
    std::vector<float> block(2 * kFrameSamples);
    for (int frame = 0; frame < std::lround(seconds * 60.0); ++frame) {
      if (step) world.Step(kDt);
      backend.Sync(world);
      backend.Render(block.data(), kFrameSamples);
      for (int i = 0; i < kFrameSamples; ++i) {
        mix.left.push_back(block[2 * i]);
        mix.right.push_back(block[2 * i + 1]);
      }
    }
    return mix;
  }
  // The world is paused: no steps, but the program still syncs and the mixer still runs.
  Mix Listen(double seconds) { return Run(seconds, false); }

  fs::path dir;
  lh::World world;
  AudioBackend backend;
};

// The same behaviour whether a sound is decoded whole or streamed.
class SdlAudioBackendBoth : public SdlAudioBackendTest, public ::testing::WithParamInterface<bool> {
 protected:
  SdlAudioBackendBoth() : SdlAudioBackendTest(GetParam()) {}
};

class SdlAudioBackendStreamed : public SdlAudioBackendTest {
 protected:
  SdlAudioBackendStreamed() : SdlAudioBackendTest(true) {}
};

TEST_P(SdlAudioBackendBoth, VolumeAndStopAreHeard) {
  auto& channel = Speaker("sine440.wav", true);
  channel.Play();
  Run(0.05);  // past the start, where OpenAL fades sources in
  float full = Rms(Run(0.2).left);
  ASSERT_GT(full, kAudible);

  struct Case {
    const char* what;
    std::function<void()> change;
    float expected;  // RMS as a share of full volume
  };
  const Case cases[] = {
      {"half volume", [&] { channel.SetVolume(0.5f); }, 0.5f},
      {"volume 0", [&] { channel.SetVolume(0.0f); }, 0.0f},
      {"full volume again", [&] { channel.SetVolume(1.0f); }, 1.0f},
      {"stopped", [&] { channel.Stop(); }, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    Run(0.05);  // gain changes are smoothed over a few milliseconds
    EXPECT_NEAR(Rms(Run(0.2).left) / full, c.expected, 0.03);
  }
}

struct PitchCase {
  float pitch;
  double hz;  // 0: silent
  bool streamed = false;
};

class SdlAudioBackendPitch : public SdlAudioBackendTest, public ::testing::WithParamInterface<PitchCase> {
 protected:
  SdlAudioBackendPitch() : SdlAudioBackendTest(GetParam().streamed) {}
};

TEST_P(SdlAudioBackendPitch, PitchScalesTheFrequency) {
  auto& channel = Speaker("sine440.wav", true);
  channel.SetPitch(GetParam().pitch);
  channel.Play();
  Run(0.05);
  Mix mix = Run(0.4);
  if (GetParam().hz == 0.0) {
    EXPECT_LT(Rms(mix.left), kSilent);
  } else {
    EXPECT_GT(Rms(mix.left), kAudible);
    EXPECT_NEAR(Frequency(mix.left), GetParam().hz, GetParam().hz * 0.02);
  }
}

// The engine runs a negative pitch forward at its size; 0 stands still.
INSTANTIATE_TEST_SUITE_P(SdlCases, SdlAudioBackendPitch,
                         ::testing::Values(PitchCase{1.0f, 440.0}, PitchCase{2.0f, 880.0}, PitchCase{0.5f, 220.0},
                                           PitchCase{-2.0f, 880.0}, PitchCase{0.0f, 0.0},
                                           // The end of a run slows the streamed music down.
                                           PitchCase{0.5f, 220.0, true}, PitchCase{3.0f, 1320.0, true},
                                           PitchCase{0.0f, 0.0, true}),
                         [](const auto& test) {
                           std::string name =
                               lh::Concat(test.param.streamed ? "streamed_" : "", "pitch_", test.param.pitch);
                           std::replace(name.begin(), name.end(), '.', '_');
                           std::replace(name.begin(), name.end(), '-', 'm');
                           return name;
                         });

TEST_P(SdlAudioBackendBoth, PlayAgainStartsFromTheBeginning) {
  auto& channel = Speaker("blip.wav");
  channel.Play();
  Run(0.1);
  // Halfway through the blip: a restart gives the whole 0.2 s again, not the 0.1 s left.
  channel.Play();
  EXPECT_NEAR(AudibleSeconds(Run(0.5).left), 0.2, 2 * kDt);
  // Long after the blip ended.
  EXPECT_LT(Rms(Run(0.2).left), kSilent);
  channel.Play();
  EXPECT_NEAR(AudibleSeconds(Run(0.5).left), 0.2, 2 * kDt);
}

// A channel already playing when first seen (the backend started late, or a source was only
// just freed) joins at the engine's time, not at the start.
TEST_P(SdlAudioBackendBoth, ASoundSeenLateJoinsWhereTheEngineIs) {
  auto& channel = Speaker("blip.wav");
  channel.Play();
  for (int i = 0; i < 6; ++i) world.Step(kDt);
  EXPECT_NEAR(AudibleSeconds(Run(0.5).left), 0.1, 2 * kDt);
}

TEST_P(SdlAudioBackendBoth, LoopingFollowsTheChannel) {
  WriteSound(dir / "short.wav", kWav16, 1, 22050, 0.25, [](double t, int) { return Sine(440, t); });
  auto& looped = Speaker("short.wav", true, "Looped");
  auto& once = Speaker("short.wav", false, "Once");
  looped.Play();
  Run(0.6);
  EXPECT_GT(Rms(Run(0.2).left), kAudible) << "a looping clip keeps sounding past its end";
  looped.Stop();
  once.Play();
  EXPECT_NEAR(AudibleSeconds(Run(0.6).left), 0.25, 2 * kDt);
}

TEST_P(SdlAudioBackendBoth, GoneChannelsFallSilentAndFreeTheirSources) {
  struct Case {
    const char* what;
    std::function<void(lh::AudioChannel&)> remove;
  };
  const Case cases[] = {
      {"destroyed", [&](lh::AudioChannel& c) { world.Destroy(c.Object()); }},
      {"destroyed now", [&](lh::AudioChannel& c) { world.DestroyNow(c.Object()); }},
      {"object deactivated", [](lh::AudioChannel& c) { c.Object().SetActive(false); }},
      {"channel disabled", [](lh::AudioChannel& c) { c.SetEnabled(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto& channel = Speaker("sine440.wav", true);
    channel.Play();
    ASSERT_GT(Rms(Run(0.1).left), kAudible);
    EXPECT_EQ(backend.SourceCount(), 1u);
    c.remove(channel);
    Run(0.05);
    EXPECT_EQ(backend.SourceCount(), 0u);
    EXPECT_LT(Rms(Run(0.1).left), kSilent);
  }
}

TEST_F(SdlAudioBackendTest, ChannelsThatNeverPlayOrHaveNoFileGetNoSource) {
  lh::LogCapture log;
  Speaker("sine440.wav", true, "Idle");  // a clip, never played
  auto& made = world.Create("Made").AddComponent<lh::AudioChannel>();
  made.clip = lh::SoundClip::Make("generated", 1.0f);
  made.Play();
  Mix mix = Run(0.3);
  EXPECT_TRUE(made.IsPlaying());  // the engine plays it; there is just nothing to hear
  EXPECT_EQ(backend.SourceCount(), 0u);
  EXPECT_LT(Rms(mix.left), kSilent);
  EXPECT_TRUE(log.Errors().empty());
}

TEST_P(SdlAudioBackendBoth, PauseHoldsEverySourceWhereItWas) {
  auto& channel = Speaker("blip.wav");
  channel.Play();
  Run(0.1);
  backend.SetPaused(true);
  EXPECT_LT(Rms(Listen(0.5).left), kSilent);
  backend.SetPaused(false);
  // The rest of the blip, not all of it again.
  EXPECT_NEAR(AudibleSeconds(Run(0.5).left), 0.1, 2 * kDt);
}

TEST_P(SdlAudioBackendBoth, SoundStartedWhilePausedWaitsForTheResume) {
  auto& channel = Speaker("blip.wav");
  backend.SetPaused(true);
  channel.Play();
  EXPECT_LT(Rms(Listen(0.3).left), kSilent);
  backend.SetPaused(false);
  EXPECT_NEAR(AudibleSeconds(Run(0.5).left), 0.2, 2 * kDt);
}

TEST_P(SdlAudioBackendBoth, MusicPlaysOnThroughAPauseWhileOtherSoundsHold) {
  auto& music = Speaker("sine440.wav", /*loop=*/true, "Music");
  music.playsWhilePaused = true;
  auto& blip = Speaker("blip.wav", false, "Blip");
  music.Play();
  blip.Play();
  Run(0.1);
  backend.SetPaused(true);
  EXPECT_GT(Rms(Listen(0.3).left), kAudible);
  // Music started during the pause is heard at once too.
  music.Stop();
  EXPECT_LT(Rms(Listen(0.1).left, kFrameSamples), kSilent) << "the blip holds";
  auto& menuMusic = Speaker("sine440.wav", true, "MenuMusic");
  menuMusic.playsWhilePaused = true;
  menuMusic.Play();
  EXPECT_GT(Rms(Listen(0.2).left, kFrameSamples), kAudible);
  menuMusic.Stop();
  Listen(0.05);
  backend.SetPaused(false);
  EXPECT_NEAR(AudibleSeconds(Run(0.5).left), 0.1, 2 * kDt) << "the rest of the blip after the pause";
}

TEST_P(SdlAudioBackendBoth, MutingSilencesEverythingUntilUnmuted) {
  auto& music = Speaker("sine440.wav", /*loop=*/true);
  music.playsWhilePaused = true;
  music.Play();
  Run(0.1);
  backend.SetMuted(true);
  EXPECT_LT(Rms(Run(0.3).left, kFrameSamples), kSilent);
  backend.SetPaused(true);
  EXPECT_LT(Rms(Listen(0.2).left, kFrameSamples), kSilent) << "muted over a pause too";
  backend.SetMuted(false);
  EXPECT_GT(Rms(Listen(0.2).left, kFrameSamples), kAudible);
}

TEST_P(SdlAudioBackendBoth, UnreadableFilesLogOnceAndStaySilent) {
  std::ofstream(dir / "broken.wav") << "RIFF? not really a sound";
  for (const char* file : {"missing.wav", "broken.wav"}) {
    SCOPED_TRACE(file);
    lh::LogCapture log;
    // Made directly: the catalogue refuses such files, but a clip may come from elsewhere.
    // Two clips of the same file on two channels: still one line.
    for (const char* name : {"First", "Second"}) {
      auto& channel = world.Create(name).AddComponent<lh::AudioChannel>();
      channel.clip = std::make_shared<const lh::SoundClip>(file, name, 1.0f);
      channel.loop = true;
      channel.Play();
    }
    Mix mix = Run(0.5);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find(file), std::string::npos) << log.Errors()[0];
    EXPECT_LT(Rms(mix.left), kSilent);
    EXPECT_EQ(backend.SourceCount(), 0u);
    for (const char* name : {"First", "Second"}) world.DestroyNow(*world.Find(name));
  }
}

struct FormatCase {
  const char* file;
  int format;
  int channels;
  int rate;
  bool streamed = false;
};

class SdlAudioBackendFormat : public SdlAudioBackendTest, public ::testing::WithParamInterface<FormatCase> {
 protected:
  SdlAudioBackendFormat() : SdlAudioBackendTest(GetParam().streamed) {}
};

// Left carries the tone; in stereo files the right side is silent, to catch swapped or mixed channels.
TEST_P(SdlAudioBackendFormat, DecodesAndPlaysAtTheRightFrequency) {
  const FormatCase& c = GetParam();
  WriteSound(dir / c.file, c.format, c.channels, c.rate, 1.0,
             [](double t, int channel) { return channel == 0 ? Sine(440, t) : 0.0f; });
  auto& channel = Speaker(c.file, true);
  channel.Play();
  Run(0.05);
  Mix mix = Run(0.4);
  ASSERT_GT(Rms(mix.left), kAudible);
  EXPECT_NEAR(Frequency(mix.left), 440.0, 440.0 * 0.02);
  if (c.channels == 2) {
    EXPECT_LT(Rms(mix.right), Rms(mix.left) * 0.1f);
  }
}

INSTANTIATE_TEST_SUITE_P(SdlCases, SdlAudioBackendFormat,
                         ::testing::Values(FormatCase{"mono16.wav", kWav16, 1, 22050},
                                           FormatCase{"stereo16.wav", kWav16, 2, 44100},
                                           FormatCase{"float48k.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000},
                                           FormatCase{"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 22050},
                                           FormatCase{"stereo16.wav", kWav16, 2, 44100, true},
                                           FormatCase{"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, true}),
                         [](const auto& test) {
                           return (test.param.streamed ? "streamed_" : "") + fs::path(test.param.file).stem().string();
                         });

// The largest jump of the mix's second difference: a smooth tone keeps it tiny, a gap, a
// repeat or a click anywhere makes it large.
float Roughness(const std::vector<float>& s, size_t from) {
  float worst = 0.0f;
  for (size_t i = from + 1; i + 1 < s.size(); ++i) worst = std::max(worst, std::fabs(s[i + 1] - 2 * s[i] + s[i - 1]));
  return worst;
}

// A looping tone of exactly 132 periods in 0.3 s, at the mix's own rate: played seamlessly it
// is one unbroken sine, through every loop point and every streamed piece's edge, also slowed
// down as the end of a run slows the music.
TEST_P(SdlAudioBackendBoth, ALoopHasNoGapNoRepeatAndNoClick) {
  WriteSound(dir / "cycle.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, kMixRate, 0.3,
             [](double t, int) { return Sine(440, t); });
  auto& music = Speaker("cycle.wav", /*loop=*/true);
  music.Play();
  Run(0.1);  // past the start, where OpenAL fades sources in
  for (float pitch : {1.0f, 0.5f}) {
    SCOPED_TRACE(pitch);
    music.SetPitch(pitch);
    Run(0.05);  // the pitch change itself
    Mix mix = Run(1.5);
    EXPECT_GT(AudibleSeconds(mix.left), 1.5 - kDt / 2) << "no silent frame";
    EXPECT_NEAR(Frequency(mix.left), 440.0 * pitch, 440.0 * pitch * 0.01);
    // A full-scale step is 0.3 here; the sine's own second difference stays below 0.002.
    EXPECT_LT(Roughness(mix.left, 0), 0.01f);
  }
}

// A frame longer than the whole queue (a stall) lets a streamed source run dry; it plays on
// once frames come again.
TEST_F(SdlAudioBackendStreamed, MusicPlaysOnAfterAStallLongerThanItsQueue) {
  WriteSound(dir / "long.wav", kWav16, 1, 22050, 3.0, [](double t, int) { return Sine(440, t); });
  auto& music = Speaker("long.wav", /*loop=*/true);
  music.Play();
  ASSERT_GT(Rms(Run(0.3).left, kFrameSamples), kAudible);
  std::vector<float> block(2 * kMixRate * 2);
  backend.Render(block.data(), kMixRate * 2);  // two seconds mixed with no Sync
  EXPECT_LT(Rms(std::vector<float>(block.end() - 2 * kFrameSamples, block.end())), kSilent) << "ran dry";
  for (int i = 0; i < 120; ++i) world.Step(kDt);
  EXPECT_GT(AudibleSeconds(Run(0.5).left), 0.5 - 2 * kDt);
}

// Loading a level notes its sounds; they are decoded over the frames after the first, so
// the first frame waits for none (a file gone before then is found missing only after it).
TEST_F(SdlAudioBackendTest, PreloadedSoundsAreDecodedAfterTheFirstFrame) {
  lh::LogCapture log;
  std::string error;
  ASSERT_NE(world.GetAssets().LoadSound("blip.wav", &error), nullptr) << error;
  fs::remove(dir / "blip.wav");
  backend.Preload(world.GetAssets());
  Run(kDt);
  EXPECT_TRUE(log.Errors().empty()) << "nothing decoded in the first frame";
  Run(2 * kDt);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("blip.wav"), std::string::npos) << log.Errors()[0];
}

// Damaged music is logged once and what can be read plays. An OGG cut short (its last page
// lost) knows no length: the clip lasts as long as what can be read. One damaged in the
// middle ends there, which is found when it is played that far.
TEST_P(SdlAudioBackendBoth, DamagedMusicLogsOnceAndPlaysWhatItHas) {
  std::ifstream music(std::string(LH_SOURCE_DIR) + "/assets/sounds/menu_music.ogg", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(music)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 10000u);
  std::string damaged = bytes;
  std::fill(damaged.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 4),
            damaged.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 4 + 3000), '\0');
  std::ofstream(dir / "cut.ogg", std::ios::binary) << bytes.substr(0, bytes.size() / 3);
  std::ofstream(dir / "damaged.ogg", std::ios::binary) << damaged;
  for (const char* file : {"cut.ogg", "damaged.ogg"}) {
    SCOPED_TRACE(file);
    lh::LogCapture log;
    auto& channel = Speaker(file, /*loop=*/true, file);
    SF_INFO info{};
    SNDFILE* sound = sf_open((dir / file).c_str(), SFM_READ, &info);
    ASSERT_NE(sound, nullptr);
    std::vector<float> block(4096 * static_cast<size_t>(info.channels));
    sf_count_t readable = 0;
    for (sf_count_t got; (got = sf_readf_float(sound, block.data(), 4096)) > 0;) readable += got;
    sf_close(sound);
    const double seconds = static_cast<double>(readable) / info.samplerate;
    if (file == std::string("cut.ogg")) {
      EXPECT_NEAR(channel.clip->Length(), seconds, 1e-3);
    }
    channel.Play();
    EXPECT_GT(Rms(Run(0.5).left), 0.01f) << "the music that is there plays";
    Run(seconds + 0.5);  // through the damage and round again
    EXPECT_GT(Rms(Run(0.5).left), 0.01f) << "and goes on";
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find(file), std::string::npos) << log.Errors()[0];
    world.DestroyNow(channel.Object());
  }
}

INSTANTIATE_TEST_SUITE_P(SdlModes, SdlAudioBackendBoth, ::testing::Bool(),
                         [](const auto& test) { return std::string(test.param ? "streamed" : "decoded"); });

TEST_F(SdlAudioBackendTest, BeyondTheSourceLimitChannelsWaitForAFreeSource) {
  lh::LogCapture log;
  std::vector<lh::AudioChannel*> channels;
  for (int i = 0; i < 300; ++i) {
    channels.push_back(&Speaker("sine440.wav", true, lh::Concat("Speaker", i)));
    channels.back()->Play();
  }
  Run(0.1);
  size_t limit = backend.SourceCount();
  ASSERT_GT(limit, 0u);
  ASSERT_LT(limit, channels.size()) << "OpenAL allowed every source: raise the channel count";
  EXPECT_EQ(log.Errors().size(), 1u) << "the limit is reported once, not every frame";
  // Free 100 sources: as many waiting channels take them up.
  for (int i = 0; i < 100; ++i) world.Destroy(channels[i]->Object());
  Run(0.1);
  EXPECT_EQ(backend.SourceCount(), std::min(limit, channels.size() - 100));
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(SdlAudioBackendOff, AnUnusableMixerLeavesTheGameSilent) {
  lh::LogCapture log;
  AudioBackend backend(AudioBackend::Options{.loopback = true, .sampleRate = -1});
  EXPECT_FALSE(backend.Active());
  EXPECT_EQ(log.Errors().size(), 1u);
  lh::World world;
  auto& channel = world.Create("Speaker").AddComponent<lh::AudioChannel>();
  channel.clip = std::make_shared<const lh::SoundClip>("any.wav", "any", 1.0f);
  channel.Play();
  std::vector<float> block(2 * kFrameSamples, 1.0f);
  for (int i = 0; i < 10; ++i) {
    world.Step(kDt);
    backend.Sync(world);
    backend.SetPaused(i % 2 == 0);
    backend.Render(block.data(), kFrameSamples);
  }
  EXPECT_EQ(backend.SourceCount(), 0u);
  EXPECT_LT(Rms(block), kSilent);
  EXPECT_EQ(log.Errors().size(), 1u);
}

}  // namespace
