// The player's character: an interactive body with lives, respawns, a maximum of hit points,
// an invincibility visual, shot types, effects that follow its life, a money bonus every
// 1000 points and the high score. It is also the buyer of both shops, and holds the shared
// wallet: cash, rank, high score and money multiplier.
#pragma once

#include <cstdint>
#include <vector>

#include "combat/InteractiveBody.h"
#include "platform/EnumNames.h"
#include "shop/IShopCustomer.h"

class PlayerMovement;

enum class ShotType : int32_t { REGULAR = 0, THREE = 1, LASER = 2, CANNON = 3, SCATTER = 4 };
LH_ENUM_NAMES(ShotType, {ShotType::REGULAR, "REGULAR"}, {ShotType::THREE, "THREE"}, {ShotType::LASER, "LASER"},
              {ShotType::CANNON, "CANNON"}, {ShotType::SCATTER, "SCATTER"})

class MainPlayer : public InteractiveBody, public IShopCustomer {
 public:
  static constexpr int MAX_LIVES = 4;

  // --- Authored (the level file's names; InteractiveBody's come first) ---
  int32_t numStartingLives = 3;                       // lives
  bool infiniteLives = true;                          // a death does not cost a life
  float respawnDelay = 2.0f;                          // seconds between the end of the death and the respawn
  lh::Ref<lh::SceneObject> invincibilityGO;           // shown while invincible
  std::vector<lh::Ref<lh::ParticleEffect>> playerFX;  // run while the player is alive

  // --- Set by code, not by the level file ---
  std::vector<lh::Template> shotTypePrefabs;  // by ShotType; entry 0 unused
  std::vector<lh::Ref<lh::SceneObject>> extraParts;
  std::vector<lh::Ref<lh::SceneObject>> cannonEmitters;
  lh::SoundRef threeShotSound, laserShotSound, cannonShotSound, scatterShotSound;
  bool testCannons = false;
  lh::Template testCannonPrefab;

  // --- Run state ---
  int32_t numLives = 3;
  int32_t currentScore = 0;    // points: the run's score as read in the last frame step
  glm::vec3 respawnPos{0.0f};  // world units
  ShotType currentShotType = ShotType::REGULAR;
  lh::Ref<PlayerMovement> movement;
  int32_t maxHitPoints = 100;  // hit points; the authored hitPoints at creation, raised by upgrades
  bool hasPickUpAnimParameter = false;
  bool outOfLives = false;

  // --- The shared wallet ---
  static inline int32_t rank = 0;
  static inline int32_t cash = 0;
  static inline int32_t highscore = 0;
  static inline int32_t extraMoneyMultiplier = 1;
  static inline std::vector<int32_t> templatesBought = {0};  // written only by a missing save
  static inline int32_t templateEquipped = 0;                // written only by a missing save

  MainPlayer();

  int32_t NumLives() const { return numLives; }
  bool OutOfLives() const { return outOfLives; }
  void AddLife();
  void PickUp();
  void ChangeShotType(ShotType newShotType) { currentShotType = newShotType; }
  void ToggleInvincibility(bool isInvincible);
  void InvincibilityPickup() { ToggleInvincibility(true); }
  // A new run: the last run's death and pending respawn stop, the player is whole again at
  // once (the animator's "Reset" look) and back at its start one frame later.
  void RestartGame();

  // --- Wallet and hit-point accessors ---
  void SetCash(int32_t inCash) { cash = inCash; }
  int32_t GetCash() const { return cash; }
  void SetRank(int32_t inRank) { rank = inRank; }
  int32_t GetRank() const { return rank; }
  static void SetHighScore(int32_t inHighScore) { highscore = inHighScore; }
  static int32_t HighScore() { return highscore; }
  void SetExtraMoneyMultiplier(int32_t moneyMultiplier) { extraMoneyMultiplier = moneyMultiplier; }
  int32_t GetExtraMoneyMultiplier() const { return extraMoneyMultiplier; }
  void SetTemplateEquipped(int32_t value) { templateEquipped = value; }
  void SetTempArray(int32_t value);
  int32_t GetMaxHitPoints() const { return maxHitPoints; }
  void SetHitPoints(int32_t value) { hitPoints = value; }
  void SetMaxHitPoints(int32_t inMaxHitPoints) { maxHitPoints = inMaxHitPoints; }
  void AddMaxHitPoint(int32_t inMaxHitPoints) { maxHitPoints += inMaxHitPoints; }
  void AddHealth(int32_t inHealth) { hitPoints += inHealth; }
  void SetHealth(int32_t inHealth) { hitPoints = inHealth; }

  // --- The shops' buyer ---
  // What each upgrade tier gives, first tier first: BoughtItem applies these, and the shop's rows
  // say them, so the two cannot disagree.
  struct HealthTier {
    int32_t below;  // a maximum at or above this gets nothing
    int32_t add;    // hit points added to the maximum
  };
  static constexpr HealthTier kHealthTiers[4] = {{120, 20}, {160, 40}, {220, 60}, {300, 80}};
  static constexpr int32_t kMoneyMultipliers[4] = {2, 3, 4, 5};              // the multiplier set
  static constexpr float kInvincibilitySeconds[4] = {4.0f, 5.0f, 6.0f, 7.0f};  // the period set, seconds
  bool TypeSpendMoneyAmount(int32_t spendMoneyAmount) override;
  void BoughtItem(Item::ItemType itemType) override;
  void BoughtItem(Item::CustomItemType itemType) override;

  void Authored(lh::Fields& f) override;
  void OnCreate() override;
  void OnFrame() override;
  // The player stays when the run ends.
  void OnGameOver() override {}
  void DeathStart() override;
  // The player is never destroyed by its death: it respawns or stays down.
  void DeathComplete() override;

  static void ResetStatics();

 private:
  void CheckForFire();
  void FireScatter();
  void FireCannon();
  void PlayShotSound(const lh::SoundRef& sound);
  void ChangeBulletDirection(lh::SceneObject* bullet, glm::vec2 direction);
  void ToggleExtraParts(bool active);
  void ToggleFX(bool active);
  const lh::Template& ShotTemplate() const;
  lh::Routine Respawn(bool newGame);

  lh::RoutineHandle respawnRoutine_;  // a respawn on its way
};
