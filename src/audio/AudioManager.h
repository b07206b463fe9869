// The game's music and the two ways every other class plays a short sound: on the manager's
// own sound channel, or on a given channel at a random pitch.
#pragma once

#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Component.h"

class AudioManager : public lh::Behaviour {
 public:
  lh::Ref<lh::AudioChannel> gameMusicSource;
  lh::Ref<lh::AudioChannel> gameSoundsSource;  // PlayGameSound plays here
  lh::Ref<lh::AudioChannel> startGameClip;     // the channel of the start music (a channel, not a clip)
  lh::SoundRef gameOverDeathClip;              // end jingle without victory
  lh::SoundRef gameOverVictoryClip;            // end jingle with victory

  static AudioManager* Instance();
  // Music volume follows the settings slider, and pitch returns to 1, while the player lives.
  void SetVolume();
  // A run starts or restarts: the start music stops and the game music plays from its beginning.
  static void GameStart();
  // Back on the main menu after a run: the game music stops and the start music plays again.
  static void BackToMenuMusic();
  // The run is over: the music winds down at once and the jingle that matches `victory` plays.
  static void GameEnd(bool victory);
  static void PlayGameSound(const lh::SoundRef& clip);
  // Plays `audioClip` on `source` at a pitch drawn from [low, high], both included.
  static void PlayRandomSoundOnSource(lh::AudioChannel* source, const lh::SoundRef& audioClip, float pitchRangeLow,
                                      float pitchRangeHigh);

  void Authored(lh::Fields& f) override;
  // Registers the first manager and (re)starts its start music.
  void OnCreate() override;
  void OnFrame() override { SetVolume(); }
  // The music plays on under the pause screen, and the settings' slider still sets its volume.
  void OnPausedFrame() override { SetVolume(); }

  static void ResetStatics() { instance.Reset(); }

 private:
  static inline lh::Ref<AudioManager> instance;
};
