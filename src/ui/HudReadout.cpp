/*
 * Advances the invincibility clock, then copies game state into whichever HUD labels exist. Update
 * runs the clock before it tests for a HUD, and the sound captions, labels and UpdateExtras follow
 * only when there is one. Nothing is cached here: values are read afresh on each call, and a
 * missing label, player or game manager just leaves its part of the HUD as it was.
 */
#include "ui/HudReadout.h"

#include <algorithm>

#include "gameflow/GameManager.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "player/MainPlayer.h"
#include "ui/UIManager.h"

std::string HudReadout::FormatTime(int time) {
  if (time <= 9) return lh::Concat("00", time);
  if (time <= 99) return lh::Concat("0", time);
  return std::to_string(time);  // a run past 999 s shows its seconds, not a zero
}

void HudReadout::UpdateSoundCaptions() {
  const bool on = UIManager::soundOnOff;
  if (ui_.onButton) ui_.onButton->color = on ? lh::colors::kWhite : lh::Color(0.5f, 0.5f, 0.5f, 1.0f);
  if (ui_.offButton) ui_.offButton->color = on ? lh::Color(0.5f, 0.5f, 0.5f, 1.0f) : lh::colors::kWhite;
}

void HudReadout::Update() {
  // A reference, so the additions and the reset below change the class-wide clock itself.
  float& timer = UIManager::timer;
  const float maxTime = UIManager::maxTime;
  MainPlayer* player = GameManager::MainPlayer();
  float dt = ui_.GetWorld().GetTime().Delta();
  // The HUD is where an invincibility period ends, whatever screen is showing.
  if (player && player->GetInvincible()) {
    timer += dt;
    if (timer >= maxTime) {
      player->SetInvincibleOff();
      // Back to 0 so that the next period gets its full length and the countdown below blanks in
      // this same frame.
      timer = 0.0f;
    }
  }
  if (!ui_.gameHUD) return;
  UpdateSoundCaptions();
  GameManager* gm = GameManager::Instance();
  if (ui_.timeText && gm) ui_.timeText->text = FormatTime(static_cast<int>(gm->GameTime()));
  if (ui_.scoreText && gm) ui_.scoreText->text = std::to_string(gm->GameScore());
  if (ui_.healthText && player) ui_.healthText->text = std::to_string(player->HitPoints());
  if (ui_.levelText) ui_.levelText->text = std::to_string(MainPlayer::rank);
  std::string cash = lh::Concat("$", MainPlayer::cash);
  if (ui_.cashText) ui_.cashText->text = cash;
  if (ui_.shopCashText) ui_.shopCashText->text = cash;
  if (ui_.customizationCashText) ui_.customizationCashText->text = cash;
  if (ui_.highScoreText) ui_.highScoreText->text = std::to_string(MainPlayer::highscore);
  if (ui_.InvincibilityText && ui_.InvincibilityPlaceholderText) {
    // Whole seconds, cut down: with maxTime 10, a timer at 0 gives 10 and blanks both labels, 0.5
    // gives 9, and the last second reads 0.
    int left = static_cast<int>(maxTime - timer);
    bool resting = left == static_cast<int>(maxTime);
    ui_.InvincibilityText->text = resting ? "" : "Invincibility: ";
    ui_.InvincibilityPlaceholderText->text = resting ? "" : std::to_string(left);
  }
  // Icon i shows while i is below the lives left: with 2 lives, icons 0 and 1 show.
  for (size_t i = 0; i < ui_.livesImages.size(); ++i)
    if (ui_.livesImages[i] && player) ui_.livesImages[i]->SetActive(static_cast<int>(i) < player->NumLives());
  UpdateExtras(player, gm);
}

void HudReadout::UpdateExtras(const MainPlayer* player, const GameManager* gm) {
  if (player) {
    int32_t max = player->GetMaxHitPoints();
    // A maximum of 0 or less empties the bar instead of dividing by it.
    if (ui_.healthBar)
      ui_.healthBar->SetFillAmount(max > 0 ? static_cast<float>(player->HitPoints()) / static_cast<float>(max) : 0.0f);
    if (ui_.maxHealthText) ui_.maxHealthText->text = lh::Concat("/ ", max);
  }
  if (ui_.livesPanel && ui_.livesPanel->ActiveSelf() != ui_.showLives) ui_.livesPanel->SetActive(ui_.showLives);
  if (ui_.getReadyText) {
    // The run's own clock: it starts from 0 with every run and stands still while paused.
    float t = gm && GameManager::IsGameInPlay() ? gm->GameTime() : ui_.getReadySeconds;
    // Outside a run this is 0, which blanks the message.
    float left = ui_.getReadySeconds - t;
    ui_.getReadyText->text = left > 0.0f ? ui_.getReadyMessage : "";
    // Opaque until the last half second, then fading: 0.25 s left gives an alpha of 0.5.
    ui_.getReadyText->color.a = std::clamp(left / 0.5f, 0.0f, 1.0f);
  }
}
