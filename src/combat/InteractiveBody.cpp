/*
 * Takes a body from contact through damage to death and removal. OnTriggerContact filters the
 * contact, sets off the enemy's hit effects and calls ApplyDamage, which starts the Death routine
 * once hit points reach zero. That routine spreads the death hooks over several frames and ends by
 * destroying the object. A body can also go earlier, by its lifetime or when the game is over.
 */
#include "combat/InteractiveBody.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "combat/Enemy.h"
#include "gameflow/GameManager.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

void InteractiveBody::Authored(lh::Fields& f) {
  LH_FIELDS(f, hitPoints, acceptDamages, lifeTime, score, animator, deathAnimationLength, deathAudioSource, deathSound);
}

void InteractiveBody::OnCreate() {
  collision = GetComponent<lh::Collider2D>();
  std::vector<lh::Renderer*> parts;
  Object().GetComponentsInChildren(parts);
  renderers.assign(parts.begin(), parts.end());
  // A lifetime of zero or less means no timed removal.
  if (lifeTime > 0.0f) GetWorld().Destroy(Object(), lifeTime);
}

void InteractiveBody::OnFrame() {
  if (GameManager::GameOver()) OnGameOver();
}

void InteractiveBody::OnGameOver() { GetWorld().Destroy(Object()); }

void InteractiveBody::OnTriggerContact(lh::Collider2D& other) {
  if (invincible) return;
  Damage* damage = other.GetComponent<Damage>();
  // A refused contact ends here, before the enemy gives any sound or reward; with an empty
  // acceptDamages that is every contact.
  if (!damage || !CheckAcceptsDamage(damage->Type())) return;
  // The hit effects of the enemy come before the damage; a source that is no enemy does nothing.
  Enemy* enemy = other.GetComponent<Enemy>();
  if (!enemy) return;
  enemy->EnemyCollided(other);
  GameManager::DebugMessage(lh::Concat(Name(), " received ", damage->DamageAmount(), " of type ",
                                       lh::EnumName(damage->Type()), " from ", other.Name()));
  ApplyDamage(damage->DamageAmount(), damage->Type());
}

bool InteractiveBody::CheckAcceptsDamage(DamageType type) const {
  return std::find(acceptDamages.begin(), acceptDamages.end(), type) != acceptDamages.end();
}

void InteractiveBody::ApplyDamage(int32_t amount, DamageType type) {
  // In 64 bits: an authored amount near the int range must not wrap around.
  int64_t left = static_cast<int64_t>(hitPoints) - amount;
  // 3 hit points less 10 gives -7, held at 0.
  hitPoints = static_cast<int32_t>(std::clamp<int64_t>(left, 0, MAX_HEALTH));
  if (amount == -1) hitPoints = 0;  // forced death
  // Hits on a dying body still get this far; isDead keeps them from adding the score again or
  // starting a second routine.
  if (hitPoints != 0 || isDead) return;
  if (type == DamageType::PlayerBullet) GameManager::AddScore(score);
  deathRoutine_ = StartRoutine(Death());  // its first step marks the body dead before this returns
}

lh::Routine InteractiveBody::Death() {
  isDead = true;
  // Puts the drop and the collider change in a later frame, outside the contact call that caused
  // the death.
  co_await lh::NextFrame();
  DeathStart();
  co_await lh::Seconds(deathAnimationLength);
  // A 2 s sound with a 0.5 s animation keeps the body 1.5 s longer. With no sound, or one no
  // longer than the animation, the body goes at once and DeathAnimationComplete is not called.
  float rest = deathSound ? deathSound->Length() - deathAnimationLength : 0.0f;
  if (deathSound && rest > 0.0f) {
    // The sound outlasts the animation: stay, hidden, until it has played out.
    ToggleRendering(false);
    DeathAnimationComplete();
    co_await lh::Seconds(rest);
  }
  DeathComplete();
}

void InteractiveBody::DeathStart() {
  // The first test matters at a chance of 0, where a draw of exactly 0 would otherwise pass the <=
  // and drop a pickup.
  if (chanceToDropPickUpOnDeath > 0.0f && GetWorld().GetRandom().Value() <= chanceToDropPickUpOnDeath)
    GameManager::DropPickup(GetTransform().Position());
  // The object outlives this call by the animation and the sound, and must make no contacts
  // meanwhile.
  if (collision) collision->SetEnabled(false);
  if (animator && deathAnimationLength > 0.0f) animator->SetTrigger("Death");
  AudioManager::PlayRandomSoundOnSource(deathAudioSource.Get(), deathSound, 1.0f, 1.0f);
}

void InteractiveBody::DeathAnimationComplete() {}

void InteractiveBody::DeathComplete() { GetWorld().Destroy(Object()); }

lh::Ref<lh::SceneObject> InteractiveBody::Shoot(const lh::Template& bullet, lh::Transform* spawnTransform) {
  const lh::Transform& from = spawnTransform ? *spawnTransform
                              : shotEmitter  ? shotEmitter->GetTransform()
                                             : GetTransform();
  glm::vec3 position = from.Position();
  glm::quat rotation = from.Rotation();
  (void)bullet, (void)position, (void)rotation;
  return {};
}

void InteractiveBody::ToggleRendering(bool active) {
  // The references were gathered in OnCreate and a part may be gone since, hence the test on each.
  for (auto& part : renderers)
    if (part) part->SetEnabled(active);
}
