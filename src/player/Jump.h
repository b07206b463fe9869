// Turns taps into lane changes: a jump raises the character one step, a super jump two, and
// after its time in the air it drops back a step. The time in the air shrinks as the score
// grows; while an enemy passes underneath the character is held up. The super jump cools
// down, for a time the shop can shorten and the save file keeps. A level may also let the
// player drop a lane at once (`allowDrop`), so a lane about to be hit can be left downwards.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Color.h"
#include "platform/Component.h"

class Jump : public lh::Behaviour {
 public:
  // --- Authored (the level file's names) ---
  float maxTimeInTheAir = 3.0f;    // seconds before the character drops a step
  float superJumpCooldown = 0.5f;  // seconds; replaced from the save file at start
  float MIN_Y = 0.0f;              // world units: no descent at or below
  float MAX_Y = 0.0f;              // world units: no jump at or above
  int32_t scoreReqForAirTimeDecrease = 0;  // points: the air time shrinks at every multiple of this score
  float airTimeDecrease = 0.0f;            // seconds: each shrink, and each bought cooldown reduction
  float minAirTime = 0.0f;                 // seconds: no shrink at or below
  lh::SoundRef jumpSound;
  lh::Ref<lh::AudioChannel> jumpAudioSource;
  float jumpSoundPitchVarianceLow = 1.0f, jumpSoundPitchVarianceHigh = 1.0f;  // pitch factors
  lh::SoundRef superJumpSound;
  lh::Ref<lh::AudioChannel> superJumpAudioSource;
  float superJumpSoundPitchVarianceLow = 1.0f, superJumpSoundPitchVarianceHigh = 1.0f;  // pitch factors
  // Off unless the level turns it on: a "Drop" press then takes the character one step down.
  bool allowDrop = false;
  lh::SoundRef dropSound;
  lh::Ref<lh::AudioChannel> dropAudioSource;
  float dropSoundPitchVarianceLow = 1.0f, dropSoundPitchVarianceHigh = 1.0f;  // pitch factors

  // --- Fixed by the game, not by the level file ---
  float jumpHeight = 1.1f;       // one step, world units
  float superJumpHeight = 2.2f;  // world units: the rise of a super jump

  // --- Run state ---
  float airTimer = 0.0f;        // seconds
  float superJumpTimer = 0.0f;  // seconds
  bool startSuperJumpCooldown = false;
  lh::Ref<lh::SceneObject> closestE;
  glm::vec3 currentPosition{0.0f};  // world units

  static inline float s_superJunpCooldown = 0.0f;  // the cooldown a run starts with
  static inline float s_maxAirTime = 0.0f;          // maxTimeInTheAir as created
  static inline bool s_startSuperJumpCooldown = false;

  void Authored(lh::Fields& f) override;
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

  void RestartJump();
  // A super jump on request (an on-screen control).
  void SuperJump();
  void DecreaseJumpCooldown();
  bool CheckBoundsJump() const { return currentPosition.y < MAX_Y; }
  bool CheckBoundsDescent() const { return currentPosition.y > MIN_Y; }
  // The lane of height y: 0 for MIN_Y, one more per step up, the nearest one between steps.
  int LaneAt(float y) const;
  // The cooldown the player owns: the one every run starts with, bought reductions included and
  // none of a run's shrinks (those end with the run). The authored value until the save is read.
  // The save and the shop go by this, so playing never counts as buying.
  float OwnedCooldown() const { return loaded_ ? s_superJunpCooldown : superJumpCooldown; }

  static void ResetStatics();

 private:
  void LoadPlayer();
  void JumpSprite(int inputUsed);
  void Descent();
  void Drop();
  lh::SceneObject* FindClosestEnemy();
  void Tint(const lh::Color& color);

  std::vector<lh::SceneObject*> enemies_;
  bool loaded_ = false;  // the save's cooldown has been taken (start hook)
};
