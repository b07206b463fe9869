/*
 * Registers one manager for the whole class, loads the saved settings into shared values and hands
 * each frame to the parts. Creation must come before start, since the loaded volume reaches the
 * slider through the reference that OnCreate sets.
 */
#include "ui/UIManager.h"

#include "gameflow/GameManager.h"
#include "gameflow/GameRecord.h"
#include "platform/Singleton.h"

void UIManager::ResetStatics() {
  // With a reference still set, OnCreate would return early and not register the next manager.
  instance.Reset();
  volume.Reset();
  soundOnOff = true;
  timer = 0.0f;
  maxTime = 3.0f;
}

void UIManager::Authored(lh::Fields& f) {
  LH_FIELDS(f, mainMenu, controlsMenu, shopMenu, endMenu, gameHUD, instructionsMenu, customizationMenu, backGround,
            pauseMenu, saveNotice, volumeSlider, livesImages, timeText, scoreText, healthText, levelText, cashText,
            shopCashText, customizationCashText, highScoreText, InvincibilityPlaceholderText, InvincibilityText,
            offButton, onButton, resultText, finalScoreText, playAgainText, victoryMessage, failMessage,
            finalScoreMessage, playAgainMessage, healthBar, maxHealthText, livesPanel, showLives, getReadyText,
            getReadyMessage, getReadySeconds, newBestText, newBestMessage, runCashText, runCashMessage,
            hudFadeTimeScale, mainMenuFadeTimeScale, endMenuFadeTimeScale);
}

UIManager* UIManager::Instance() { return lh::LookUpSingleton(instance, "No UI Manager Present !!!"); }

void UIManager::OnCreate() {
  if (instance) return;  // a second manager changes nothing
  instance = this;
  volume = volumeSlider;
}

int32_t UIManager::GetScore() {
  GameManager* gm = GameManager::Instance();
  // Without a game manager the score reads 0, so the end screen can still be filled.
  return gm ? gm->GameScore() : 0;
}

float UIManager::GetVolume() {
  lh::Slider* slider = volume.Get();
  return slider ? slider->Value() : 1.0f;
}

void UIManager::SetVolume(float inVolume) {
  if (lh::Slider* slider = volume.Get()) slider->SetValue(inVolume);
}

void UIManager::QuitGame() { GameManager::GameQuit(); }

// --- Lifecycle ------------------------------------------------------------------------------------

void UIManager::OnStart() {
  // First: hiding the settings screen below saves, and must not save the settings before the
  // saved ones are in place.
  LoadUI();
  // ShowOnStart does not refresh the notice itself, so it is set before the menu can show.
  notice_.Update();
  screens_.ShowOnStart();
}

void UIManager::LoadUI() {
  PlayerData data = GameRecord::Load(GameRecord::kSettings, *this);
  maxTime = data.InvincibilityTime;
  soundOnOff = data.sounds;
  // Writes to the registered manager's slider, which is not this one's if another manager
  // registered first.
  SetVolume(data.volume);
}

void UIManager::OnFrame() {
  // The read-out comes first, so a frame that pauses the run has already updated its labels.
  hud_.Update();
  pause_.OnFrame();
}

void UIManager::OnPausedFrame() {
  // Only the captions are refreshed here; the full read-out waits for unpaused frames.
  if (gameHUD) hud_.UpdateSoundCaptions();
  pause_.OnPausedFrame();
}
