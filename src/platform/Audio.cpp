/*
 * Keeps each channel's playback clock: Play starts it, Tick advances it, and Stop, the clip's end
 * or losing live state halts it. No sound is made here.
 */
#include "platform/Audio.h"

#include <algorithm>
#include <cmath>

#include "platform/World.h"

namespace lh {
namespace {
bool g_recording = false;
}

void AudioChannel::SetRecording(bool on) { g_recording = on; }

void AudioChannel::SetVolume(float volume) { volume_ = std::clamp(volume, 0.0f, 1.0f); }
void AudioChannel::SetPitch(float pitch) { pitch_ = std::clamp(pitch, -3.0f, 3.0f); }

void AudioChannel::Play() {
  ++serial_;
  time_ = 0.0f;
  playing_ = clip != nullptr;
  if (g_recording)
    history_.push_back({clip ? clip->Name() : std::string(), volume_, pitch_,
                        Attached() ? GetWorld().GetTime().Frame() : 0});
}

void AudioChannel::Stop() {
  playing_ = false;
  time_ = 0.0f;
}

void AudioChannel::Tick(float dt) {
  if (!playing_ || !clip) return;
  // A negative pitch also moves the clock forward, and pitch 0 holds it still.
  time_ += dt * std::fabs(pitch_);
  float length = clip->Length();
  if (time_ < length) return;
  if (loop && length > 0.0f) {
    // Keeps the overshoot: a 2 s clip that reaches 2.5 s goes on from 0.5 s.
    time_ = std::fmod(time_, length);
  } else {
    playing_ = false;
    time_ = 0.0f;
  }
}

void AudioChannel::LiveChanged(bool live) {
  if (live && !awakened_) {
    awakened_ = true;
    if (playOnAwake) Play();
  }
  // An object switched off goes quiet.
  if (!live) playing_ = false;
}

void AudioChannel::Authored(Fields& f) {
  LH_FIELDS(f, clip);
  f("volume", volume_);
  f("pitch", pitch_);
  LH_FIELDS(f, loop, playOnAwake, playsWhilePaused);
  // The walk writes these members directly, past the setters, so the ranges are enforced again
  // here.
  volume_ = std::clamp(volume_, 0.0f, 1.0f);
  pitch_ = std::clamp(pitch_, -3.0f, 3.0f);
}

}  // namespace lh
