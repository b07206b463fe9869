// Audio channels: where sounds play. The engine keeps each channel's state (clip, volume,
// pitch, playing or not, how far in) so the game runs the same with or without a sound
// device; the desktop backend mirrors every channel into an OpenAL source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/Component.h"

namespace lh {

class AudioChannel : public Component, public Ticking {
 public:
  SoundRef clip;
  bool loop = false;
  bool playOnAwake = false;
  // Music: the backend keeps it playing while the world is paused (a pause screen has its
  // music), where every other channel holds until the pause ends.
  bool playsWhilePaused = false;

  float Volume() const { return volume_; }
  void SetVolume(float volume);  // clamped to [0, 1]
  float Pitch() const { return pitch_; }
  void SetPitch(float pitch);  // clamped to [-3, 3]; playback speed and tone together

  // Plays the clip from the beginning (nothing plays without a clip).
  void Play();
  void Stop();
  bool IsPlaying() const { return playing_; }
  // Seconds into the clip.
  float PlaybackTime() const { return time_; }
  // Counts Play calls, so the backend sees a restart even of a clip already playing.
  uint32_t PlaySerial() const { return serial_; }

  // What a channel was asked to play, recorded while recording is on (tests).
  struct Played {
    std::string clip;
    float volume;
    float pitch;
    uint64_t frame;
  };
  static void SetRecording(bool on);
  const std::vector<Played>& History() const { return history_; }

  void Authored(Fields& f) override;
  void Tick(float dt) override;

 protected:
  void LiveChanged(bool live) override;

 private:
  float volume_ = 1.0f, pitch_ = 1.0f, time_ = 0.0f;
  bool playing_ = false;
  bool awakened_ = false;
  uint32_t serial_ = 0;
  std::vector<Played> history_;
};

}  // namespace lh
