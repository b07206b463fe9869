#include "ui/UIManager.h"

#include "gameflow/GameManager.h"
#include "gameflow/GameRecord.h"
#include "player/MainPlayer.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

void UIManager::ResetStatics() {
  instance.Reset();
  volume.Reset();
  soundOnOff = true;
  timer = 0.0f;
  maxTime = 3.0f;
}

void UIManager::Authored(lh::Fields& f) {
  f("mainMenu", mainMenu);
  f("controlsMenu", controlsMenu);
  f("shopMenu", shopMenu);
  f("endMenu", endMenu);
  f("gameHUD", gameHUD);
  f("instructionsMenu", instructionsMenu);
  f("customizationMenu", customizationMenu);
  f("backGround", backGround);
  f("volumeSlider", volumeSlider);
  f("livesImages", livesImages);
  f("timeText", timeText);
  f("scoreText", scoreText);
  f("healthText", healthText);
  f("levelText", levelText);
  f("cashText", cashText);
  f("shopCashText", shopCashText);
  f("customizationCashText", customizationCashText);
  f("highScoreText", highScoreText);
  f("InvincibilityPlaceholderText", InvincibilityPlaceholderText);
  f("InvincibilityText", InvincibilityText);
  f("offButton", offButton);
  f("onButton", onButton);
  f("resultText", resultText);
  f("finalScoreText", finalScoreText);
  f("playAgainText", playAgainText);
  f("victoryMessage", victoryMessage);
  f("failMessage", failMessage);
  f("finalScoreMessage", finalScoreMessage);
  f("playAgainMessage", playAgainMessage);
  f("hudFadeTimeScale", hudFadeTimeScale);
  f("mainMenuFadeTimeScale", mainMenuFadeTimeScale);
  f("endMenuFadeTimeScale", endMenuFadeTimeScale);
}

UIManager* UIManager::Instance() {
  if (!instance)
    if (lh::World* world = lh::World::Current()) instance = world->FindFirst<UIManager>();
  if (!instance) lh::Log::Error("No UI Manager Present !!!");
  return instance.Get();
}

void UIManager::OnCreate() {
  if (instance) return;  // a second manager changes nothing
  instance = this;
  volume = volumeSlider;
}

int32_t UIManager::GetScore() {
  GameManager* gm = GameManager::Instance();
  return gm ? gm->GameScore() : 0;
}

float UIManager::GetVolume() {
  lh::Slider* slider = volume.Get();
  return slider ? slider->Value() : 1.0f;
}

void UIManager::SetVolume(float inVolume) {
  if (lh::Slider* slider = volume.Get()) slider->SetValue(inVolume);
}

void UIManager::ShowGameOVer(bool victory) {
  if (!endMenu) return;
  if (resultText) resultText->text = victory ? victoryMessage : failMessage;
  GameManager* gm = GameManager::Instance();
  if (finalScoreText) finalScoreText->text = finalScoreMessage + std::to_string(gm ? gm->GameScore() : 0);
  if (playAgainText) playAgainText->text = playAgainMessage;
  if (gameHUD) gameHUD->SetActive(false);
  endMenu->SetActive(true);
}

void UIManager::RestartGame() {
  if (endMenu) endMenu->SetActive(false);
  if (gameHUD) gameHUD->SetActive(true);
  if (GameManager* gm = GameManager::Instance()) gm->GameRestart();
}

void UIManager::QuitGame() { GameManager::GameQuit(); }

std::string UIManager::FormatTimeToString(int time) {
  if (time <= 9) return lh::Concat("00", time);
  if (time <= 99) return lh::Concat("0", time);
  if (time <= 999) return std::to_string(time);
  return "0";
}

void UIManager::OnStart() {
  if (gameHUD) gameHUD->SetActive(true);
  LoadUI();
}

void UIManager::LoadUI() {
  PlayerData data = GameRecord::Load(GameRecord::kSettings, *this);
  maxTime = data.InvincibilityTime;
  soundOnOff = data.sounds;
  SetVolume(data.volume);
}

void UIManager::UpdateHUD() {
  MainPlayer* player = GameManager::MainPlayer();
  float dt = GetWorld().GetTime().Delta();
  // The HUD is where an invincibility period ends, whatever screen is showing.
  if (player && player->GetInvincible()) {
    timer += dt;
    if (timer >= maxTime) {
      player->SetInvincibleOff();
      timer = 0.0f;
    }
  }
  if (!gameHUD) return;
  if (onButton) onButton->color = soundOnOff ? lh::colors::kWhite : lh::Color(0.5f, 0.5f, 0.5f, 1.0f);
  if (offButton) offButton->color = soundOnOff ? lh::Color(0.5f, 0.5f, 0.5f, 1.0f) : lh::colors::kWhite;
  GameManager* gm = GameManager::Instance();
  if (timeText && gm) timeText->text = FormatTimeToString(static_cast<int>(gm->GameTime()));
  if (scoreText && gm) scoreText->text = std::to_string(gm->GameScore());
  if (healthText && player) healthText->text = std::to_string(player->HitPoints());
  if (levelText) levelText->text = std::to_string(MainPlayer::rank);
  std::string cash = lh::Concat("$", MainPlayer::cash);
  if (cashText) cashText->text = cash;
  if (shopCashText) shopCashText->text = cash;
  if (customizationCashText) customizationCashText->text = cash;
  if (highScoreText) highScoreText->text = std::to_string(MainPlayer::highscore);
  if (InvincibilityText && InvincibilityPlaceholderText) {
    int left = static_cast<int>(maxTime - timer);
    bool resting = left == static_cast<int>(maxTime);
    InvincibilityText->text = resting ? "" : "Invincibility: ";
    InvincibilityPlaceholderText->text = resting ? "" : std::to_string(left);
  }
  for (size_t i = 0; i < livesImages.size(); ++i)
    if (livesImages[i] && player) livesImages[i]->SetActive(static_cast<int>(i) < player->NumLives());
}
