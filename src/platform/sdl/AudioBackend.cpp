#include "platform/sdl/AudioBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <dlfcn.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Ref.h"
#include "platform/World.h"

namespace lh::sdl {
namespace {

// OpenAL cannot play at pitch 0; below this floor the source is muted instead.
constexpr float kMinPitch = 0.01f;

// Decoded samples of one file, shared by every source that plays it.
struct Buffer {
  ALuint id = 0;         // 0: the file could not be decoded, it plays silent
  double seconds = 0.0;  // length of the samples
};

// Every sample of a file as float frames; false (with `why`) when it cannot be decoded.
bool Decode(const std::string& path, std::vector<float>& samples, SF_INFO& info, std::string& why) {
  info = SF_INFO{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    why = sf_strerror(nullptr);
    return false;
  }
  samples.clear();
  if (info.channels > 0) {
    // Read in blocks: some formats do not know their length up front.
    constexpr sf_count_t kBlock = 4096;
    std::vector<float> block(static_cast<size_t>(kBlock * info.channels));
    sf_count_t got = 0;
    while ((got = sf_readf_float(file, block.data(), kBlock)) > 0)
      samples.insert(samples.end(), block.begin(), block.begin() + got * info.channels);
  }
  int error = sf_error(file);
  if (error != SF_ERR_NO_ERROR) why = sf_error_number(error);
  sf_close(file);
  if (error != SF_ERR_NO_ERROR) return false;
  if (info.channels <= 0 || info.samplerate <= 0) {
    why = "no channels or no sample rate";
    return false;
  }
  return true;
}

// OpenAL Soft and ALSA print their own complaints on stderr when a machine has no sound card
// ("ALSA lib pcm.c:...: Unknown PCM default"), which looks alarming on a game's first start.
// OpenAL Soft's are silenced by its log level, read once, before its first device opens (a
// level the player set is kept). ALSA's go through an error handler: OpenAL Soft loads ALSA
// at run time, so the game loads the same library the same way (no link to it, nothing when
// it is missing) and installs a handler that puts the lines in the game's log instead.
std::thread::id alsaQuietThread;

void AlsaToLog(const char* file, int line, const char* function, int, const char* format, ...) {
  if (std::this_thread::get_id() != alsaQuietThread) return;  // the log is not for other threads
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Log::Info(Concat("ALSA: ", text, " (", file ? file : "?", ":", line, ", ", function ? function : "?", ")"));
}

void QuietSoundLibraries() {
  static bool done = false;
  if (done) return;
  done = true;
#ifdef __EMSCRIPTEN__
  return;  // the browser's OpenAL is Web Audio: no ALSA, and no dlopen to look for it
#endif
  ::setenv("ALSOFT_LOGLEVEL", "0", /*overwrite=*/0);
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);  // kept open: the handler stays in it
  if (!alsa) return;
  auto setHandler = reinterpret_cast<int (*)(Handler)>(::dlsym(alsa, "snd_lib_error_set_handler"));
  if (!setHandler) return;
  alsaQuietThread = std::this_thread::get_id();
  setHandler(&AlsaToLog);
}

// Mixes more than two channels down to one, so surround files still play.
void DownmixToMono(std::vector<float>& samples, int channels) {
  size_t frames = samples.size() / static_cast<size_t>(channels);
  for (size_t f = 0; f < frames; ++f) {
    float sum = 0.0f;
    for (int c = 0; c < channels; ++c) sum += samples[f * channels + c];
    samples[f] = sum / static_cast<float>(channels);
  }
  samples.resize(frames);
}

}  // namespace

struct AudioBackend::Impl {
  // The OpenAL side of one channel.
  struct Voice {
    Ref<AudioChannel> channel;  // empty once the channel's object is destroyed
    ALuint source = 0;
    uint32_t serial = 0;   // the channel's play count when this source last started
    SoundRef clip;         // the clip attached to the source
    bool playing = false;  // started and not stopped by the channel since
    uint64_t pass = 0;     // the last Sync that saw the channel live
    float gain = -1.0f, pitch = -1.0f;
    int looping = -1;
  };
  // A clip seen before, so finding its buffer needs no path built every frame.
  struct KnownClip {
    std::weak_ptr<const SoundClip> clip;
    const Buffer* buffer;
  };

  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;  // set for the loopback mixer only
  bool float32 = false;
  bool paused = false;
  bool muted = false;
  bool sourceLimitLogged = false;
  uint64_t pass = 0;

  std::map<std::string, Buffer> buffers;  // by full path; node addresses stay put
  std::unordered_map<const SoundClip*, KnownClip> knownClips;
  std::unordered_map<const AudioChannel*, Voice> voices;
  std::vector<ALuint> batch;  // reused by pause and resume

  explicit Impl(const Options& options);
  ~Impl();
  bool OpenLoopback(int sampleRate, std::vector<ALCint>& attributes);
  void MakeCurrent() const {
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }

  void Follow(AudioChannel& channel, const Assets& assets);
  void Start(Voice& voice, const AudioChannel& channel, const Assets& assets);
  void Release(Voice& voice);
  ALuint NewSource(const AudioChannel& channel);
  const Buffer& BufferFor(const SoundRef& clip, const Assets& assets);
  Buffer Load(const std::string& path);
};

AudioBackend::Impl::Impl(const Options& options) {
  QuietSoundLibraries();
  std::vector<ALCint> attributes;
  if (options.loopback) {
    if (!OpenLoopback(options.sampleRate, attributes)) return;
  } else {
    device = alcOpenDevice(nullptr);
    if (!device) {
      Log::Error("No sound device: the game runs silent");
      return;
    }
  }
  attributes.push_back(0);
  context = alcCreateContext(device, attributes.data());
  if (!context) {
    Log::Error(
        Concat("The sound device cannot be used (OpenAL error ", alcGetError(device), "): the game runs silent"));
    alcCloseDevice(device);
    device = nullptr;
    return;
  }
  alcMakeContextCurrent(context);
  float32 = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
  if (!options.loopback) {
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    Log::Info(Concat("Sound device: ", name ? name : "(unnamed)"));
  }
}

bool AudioBackend::Impl::OpenLoopback(int sampleRate, std::vector<ALCint>& attributes) {
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
    Log::Error("OpenAL has no loopback mixer (ALC_SOFT_loopback): sound is off");
    return false;
  }
  auto openLoopback =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto formatSupported =
      reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!openLoopback || !formatSupported || !renderSamples) {
    Log::Error("OpenAL's loopback mixer is incomplete: sound is off");
    return false;
  }
  device = openLoopback(nullptr);
  if (!device) {
    Log::Error("OpenAL's loopback mixer cannot be opened: sound is off");
    return false;
  }
  if (sampleRate <= 0 || formatSupported(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE) {
    Log::Error(Concat("OpenAL's loopback mixer cannot render float stereo at ", sampleRate, " Hz: sound is off"));
    alcCloseDevice(device);
    device = nullptr;
    return false;
  }
  attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                ALC_FLOAT_SOFT,           ALC_FREQUENCY,   sampleRate};
  return true;
}

// Sources first (they hold buffers), then buffers, then the context, then the device.
AudioBackend::Impl::~Impl() {
  if (!context) return;
  MakeCurrent();
  for (auto& [key, voice] : voices) Release(voice);
  voices.clear();
  for (auto& [path, buffer] : buffers)
    if (buffer.id) alDeleteBuffers(1, &buffer.id);
  buffers.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);
}

void AudioBackend::Impl::Follow(AudioChannel& channel, const Assets& assets) {
  auto found = voices.find(&channel);
  // Same address, other channel: the old one was destroyed and its memory reused.
  if (found != voices.end() && found->second.channel.Get() != &channel) {
    Release(found->second);
    voices.erase(found);
    found = voices.end();
  }
  const bool wanted = channel.IsPlaying() && channel.clip && !channel.clip->Path().empty();
  if (found == voices.end()) {
    // Channels that never play get no source; a clip that cannot be decoded needs none either.
    if (!wanted || !BufferFor(channel.clip, assets).id) return;
    ALuint source = NewSource(channel);
    if (!source) return;
    Voice voice;
    voice.channel = Ref<AudioChannel>(channel);
    voice.source = source;
    found = voices.emplace(&channel, std::move(voice)).first;
  }
  Voice& voice = found->second;
  voice.pass = pass;

  // OpenAL plays forward only and needs a pitch above 0: the engine runs a negative pitch
  // forward at its size too, and a pitch of 0 is a standstill, so silence.
  float speed = std::fabs(channel.Pitch());
  float gain = speed > 0.0f ? channel.Volume() : 0.0f;
  float pitch = std::max(speed, kMinPitch);
  int looping = channel.loop ? 1 : 0;
  if (gain != voice.gain) alSourcef(voice.source, AL_GAIN, voice.gain = gain);
  if (pitch != voice.pitch) alSourcef(voice.source, AL_PITCH, voice.pitch = pitch);
  if (looping != voice.looping) alSourcei(voice.source, AL_LOOPING, (voice.looping = looping) ? AL_TRUE : AL_FALSE);

  if (!wanted) {
    if (voice.playing) alSourceStop(voice.source);
    voice.playing = false;
    return;
  }
  if (!voice.playing || voice.serial != channel.PlaySerial() || voice.clip != channel.clip)
    Start(voice, channel, assets);
}

void AudioBackend::Impl::Start(Voice& voice, const AudioChannel& channel, const Assets& assets) {
  const Buffer& buffer = BufferFor(channel.clip, assets);
  voice.serial = channel.PlaySerial();
  voice.clip = channel.clip;
  // Rewind rather than stop: an initial source waits for the end of a pause.
  alSourceRewind(voice.source);
  alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(buffer.id));
  voice.playing = buffer.id != 0;
  if (!voice.playing) return;
  // Start where the engine is (a frame in, or mid-clip for a channel seen late), so both agree.
  double offset = channel.PlaybackTime();
  if (offset >= buffer.seconds) {
    if (!channel.loop) {
      voice.playing = false;  // already over in the engine's time
      return;
    }
    offset = std::fmod(offset, buffer.seconds);
  }
  alSourcef(voice.source, AL_SEC_OFFSET, static_cast<float>(offset));
  if (!paused || channel.playsWhilePaused) alSourcePlay(voice.source);
}

void AudioBackend::Impl::Release(Voice& voice) {
  alSourceStop(voice.source);
  alSourcei(voice.source, AL_BUFFER, 0);
  alDeleteSources(1, &voice.source);
  voice.source = 0;
}

ALuint AudioBackend::Impl::NewSource(const AudioChannel& channel) {
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) {
    if (!sourceLimitLogged) {
      sourceLimitLogged = true;
      Log::Error(Concat("Too many sounds at once: OpenAL has no source left for \"", channel.Name(),
                        "\"; such channels stay silent until a source is free"));
    }
    return 0;
  }
  // Every channel sounds the same wherever its object is: no position, no distance.
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
  return source;
}

void AudioBackend::Preload(const Assets& assets) {
  if (!Active()) return;
  impl_->MakeCurrent();
  assets.ForEachSound([&](const SoundRef& clip) {
    if (clip && !clip->Path().empty()) impl_->BufferFor(clip, assets);
  });
}

const Buffer& AudioBackend::Impl::BufferFor(const SoundRef& clip, const Assets& assets) {
  auto known = knownClips.find(clip.get());
  // An expired entry is a clip that was freed; another may have its address now.
  if (known != knownClips.end() && !known->second.clip.expired()) return *known->second.buffer;
  std::string path = assets.FullPath(clip->Path());
  auto it = buffers.find(path);
  if (it == buffers.end()) it = buffers.emplace(path, Load(path)).first;
  knownClips[clip.get()] = KnownClip{clip, &it->second};
  return it->second;
}

Buffer AudioBackend::Impl::Load(const std::string& path) {
  std::vector<float> samples;
  SF_INFO info;
  std::string why;
  if (!Decode(path, samples, info, why)) {
    Log::Error(Concat("Sound file ", path, " cannot be decoded (", why, "): it plays silent"));
    return {};
  }
  if (info.channels > 2) {
    DownmixToMono(samples, info.channels);
    info.channels = 1;
  }
  size_t frames = samples.size() / static_cast<size_t>(info.channels);
  if (frames == 0) return {};  // an empty file is silence, not an error
  const bool stereo = info.channels == 2;
  ALuint id = 0;
  alGetError();
  alGenBuffers(1, &id);
  if (alGetError() != AL_NO_ERROR) {
    Log::Error(Concat("Sound file ", path, " cannot be loaded: OpenAL has no buffer left; it plays silent"));
    return {};
  }
  if (float32) {
    alBufferData(id, stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(float)), info.samplerate);
  } else {
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
      pcm[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    alBufferData(id, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), info.samplerate);
  }
  if (ALenum error = alGetError(); error != AL_NO_ERROR) {
    Log::Error(Concat("Sound file ", path, " cannot be loaded (OpenAL error ", error, "): it plays silent"));
    alDeleteBuffers(1, &id);
    return {};
  }
  return Buffer{id, static_cast<double>(frames) / info.samplerate};
}

AudioBackend::AudioBackend() : AudioBackend(Options{}) {}
AudioBackend::AudioBackend(Options options) : impl_(std::make_unique<Impl>(options)) {}
AudioBackend::~AudioBackend() = default;

bool AudioBackend::Active() const { return impl_->context != nullptr; }

void AudioBackend::Sync(World& world) {
  if (!Active()) return;
  impl_->MakeCurrent();
  ++impl_->pass;
  const Assets& assets = world.GetAssets();
  world.ForEach<AudioChannel>([&](AudioChannel& channel) {
    if (channel.IsLive()) impl_->Follow(channel, assets);
  });
  // Channels not seen live this time are destroyed, switched off or on an inactive object.
  for (auto it = impl_->voices.begin(); it != impl_->voices.end();) {
    if (it->second.pass == impl_->pass) {
      ++it;
      continue;
    }
    impl_->Release(it->second);
    it = impl_->voices.erase(it);
  }
}

void AudioBackend::SetPaused(bool paused) {
  if (paused == impl_->paused) return;
  impl_->paused = paused;
  if (!Active()) return;
  impl_->MakeCurrent();
  auto& batch = impl_->batch;
  batch.clear();
  for (auto& [key, voice] : impl_->voices) {
    // Music goes on under a pause screen; it was never held, so it needs no resume either.
    const AudioChannel* channel = voice.channel.Get();
    if (!voice.playing || (channel && channel->playsWhilePaused)) continue;
    ALint state = AL_STOPPED;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    // A finished one-shot stays finished; sounds started during the pause are initial.
    bool take = paused ? state == AL_PLAYING : state == AL_PAUSED || state == AL_INITIAL;
    if (take) batch.push_back(voice.source);
  }
  if (batch.empty()) return;
  // All at once, so sounds that were in step stay in step.
  if (paused)
    alSourcePausev(static_cast<ALsizei>(batch.size()), batch.data());
  else
    alSourcePlayv(static_cast<ALsizei>(batch.size()), batch.data());
}

void AudioBackend::SetMuted(bool muted) {
  if (muted == impl_->muted) return;
  impl_->muted = muted;
  if (!Active()) return;
  impl_->MakeCurrent();
  alListenerf(AL_GAIN, muted ? 0.0f : 1.0f);
}

void AudioBackend::Render(float* interleavedStereo, int frames) {
  if (frames <= 0) return;
  if (!Active() || !impl_->renderSamples) {
    std::fill(interleavedStereo, interleavedStereo + 2 * static_cast<size_t>(frames), 0.0f);
    return;
  }
  impl_->renderSamples(impl_->device, interleavedStereo, frames);
}

size_t AudioBackend::SourceCount() const { return impl_->voices.size(); }

}  // namespace lh::sdl
