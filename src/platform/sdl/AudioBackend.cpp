#include "platform/sdl/AudioBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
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
#include "platform/sdl/SoundStream.h"

namespace lh::sdl {
namespace {

// OpenAL cannot play at pitch 0; below this floor the source is muted instead.
constexpr float kMinPitch = 0.01f;

// Long sounds (the music) are streamed: read a quarter of a second at a time into a short
// queue of OpenAL buffers, refilled every frame as the source plays them, so nothing is
// decoded in full before it plays. Two pieces are queued at the start, the rest over the
// next frames; a second queued in all outlasts any frame, even at the highest pitch (3x).
constexpr double kStreamPieceSeconds = 0.25;
constexpr int kStreamBuffers = 4;
constexpr int kStreamStartBuffers = 2;
// Time a Sync may spend decoding sounds loaded for later, once the first frame is shown.
constexpr auto kPreloadBudget = std::chrono::microseconds(2000);

// What the backend knows of one file, shared by every source that plays it.
struct Buffer {
  ALuint id = 0;          // the decoded samples (short sounds)
  bool streamed = false;  // long sounds: each voice that plays one reads it piece by piece
  double seconds = 0.0;   // length of the samples
  bool Playable() const { return id != 0 || streamed; }
};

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

}  // namespace

struct AudioBackend::Impl {
  // A long sound read into a voice's buffer queue.
  struct Stream {
    SoundStream file;
    std::string path;  // of the file open in `file`
    ALuint buffers[kStreamBuffers] = {};
    std::vector<ALuint> free;  // buffers not queued on the source
    bool ended = false;        // read to its end (not looping), or it failed: nothing more to queue
    bool failureLogged = false;
  };
  // The OpenAL side of one channel.
  struct Voice {
    Ref<AudioChannel> channel;  // empty once the channel's object is destroyed
    ALuint source = 0;
    uint32_t serial = 0;     // the channel's play count when this source last started
    SoundRef clip;           // the clip attached to the source
    bool playing = false;    // started and not stopped by the channel since
    bool streaming = false;  // the source plays `stream`'s queue, not a whole buffer
    uint64_t pass = 0;       // the last Sync that saw the channel live
    float gain = -1.0f, pitch = -1.0f;
    int looping = -1;
    std::unique_ptr<Stream> stream;  // made the first time the voice streams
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
  bool bufferLimitLogged = false;
  uint64_t pass = 0;
  double streamLongerThan = 0.0;

  std::map<std::string, Buffer> buffers;  // by full path; node addresses stay put
  std::unordered_map<const SoundClip*, KnownClip> knownClips;
  std::unordered_map<const AudioChannel*, Voice> voices;
  // Sounds the level loaded, to be decoded once the game shows.
  std::vector<std::weak_ptr<const SoundClip>> pending;
  std::vector<ALuint> batch;   // reused by pause and resume
  std::vector<float> samples;  // reused by decoding and streaming
  std::vector<int16_t> pcm;    // the same as 16-bit, where OpenAL takes no floats

  explicit Impl(const Options& options);
  ~Impl();
  bool OpenLoopback(int sampleRate, std::vector<ALCint>& attributes);
  void MakeCurrent() const {
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }

  void Follow(AudioChannel& channel, const Assets& assets);
  void Start(Voice& voice, const AudioChannel& channel, const Assets& assets);
  void StartStream(Voice& voice, const AudioChannel& channel, const std::string& path, const Buffer& buffer);
  void Refill(Voice& voice, const AudioChannel& channel);
  int Queue(Voice& voice, bool loop, int pieces);
  void Release(Voice& voice);
  ALuint NewSource(const AudioChannel& channel);
  const Buffer& BufferFor(const SoundRef& clip, const Assets& assets);
  Buffer Load(const std::string& path);
  bool Upload(ALuint id, const float* data, size_t frames, int channels, int rate);
  void DecodePending(const Assets& assets);
};

AudioBackend::Impl::Impl(const Options& options) : streamLongerThan(options.streamLongerThan) {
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
    if (!wanted || !BufferFor(channel.clip, assets).Playable()) return;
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
  if (gain != voice.gain) alSourcef(voice.source, AL_GAIN, voice.gain = gain);
  if (pitch != voice.pitch) alSourcef(voice.source, AL_PITCH, voice.pitch = pitch);

  if (!wanted) {
    if (voice.playing) alSourceStop(voice.source);
    voice.playing = false;
    return;
  }
  if (!voice.playing || voice.serial != channel.PlaySerial() || voice.clip != channel.clip)
    Start(voice, channel, assets);
  // A streamed source loops by the stream reading on from the start; OpenAL's own looping
  // would replay its queue.
  int looping = channel.loop && !voice.streaming ? 1 : 0;
  if (looping != voice.looping) alSourcei(voice.source, AL_LOOPING, (voice.looping = looping) ? AL_TRUE : AL_FALSE);
  if (voice.playing && voice.streaming) Refill(voice, channel);
}

void AudioBackend::Impl::Start(Voice& voice, const AudioChannel& channel, const Assets& assets) {
  const Buffer& buffer = BufferFor(channel.clip, assets);
  voice.serial = channel.PlaySerial();
  voice.clip = channel.clip;
  // Rewind rather than stop: an initial source waits for the end of a pause. Then nothing
  // is attached, neither a whole buffer nor a queue.
  alSourceRewind(voice.source);
  alSourcei(voice.source, AL_BUFFER, 0);
  voice.streaming = false;
  voice.playing = buffer.Playable();
  if (!voice.playing) return;
  if (buffer.streamed) {
    StartStream(voice, channel, assets.FullPath(channel.clip->Path()), buffer);
    return;
  }
  alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(buffer.id));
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

void AudioBackend::Impl::StartStream(Voice& voice, const AudioChannel& channel, const std::string& path,
                                     const Buffer& buffer) {
  voice.playing = false;
  if (!voice.stream) {
    auto stream = std::make_unique<Stream>();
    alGetError();
    alGenBuffers(kStreamBuffers, stream->buffers);
    if (alGetError() != AL_NO_ERROR) {
      if (!bufferLimitLogged)
        Log::Error(Concat("Sound file ", path, " cannot be streamed: OpenAL has no buffer left; it plays silent"));
      bufferLimitLogged = true;
      return;
    }
    voice.stream = std::move(stream);
  }
  Stream& s = *voice.stream;
  s.free.assign(std::begin(s.buffers), std::end(s.buffers));  // the source's queue was just emptied
  s.ended = false;
  // A file that failed part way is opened again: it plays again up to where it fails.
  if (s.path != path || !s.file.IsOpen() || !s.file.Error().empty()) {
    std::string why;
    s.path = path;
    if (!s.file.Open(path, why)) {
      if (!s.failureLogged) Log::Error(Concat("Sound file ", path, " cannot be decoded (", why, "): it plays silent"));
      s.failureLogged = true;
      return;
    }
  }
  // Start where the engine is, as a whole buffer does.
  double offset = channel.PlaybackTime();
  if (offset >= buffer.seconds) {
    if (!channel.loop) return;  // already over in the engine's time
    offset = std::fmod(offset, buffer.seconds);
  }
  if (!s.file.Seek(std::llround(offset * s.file.SampleRate())) && offset > 0.0) s.file.Seek(0);
  voice.streaming = true;
  if (Queue(voice, channel.loop, kStreamStartBuffers) == 0) {
    voice.streaming = false;
    return;
  }
  voice.playing = true;
  if (!paused || channel.playsWhilePaused) alSourcePlay(voice.source);
}

// Reads up to `pieces` pieces into free buffers and queues them; gives how many it queued.
int AudioBackend::Impl::Queue(Voice& voice, bool loop, int pieces) {
  Stream& s = *voice.stream;
  const int channels = s.file.Channels();
  const size_t frames = static_cast<size_t>(std::max(1.0, s.file.SampleRate() * kStreamPieceSeconds));
  int queued = 0;
  while (queued < pieces && !s.ended && !s.free.empty()) {
    samples.resize(frames * static_cast<size_t>(channels));
    size_t got = s.file.Read(samples.data(), frames, loop);
    if (!s.file.Error().empty()) {
      if (!s.failureLogged)
        Log::Error(Concat("Sound file ", s.path, " cannot be decoded further (", s.file.Error(), "): it stops there"));
      s.failureLogged = true;
      s.ended = true;
    } else if (got < frames) {
      s.ended = true;  // the end of a sound that does not loop
    }
    if (s.file.EndedEarly() >= 0 && !s.failureLogged) {
      Log::Error(Concat("Sound file ", s.path, " is damaged: it stops at ",
                        static_cast<double>(s.file.EndedEarly()) / s.file.SampleRate(), " s of its ",
                        static_cast<double>(s.file.Frames()) / s.file.SampleRate(), " s"));
      s.failureLogged = true;
    }
    if (got == 0) break;
    ALuint id = s.free.back();
    if (!Upload(id, samples.data(), got, channels, s.file.SampleRate())) {
      s.ended = true;
      break;
    }
    s.free.pop_back();
    alSourceQueueBuffers(voice.source, 1, &id);
    ++queued;
  }
  return queued;
}

void AudioBackend::Impl::Refill(Voice& voice, const AudioChannel& channel) {
  Stream& s = *voice.stream;
  ALint processed = 0;
  alGetSourcei(voice.source, AL_BUFFERS_PROCESSED, &processed);
  for (ALint i = 0; i < processed; ++i) {
    ALuint id = 0;
    alSourceUnqueueBuffers(voice.source, 1, &id);
    s.free.push_back(id);
  }
  if (s.ended || s.free.empty()) return;
  Queue(voice, channel.loop, static_cast<int>(s.free.size()));
  // A frame longer than the whole queue (the window dragged, a stall) lets the source run
  // dry and stop: it plays on from the new pieces, unless a pause holds it.
  ALint state = AL_STOPPED;
  alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
  bool held = paused && !channel.playsWhilePaused;
  if (state == AL_STOPPED && !held && s.free.size() < static_cast<size_t>(kStreamBuffers)) alSourcePlay(voice.source);
}

void AudioBackend::Impl::Release(Voice& voice) {
  alSourceStop(voice.source);
  alSourcei(voice.source, AL_BUFFER, 0);
  alDeleteSources(1, &voice.source);
  voice.source = 0;
  if (voice.stream) alDeleteBuffers(kStreamBuffers, voice.stream->buffers);
  voice.stream.reset();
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
  assets.ForEachSound([&](const SoundRef& clip) {
    if (clip && !clip->Path().empty()) impl_->pending.push_back(clip);
  });
}

// Sounds loaded for later are decoded a few at a time from the second Sync on, within a
// budget: the first frame waits for none of them, and most are ready before they are played
// (any other is decoded when it is first played, which a short sound does within a frame).
void AudioBackend::Impl::DecodePending(const Assets& assets) {
  if (pending.empty() || pass < 2) return;
  const auto began = std::chrono::steady_clock::now();
  size_t done = 0;
  while (done < pending.size()) {
    SoundRef clip = pending[done++].lock();
    if (clip) BufferFor(clip, assets);
    if (std::chrono::steady_clock::now() - began >= kPreloadBudget) break;
  }
  pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(done));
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
  SoundStream file;
  std::string why;
  if (!file.Open(path, why)) {
    Log::Error(Concat("Sound file ", path, " cannot be decoded (", why, "): it plays silent"));
    return {};
  }
  const double seconds = static_cast<double>(file.Frames()) / file.SampleRate();
  // Only the length is read now; each voice that plays it reads its own pieces.
  if (file.Frames() > 0 && seconds > streamLongerThan) return Buffer{0, true, seconds};

  // Read in blocks: some formats do not know their length up front.
  constexpr size_t kBlock = 4096;
  const size_t channels = static_cast<size_t>(file.Channels());
  std::vector<float> all;
  if (file.Frames() > 0) all.reserve(static_cast<size_t>(file.Frames()) * channels);
  for (;;) {
    size_t at = all.size();
    all.resize(at + kBlock * channels);
    size_t got = file.Read(all.data() + at, kBlock, /*loop=*/false);
    all.resize(at + got * channels);
    if (got < kBlock) break;
  }
  if (!file.Error().empty()) {
    Log::Error(Concat("Sound file ", path, " cannot be decoded (", file.Error(), "): it plays silent"));
    return {};
  }
  if (file.EndedEarly() >= 0)
    Log::Error(Concat("Sound file ", path, " is damaged: it stops at ",
                      static_cast<double>(file.EndedEarly()) / file.SampleRate(), " s of its ", seconds, " s"));
  size_t frames = all.size() / channels;
  if (frames == 0) return {};  // an empty file is silence, not an error
  ALuint id = 0;
  alGetError();
  alGenBuffers(1, &id);
  if (alGetError() != AL_NO_ERROR) {
    Log::Error(Concat("Sound file ", path, " cannot be loaded: OpenAL has no buffer left; it plays silent"));
    return {};
  }
  if (!Upload(id, all.data(), frames, file.Channels(), file.SampleRate())) {
    Log::Error(Concat("Sound file ", path, " cannot be loaded into OpenAL: it plays silent"));
    alDeleteBuffers(1, &id);
    return {};
  }
  return Buffer{id, false, static_cast<double>(frames) / file.SampleRate()};
}

// Hands float frames to an OpenAL buffer, as floats where OpenAL takes them, else as 16-bit.
bool AudioBackend::Impl::Upload(ALuint id, const float* data, size_t frames, int channels, int rate) {
  const bool stereo = channels == 2;
  const size_t count = frames * static_cast<size_t>(channels);
  alGetError();
  if (float32) {
    alBufferData(id, stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32, data,
                 static_cast<ALsizei>(count * sizeof(float)), rate);
  } else {
    pcm.resize(count);
    for (size_t i = 0; i < count; ++i)
      pcm[i] = static_cast<int16_t>(std::lround(std::clamp(data[i], -1.0f, 1.0f) * 32767.0f));
    alBufferData(id, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(count * sizeof(int16_t)), rate);
  }
  return alGetError() == AL_NO_ERROR;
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
  impl_->DecodePending(assets);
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
