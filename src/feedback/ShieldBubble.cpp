/*
 * Each frame OnFrame tests whether invincibility covers a living player in a running game and
 * switches the bubble object to match. Blinking goes through Show, which toggles the renderer
 * alone, so the object stays active between blinks. A bubble that was already active is left
 * active afterwards, because shownHere_ is set only when this code raised it.
 */
#include "feedback/ShieldBubble.h"

#include <cmath>

#include "combat/InteractiveBody.h"
#include "gameflow/GameManager.h"
#include "platform/Rendering.h"
#include "player/MainPlayer.h"
#include "ui/UIManager.h"

void ShieldBubble::Authored(lh::Fields& f) { LH_FIELDS(f, bubble, blinkSeconds, blinksPerSecond); }

void ShieldBubble::Show(bool visible) {
  if (visible == !hidden_) return;
  hidden_ = !visible;
  if (lh::SceneObject* o = bubble.Get())
    if (auto* r = o->GetComponent<lh::Renderer>()) r->SetEnabled(visible);
}

void ShieldBubble::OnFrame() {
  lh::SceneObject* o = bubble.Get();
  if (!o) return;
  MainPlayer* player = GameManager::MainPlayer();
  bool covered = InteractiveBody::GetInvincible() && player && !player->IsDead() && GameManager::IsGameInPlay();
  if (!covered) {
    // Cover can end in the dark half of a blink, so the picture is restored first.
    Show(true);
    if (shownHere_) {
      o->SetActive(false);
      shownHere_ = false;
    }
    return;
  }
  if (!o->ActiveSelf()) {
    o->SetActive(true);
    shownHere_ = true;
  }
  float left = UIManager::GetTimer();
  bool visible = true;
  // With 6 blinks per second, 0.95 s left gives 5.7, fraction 0.7, drawn; 0.85 s gives 5.1,
  // fraction 0.1, hidden.
  if (left <= blinkSeconds) visible = std::fmod(left * blinksPerSecond, 1.0f) >= 0.5f;
  Show(visible);
}

void ShieldBubble::OnDisable() {
  if (shownHere_)
    if (lh::SceneObject* o = bubble.Get()) {
      Show(true);
      o->SetActive(false);
    }
  shownHere_ = false;
}
