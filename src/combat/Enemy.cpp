/*
 * Applies what touching an enemy gives the player and does to the enemy itself. The object's exact
 * name picks the reward and the sound, and other names get the default sound; the shrinking and
 * the tint follow in each case. InteractiveBody calls EnemyCollided before it subtracts the
 * damage, so health gained here already counts when the hit is taken off.
 */
#include "combat/Enemy.h"

#include "audio/AudioManager.h"
#include "gameflow/GameManager.h"
#include "platform/Rendering.h"
#include "platform/Saturate.h"
#include "platform/SceneObject.h"
#include "player/MainPlayer.h"
#include "ui/UIManager.h"

void Enemy::Authored(lh::Fields& f) {
  LH_FIELDS(f, defaultHitSound, bossHitSound, moneyHitSound, healthHitSound, invincibilityHitSound,
            defaultHitAudioSource, hitSoundPitchVarianceLow, hitSoundPitchVarianceHigh);
}

void Enemy::EnemyCollided(lh::Collider2D& collision) {
  lh::SceneObject& enemy = collision.Object();
  Enemy* e = enemy.GetComponent<Enemy>();
  if (!e) return;
  const std::string& name = enemy.Name();
  MainPlayer* player = GameManager::MainPlayer();
  lh::SoundRef clip;
  if (name == "EnemyMoney(Clone)") {
    // With a multiplier of 3 this adds 150; the sum saturates instead of wrapping around.
    if (player) player->SetCash(lh::SaturatingAdd(MainPlayer::cash, int64_t{50} * player->GetExtraMoneyMultiplier()));
    clip = e->moneyHitSound;
  } else if (name == "EnemyHealth(Clone)") {
    // No upper clamp: 98 of 100 becomes 103.
    if (player && player->HitPoints() < player->GetMaxHitPoints()) player->AddHealth(5);
    clip = e->healthHitSound;
  } else if (name == "EnemyBoss(Clone)") {
    clip = e->bossHitSound;
  } else if (name == "EnemyInvincibility(Clone)") {
    // Only when no period runs: the countdown at rest shows its full length.
    if (!InteractiveBody::GetInvincible() && UIManager::GetTimer() == UIManager::GetMaxTime() && player)
      player->SetInvincibleOn();
    clip = e->invincibilityHitSound;
  } else {
    clip = e->defaultHitSound;
  }
  if (UIManager::GetSoundBool())
    AudioManager::PlayRandomSoundOnSource(e->defaultHitAudioSource.Get(), clip, hitSoundPitchVarianceLow,
                                          hitSoundPitchVarianceHigh);
  lh::Transform& t = enemy.GetTransform();
  // Relative to the current scale, so repeated hits keep halving it: 1, 0.5, 0.25.
  t.SetLocalScale(t.LocalScale() * 0.5f);
  if (auto* sprite = enemy.GetComponent<lh::SpriteDisplay>()) sprite->color = lh::colors::kBlue;
}
