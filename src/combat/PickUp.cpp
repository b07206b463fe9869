/*
 * Carries a pickup from the player's touch through its effect to its removal. OnTriggerContact
 * filters the contact and sets the collected flag before it runs Apply, since the object stays
 * until the frame ends and could be touched again. Expiry is scheduled once at start, while the
 * end of the run is checked every frame.
 */
#include "combat/PickUp.h"

#include "audio/AudioManager.h"
#include "gameflow/GameManager.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "player/MainPlayer.h"
#include "ui/UIManager.h"

void PickUp::Authored(lh::Fields& f) { LH_FIELDS(f, lifeTime, pickUpType, pickUpSound); }

void PickUp::OnStart() { GetWorld().Destroy(Object(), lifeTime); }

void PickUp::OnFrame() {
  if (GameManager::GameOver()) GetWorld().DestroyNow(Object());
}

void PickUp::OnTriggerContact(lh::Collider2D& other) {
  if (collected_ || &other.Object() != GameManager::PlayerGameObject()) return;
  collected_ = true;
  Apply();
  GetWorld().Destroy(Object());
}

void PickUp::Apply() {
  ++taken;
  MainPlayer* player = GameManager::MainPlayer();
  // Without a player the effect is skipped, but the pickup still counts as taken and the sound
  // still plays.
  if (player) {
    switch (pickUpType) {
      case PickUpType::ONE_UP:
        player->AddLife();
        break;
      case PickUpType::INVINCIBILITY:
        // Only the look: bodies stay vulnerable.
        player->ToggleInvincibility(true);
        break;
      case PickUpType::THREESHOT:
        player->ChangeShotType(ShotType::THREE);
        break;
      case PickUpType::LASER:
        player->ChangeShotType(ShotType::LASER);
        break;
      case PickUpType::CANNON:
        player->ChangeShotType(ShotType::CANNON);
        break;
      case PickUpType::SCATTER:
        player->ChangeShotType(ShotType::SCATTER);
        break;
    }
  }
  // The sound switch of the settings silences it like every other short sound.
  if (UIManager::GetSoundBool()) AudioManager::PlayGameSound(pickUpSound);
  if (player) player->PickUp();
}
