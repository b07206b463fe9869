/*
 * Drives the player through play, death, respawn and restart, and applies what the shops sell.
 * While a run is on, OnFrame fires shots and updates cash and high score. A death passes through
 * DeathStart, which takes the life, and then DeathComplete, which either starts the Respawn
 * routine or sets outOfLives. RestartGame cancels both routines before starting Respawn itself.
 * The wallet is static, so all instances share it, while lives and hit points belong to one
 * instance. BoughtItem neither checks nor takes the price; TypeSpendMoneyAmount does that.
 */
#include "player/MainPlayer.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "gameflow/GameManager.h"
#include "movement/MoveInDirection.h"
#include "platform/Log.h"
#include "platform/Saturate.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "player/Jump.h"
#include "player/PlayerMovement.h"
#include "ui/UIManager.h"

MainPlayer::MainPlayer() {
  // These fields belong to the base class, so they are set in the body; a member initializer list
  // cannot name them.
  hitPoints = 1;
  lifeTime = -1.0f;
  shootSoundPitchVarianceLow = 1.0f;
  shootSoundPitchVarianceHigh = 1.0f;
}

// Puts the wallet back to its in-class starting values. The multiplier restarts at 1, not 0, and
// templatesBought keeps one entry because SetTempArray writes only inside the existing size.
void MainPlayer::ResetStatics() {
  rank = 0;
  cash = 0;
  highscore = 0;
  extraMoneyMultiplier = 1;
  templatesBought = {0};
  templateEquipped = 0;
}

void MainPlayer::Authored(lh::Fields& f) {
  InteractiveBody::Authored(f);
  LH_FIELDS(f, numStartingLives, infiniteLives, respawnDelay, invincibilityGO, playerFX);
}

void MainPlayer::OnCreate() {
  InteractiveBody::OnCreate();
  respawnPos = GetTransform().Position();
  movement = GetComponent<PlayerMovement>();
  // At this point hitPoints holds the starting value, so it becomes the maximum that Respawn and
  // RestartGame refill to. Upgrades raise maxHitPoints later.
  maxHitPoints = hitPoints;
  // The multiplier is static, so without this line a bought one would carry over to a newly
  // created player. Cash, rank and high score are left alone.
  extraMoneyMultiplier = 1;
  numLives = numStartingLives;
  // Looked up once here so that PickUp never sets a trigger the animator does not have.
  if (animator) hasPickUpAnimParameter = animator->HasParameter("Pickup");
}

void MainPlayer::OnFrame() {
  InteractiveBody::OnFrame();
  // The base step above still runs after game over; scoring, firing and the bonus do not.
  if (GameManager::GameOver()) return;
  currentScore = UIManager::GetScore();
  if (collision) collision->SetEnabled(true);
  CheckForFire();
  // Read again after firing, so the bonus test uses the score as it stands now, while the high
  // score below uses the value read at the start of the step.
  int32_t scoreNow = UIManager::GetScore();
  // Paid in every frame in which the score stands at the multiple.
  if (scoreNow % 1000 == 0 && scoreNow != 0) SetCash(lh::SaturatingAdd(cash, 100));
  if (currentScore >= highscore) highscore = currentScore;
}

// --- Lives, respawns and looks --------------------------------------------------------------------

void MainPlayer::AddLife() { numLives = std::clamp(numLives + 1, 0, MAX_LIVES); }

void MainPlayer::PickUp() {
  if (animator && hasPickUpAnimParameter) animator->SetTrigger("Pickup");
}

void MainPlayer::ToggleInvincibility(bool isInvincible) {
  if (invincibilityGO) invincibilityGO->SetActive(isInvincible);
}

void MainPlayer::DeathStart() {
  InteractiveBody::DeathStart();
  ToggleExtraParts(false);
  ToggleFX(false);
  ToggleInvincibility(false);
  if (movement) movement->SetEnabled(false);
  // The life is taken here, before DeathComplete tests the count. With 1 life left this gives 0
  // and no respawn follows; with infiniteLives the count never drops here.
  if (!infiniteLives) numLives -= 1;
}

void MainPlayer::DeathComplete() {
  if (animator)
    animator->SetTrigger("Reset");
  else
    lh::Log::Info("If your player isn't re-appearing, make sure you have an animator and the reference is set");
  // The handle is kept so that RestartGame can stop a respawn that is still waiting.
  if (numLives > 0)
    respawnRoutine_ = StartRoutine(Respawn(false));
  else
    outOfLives = true;
}

// Hides the player, waits, then restores it. A new game waits one frame and an ordinary respawn
// waits respawnDelay seconds. Everything after the wait is skipped if the routine is stopped
// first, so movement, extra parts and effects stay off until another respawn completes.
lh::Routine MainPlayer::Respawn(bool newGame) {
  ToggleRendering(false);
  if (newGame)
    co_await lh::NextFrame();
  else
    co_await lh::Seconds(respawnDelay);
  if (movement) movement->SetEnabled(true);
  ToggleRendering(true);
  ToggleExtraParts(true);
  ToggleFX(true);
  GetTransform().SetPosition(respawnPos);
  isDead = false;
  // A special shot type is lost on respawn, and on restart too, since RestartGame also comes
  // through here.
  currentShotType = ShotType::REGULAR;
  if (collision) collision->SetEnabled(true);
  hitPoints = maxHitPoints;
}

void MainPlayer::RestartGame() {
  // Left running, the last run's death would hide the new run's player and its respawn would
  // later undo whatever happened in the new run.
  StopRoutine(deathRoutine_);
  StopRoutine(respawnRoutine_);
  outOfLives = false;
  numLives = numStartingLives;
  if (collision) collision->SetEnabled(true);
  // Cleared at once rather than left to Respawn, which gets there only after its one-frame wait.
  isDead = false;
  hitPoints = maxHitPoints;
  if (auto* sprite = GetComponent<lh::SpriteDisplay>()) sprite->color = lh::colors::kWhite;
  if (animator) animator->SetTrigger("Reset");  // out of a held death look
  respawnRoutine_ = StartRoutine(Respawn(true));
  if (Jump* jump = GetComponent<Jump>()) jump->RestartJump();
}

void MainPlayer::ToggleExtraParts(bool active) {
  for (auto& part : extraParts)
    if (part) part->SetActive(active);
}

void MainPlayer::ToggleFX(bool active) {
  for (auto& fx : playerFX) {
    if (!fx) continue;
    if (active)
      fx->Play(true);
    else
      fx->Stop(true, /*clear=*/true);
  }
}

// --- Firing ---------------------------------------------------------------------------------------

const lh::Template& MainPlayer::ShotTemplate() const {
  // Static because the function returns a reference, which must outlive the call. An index past
  // the end yields this empty template: SCATTER is 4, so it needs at least five entries.
  static const lh::Template none;
  size_t index = static_cast<size_t>(currentShotType);
  return index < shotTypePrefabs.size() ? shotTypePrefabs[index] : none;
}

void MainPlayer::PlayShotSound(const lh::SoundRef& sound) {
  AudioManager::PlayRandomSoundOnSource(shootAudioSource.Get(), sound, shootSoundPitchVarianceLow,
                                        shootSoundPitchVarianceHigh);
}

void MainPlayer::CheckForFire() {
  // ButtonDown reports the press, not the hold, so one press gives one volley.
  if (isDead || !GetWorld().GetInput().ButtonDown("Fire1")) return;
  if (currentShotType == ShotType::CANNON) return FireCannon();
  if (currentShotType == ShotType::SCATTER) return FireScatter();
  // Tested after CANNON and SCATTER, so testCannons replaces only the remaining types: REGULAR,
  // THREE and LASER.
  if (testCannons) return FireCannon();
  // REGULAR has its own template because entry 0 of shotTypePrefabs is unused.
  const lh::Template& shot = currentShotType == ShotType::REGULAR ? regularBullet : ShotTemplate();
  const lh::SoundRef& sound = currentShotType == ShotType::THREE   ? threeShotSound
                              : currentShotType == ShotType::LASER ? laserShotSound
                                                                   : shootSound;
  Shoot(shot, nullptr);
  PlayShotSound(sound);
}

void MainPlayer::FireScatter() {
  lh::Transform* emitter = shotEmitter ? &shotEmitter->GetTransform() : nullptr;
  // One shot goes straight up and two lean about 39 degrees to either side (0.4 across for 0.5
  // up). The side vectors are about 0.64 long, not unit length.
  for (glm::vec2 direction : {glm::vec2(0.0f, 1.0f), glm::vec2(0.4f, 0.5f), glm::vec2(-0.4f, 0.5f)})
    ChangeBulletDirection(Shoot(ShotTemplate(), emitter).Get(), direction);
  PlayShotSound(scatterShotSound);
}

void MainPlayer::FireCannon() {
  for (auto& emitter : cannonEmitters) {
    if (!emitter) continue;
    lh::Transform& t = emitter->GetTransform();
    // Each cannon fires along its own up axis, so turning an emitter aims it. The z part is
    // dropped because bullets are steered in the plane.
    glm::vec3 up = t.Up();
    ChangeBulletDirection(Shoot(testCannons ? testCannonPrefab : ShotTemplate(), &t).Get(), glm::vec2(up.x, up.y));
  }
  // Outside the loop, so a volley makes one sound however many emitters fired.
  PlayShotSound(cannonShotSound);
}

// Sets travel and facing together. A null bullet is skipped, and a bullet without a
// MoveInDirection is still rotated.
void MainPlayer::ChangeBulletDirection(lh::SceneObject* bullet, glm::vec2 direction) {
  if (!bullet) return;
  if (auto* mover = bullet->GetComponent<MoveInDirection>()) mover->Direction(direction);
  bullet->GetTransform().SetRotation(Movement::GetRotationInDirection(glm::vec3(direction, 0.0f)));
}

// --- The wallet and the shops' buyer ----------------------------------------------------------------

void MainPlayer::SetTempArray(int32_t value) {
  // Only entry 0 exists; any other index would be out of bounds.
  if (value >= 0 && static_cast<size_t>(value) < templatesBought.size()) templatesBought[value] = value;
}

bool MainPlayer::TypeSpendMoneyAmount(int32_t spendMoneyAmount) {
  // A price equal to the cash is accepted and leaves 0; a refused purchase changes nothing.
  if (cash < spendMoneyAmount) return false;
  // Widened to 64 bits before the sign flips, since negating the lowest 32-bit value would
  // overflow. With 50 cash, a price of -20 leaves 70.
  SetCash(lh::SaturatingAdd(cash, -static_cast<int64_t>(spendMoneyAmount)));  // a negative price pays
  return true;
}

void MainPlayer::BoughtItem(Item::ItemType itemType) {
  lh::Log::Info("Bought Item: " + lh::EnumName(itemType));
  using T = Item::ItemType;
  // The health tiers test the buyer and fill the registered player (the buyer itself in the game).
  auto health = [this](const HealthTier& tier) {
    // Each tier stops at its limit, which is also where the next begins to matter: from a maximum
    // of 100, the four tiers in order give 120, 160, 220 and 300. Buying the first again at 120
    // adds nothing.
    if (maxHitPoints >= tier.below) return;
    MainPlayer* player = GameManager::MainPlayer();
    if (!player) player = this;
    player->maxHitPoints += tier.add;
    // Comes after the raise, so a buyer who is the registered player is filled to the new maximum:
    // 30 of 100 becomes 120 of 120.
    player->hitPoints = maxHitPoints;
  };
  switch (itemType) {
    case T::ExtraHealth_1: health(kHealthTiers[0]); break;
    case T::ExtraHealth_2: health(kHealthTiers[1]); break;
    case T::ExtraHealth_3: health(kHealthTiers[2]); break;
    case T::ExtraHealth_4: health(kHealthTiers[3]); break;
    case T::Invincibility_1: UIManager::SetMaxTime(kInvincibilitySeconds[0]); break;
    case T::Invincibility_2: UIManager::SetMaxTime(kInvincibilitySeconds[1]); break;
    case T::Invincibility_3: UIManager::SetMaxTime(kInvincibilitySeconds[2]); break;
    case T::Invincibility_4: UIManager::SetMaxTime(kInvincibilitySeconds[3]); break;
    // All four tiers share one effect: each purchase asks the buyer's own Jump for one decrease.
    case T::SuperJumpCooldown_1:
    case T::SuperJumpCooldown_2:
    case T::SuperJumpCooldown_3:
    case T::SuperJumpCooldown_4:
      if (Jump* jump = GetComponent<Jump>()) jump->DecreaseJumpCooldown();
      break;
    case T::ExtraMoney_1: SetExtraMoneyMultiplier(kMoneyMultipliers[0]); break;
    case T::ExtraMoney_2: SetExtraMoneyMultiplier(kMoneyMultipliers[1]); break;
    case T::ExtraMoney_3: SetExtraMoneyMultiplier(kMoneyMultipliers[2]); break;
    case T::ExtraMoney_4: SetExtraMoneyMultiplier(kMoneyMultipliers[3]); break;
    default: break;
  }
}

void MainPlayer::BoughtItem(Item::CustomItemType itemType) {
  lh::Log::Info("Bought Item: " + lh::EnumName(itemType));
  int32_t value = static_cast<int32_t>(itemType);
  // Only values 1 to 10 change the look; others are logged and then ignored.
  if (value < 1 || value > 10) return;
  MainPlayer* player = GameManager::MainPlayer();
  if (!player) return;
  // The new look goes to the registered player, not to the instance that was called.
  if (auto* sprite = player->GetComponent<lh::SpriteDisplay>()) sprite->sprite = Item::GetCustomizationSprite(itemType);
}
