// The base of everything with hit points that can die: the player's character and the
// obstacles. Takes damage from trigger contacts with objects carrying a Damage, filtered by
// type; runs a timed death sequence that subclasses hook into; removes itself when the run
// ends or after its lifetime.
#pragma once

#include <cstdint>
#include <vector>

#include "combat/Damage.h"
#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/Physics2D.h"
#include "platform/Rendering.h"

class InteractiveBody : public lh::Behaviour {
 public:
  static inline int32_t MAX_HEALTH = 999;  // hit points never rise above this through damage

  // --- Authored (the level file's names) ---
  int32_t hitPoints = 1;                  // hit points; also the current ones during a run
  std::vector<DamageType> acceptDamages;  // an empty list accepts nothing
  float lifeTime = -1.0f;  // seconds after creation at which the body removes itself; <= 0: never
  int32_t score = 0;       // points added to the game score when a PlayerBullet kills the body
  lh::Ref<lh::Animator> animator;
  float deathAnimationLength = 0.0f;  // seconds
  lh::Ref<lh::AudioChannel> deathAudioSource;
  lh::SoundRef deathSound;  // a sound longer than the animation extends the death

  // --- Set by code, not by the level file ---
  float chanceToDropPickUpOnDeath = 0.0f;  // 0 to 1
  lh::Template regularBullet;
  lh::Ref<lh::SceneObject> shotEmitter;
  lh::Ref<lh::AudioChannel> shootAudioSource;
  lh::SoundRef shootSound;
  float shootSoundPitchVarianceLow = 1.0f;   // pitch factor
  float shootSoundPitchVarianceHigh = 1.0f;  // pitch factor

  // --- Run state ---
  // One flag for every body: while set, no body reacts to any contact.
  static inline bool invincible = false;
  lh::Ref<lh::Collider2D> collision;
  std::vector<lh::Ref<lh::Renderer>> renderers;
  bool isDead = false;

  int32_t HitPoints() const { return hitPoints; }
  bool IsDead() const { return isDead; }
  static bool GetInvincible() { return invincible; }
  static void SetInvincibleOn() { invincible = true; }
  static void SetInvincibleOff() { invincible = false; }
  // Back to the class's starting values, for tests.
  static void ResetStatics() {
    MAX_HEALTH = 999;
    invincible = false;
  }

  void Authored(lh::Fields& f) override;

  // Creation hook: finds the collider and render parts, schedules the lifetime removal.
  void OnCreate() override;
  // Frame step: at the end of the run, OnGameOver.
  void OnFrame() override;
  void OnTriggerContact(lh::Collider2D& other) override;

  // The run is over: the body removes itself (at the end of the frame).
  virtual void OnGameOver();
  // One frame after the lethal hit: maybe a pickup, collider off, "Death" trigger, death sound.
  virtual void DeathStart();
  // The animation is over but the death sound plays on (render parts are off by now).
  virtual void DeathAnimationComplete();
  // The death is over: the body removes itself.
  virtual void DeathComplete();

 protected:
  InteractiveBody() = default;

  // Works out the firing point and rotation (the given transform's, else the shot emitter's,
  // else the body's own). No shot templates exist yet, so it clones nothing.
  lh::Ref<lh::SceneObject> Shoot(const lh::Template& bullet, lh::Transform* spawnTransform);
  // Every render part on or off.
  void ToggleRendering(bool active);
  bool CheckAcceptsDamage(DamageType type) const;
  void ApplyDamage(int32_t amount, DamageType type);
  lh::Routine Death();

  lh::RoutineHandle deathRoutine_;  // the death sequence while it runs
};
