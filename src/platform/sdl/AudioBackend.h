// The desktop sound: mirrors every live audio channel of the world into an OpenAL source.
//
// The engine's channels are the truth (clip, volume, pitch, playing, how far in); this
// backend only follows them, so the game plays the same with or without a sound device.
// With no device it logs once and every call does nothing. Short sounds are decoded whole,
// once; long ones (the music) are streamed through a short queue of buffers per source.
#pragma once

#include <cstddef>
#include <memory>

namespace lh {
class World;
class Assets;
}

namespace lh::sdl {

class AudioBackend {
 public:
  struct Options {
    bool loopback = false;   // render into memory with ALC_SOFT_loopback instead of a device (tests)
    int sampleRate = 44100;  // Hz, of the loopback mix
    double streamLongerThan = 5.0;  // s: longer sounds (the music) are streamed, not decoded whole
  };

  AudioBackend();  // a real device (a default argument of Options trips g++ 12 here)
  explicit AudioBackend(Options options);
  ~AudioBackend();
  AudioBackend(const AudioBackend&) = delete;
  AudioBackend& operator=(const AudioBackend&) = delete;

  // A device (or the loopback mixer) is open and sound plays.
  bool Active() const;

  // Notes every sound the assets have loaded, to be decoded over the Syncs after the first
  // (a little each time), so the first frame waits for none and later first plays rarely
  // decode anything. Sounds of a level left before then are skipped.
  void Preload(const lh::Assets& assets);

  // Brings the sources in line with the channels. Call once per frame, after World::Step.
  void Sync(lh::World& world);

  // The world is paused: every source holds where it is, but those of channels that play
  // while paused (the music); unpausing resumes them there. Sync while paused keeps new
  // sounds waiting until the pause ends, but starts such channels' at once.
  void SetPaused(bool paused);
  // Silences everything, paused or not, until unmuted (the window has lost the focus). Sounds
  // go on meanwhile, unheard, and are heard again where they are by then.
  void SetMuted(bool muted);

  // Loopback only: mixes `frames` stereo frames (left, right, left, ...) into the buffer.
  // Without a loopback mixer the buffer is filled with silence.
  void Render(float* interleavedStereo, int frames);

  // OpenAL sources held right now, one per channel that is playing or has played (tests, overlays).
  size_t SourceCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lh::sdl
