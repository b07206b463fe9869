/*
 * Plays the music and the short sounds through one shared manager, the first to register. Static
 * calls that need it look it up and return when there is none. Each frame, paused or not,
 * SetVolume brings the music back to the settings' volume and normal pitch; it holds off while the
 * player is dead, which is what lets the slowdown made by GameEnd last.
 */
#include "audio/AudioManager.h"

#include "gameflow/GameManager.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Singleton.h"
#include "platform/World.h"
#include "player/MainPlayer.h"
#include "ui/UIManager.h"

void AudioManager::Authored(lh::Fields& f) {
  LH_FIELDS(f, gameMusicSource, gameSoundsSource, startGameClip, gameOverDeathClip, gameOverVictoryClip);
}

AudioManager* AudioManager::Instance() { return lh::LookUpSingleton(instance, "No Audio Manager Present !!!"); }

void AudioManager::OnCreate() {
  if (!instance) instance = this;
  // Acts on the registered manager, so creating a second one restarts the first one's start music,
  // not its own.
  if (instance && instance->startGameClip) instance->startGameClip->Play();
}

void AudioManager::SetVolume() {
  MainPlayer* player = GameManager::MainPlayer();
  // While the player is dead the end-of-run slowdown holds.
  if (player && player->IsDead()) return;
  if (lh::AudioChannel* music = gameMusicSource.Get()) {
    music->SetVolume(UIManager::GetVolume());
    music->SetPitch(1.0f);
  }
}

void AudioManager::GameStart() {
  AudioManager* am = Instance();
  if (!am) return;
  if (am->startGameClip) am->startGameClip->Stop();
  if (am->gameMusicSource) am->gameMusicSource->Play();
}

void AudioManager::BackToMenuMusic() {
  AudioManager* am = Instance();
  if (!am) return;
  if (am->gameMusicSource) am->gameMusicSource->Stop();
  if (am->startGameClip) am->startGameClip->Play();
}

void AudioManager::GameEnd(bool victory) {
  AudioManager* am = Instance();
  if (!am) return;
  if (lh::AudioChannel* music = am->gameMusicSource.Get()) {
    // Wound down in one go: single-precision steps, compared in double precision.
    while (static_cast<double>(music->Pitch()) > 0.72) {
      music->SetPitch(music->Pitch() - 0.00004f);
      if (static_cast<double>(music->Volume()) > 0.2) music->SetVolume(music->Volume() - 0.006f);
      if (static_cast<double>(music->Pitch()) <= 0.71) break;
    }
  }
  if (am->gameOverDeathClip && !victory)
    PlayGameSound(am->gameOverDeathClip);
  else if (am->gameOverVictoryClip && victory)
    PlayGameSound(am->gameOverVictoryClip);
}

void AudioManager::PlayGameSound(const lh::SoundRef& clip) {
  if (!clip) return;
  AudioManager* am = Instance();
  if (!am || !am->gameSoundsSource) return;
  am->gameSoundsSource->clip = clip;  // a new sound cuts off the one playing
  am->gameSoundsSource->Play();
}

// Needs no manager, since the caller gives the channel. Equal bounds, such as 1 and 1, play at a
// fixed pitch.
void AudioManager::PlayRandomSoundOnSource(lh::AudioChannel* source, const lh::SoundRef& audioClip,
                                           float pitchRangeLow, float pitchRangeHigh) {
  if (!source || !audioClip) return;
  source->clip = audioClip;
  source->SetPitch(source->GetWorld().GetRandom().Range(pitchRangeLow, pitchRangeHigh));
  source->Play();
}
