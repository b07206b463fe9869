// The hit effects of an enemy that touches the player, told apart by the clone's name: money,
// health, invincibility for every body, or just a sound; every hit also halves the enemy and
// turns it blue.
#pragma once

#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/Physics2D.h"

class Enemy : public lh::Behaviour {
 public:
  lh::SoundRef defaultHitSound, bossHitSound, moneyHitSound, healthHitSound, invincibilityHitSound;
  lh::Ref<lh::AudioChannel> defaultHitAudioSource;  // where every hit sound of this enemy plays
  float hitSoundPitchVarianceLow = 1.0f, hitSoundPitchVarianceHigh = 1.0f;  // pitch factors

  void Authored(lh::Fields& f) override;
  // The player accepted damage from the enemy that owns `collision` (the enemy's own collider).
  void EnemyCollided(lh::Collider2D& collision);
};
