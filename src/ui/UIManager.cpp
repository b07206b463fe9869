#include "ui/UIManager.h"

#include "gameflow/GameManager.h"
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
