// The screens of the game and the values many classes read through it: the score, the
// sound-effects switch, the volume slider and the invincibility clock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ui.h"

class UIManager : public lh::Behaviour {
 public:
  lh::Ref<lh::SceneObject> mainMenu, controlsMenu, shopMenu, endMenu, gameHUD, instructionsMenu, customizationMenu,
      backGround;
  lh::Ref<lh::Slider> volumeSlider;
  std::vector<lh::Ref<lh::SceneObject>> livesImages;
  lh::Ref<lh::TextLabel> timeText, scoreText, healthText, levelText, cashText;
  lh::Ref<lh::RichTextLabel> shopCashText, customizationCashText, highScoreText, InvincibilityPlaceholderText,
      InvincibilityText;
  lh::Ref<lh::TextLabel> offButton, onButton, resultText, finalScoreText, playAgainText;
  std::string victoryMessage = "Congratulations. You won!";
  std::string failMessage = "Sorry. You lost!";
  std::string finalScoreMessage = "Your final score is: ";
  std::string playAgainMessage = "Would you like to play again?";
  float hudFadeTimeScale = 1.0f;
  float mainMenuFadeTimeScale = 1.5f;
  float endMenuFadeTimeScale = 1.5f;

  static inline lh::Ref<lh::Slider> volume;  // the registered manager's volume slider
  static inline bool soundOnOff = true;       // sound effects on
  static inline float timer = 0.0f;           // seconds the current invincibility period has run
  static inline float maxTime = 3.0f;         // seconds an invincibility period lasts

  static UIManager* Instance();
  static int32_t GetScore();
  // The volume slider's value; full volume while there is no slider.
  static float GetVolume();
  static void SetVolume(float inVolume);
  static bool GetSoundBool() { return soundOnOff; }
  static float GetMaxTime() { return maxTime; }
  // Seconds of invincibility left; equal to maxTime while no period runs.
  static float GetTimer() { return maxTime - timer; }
  static void SetMaxTime(float value) { maxTime = value; }

  // The run is over: the end screen with the message that matches `victory` and the score.
  void ShowGameOVer(bool victory);
  // The end screen's play-again: hides it, shows the HUD and restarts the run.
  void RestartGame();
  // Ends the program (after saving the player).
  void QuitGame();
  // The run time as the HUD shows it: three digits ("007", "042", "123"); "0" from 1000 on.
  static std::string FormatTimeToString(int time);

  void Authored(lh::Fields& f) override;
  void OnCreate() override;
  // Shows the HUD for a run, then restores the invincibility length, sound switch and volume
  // from the save.
  void OnStart() override;
  void OnFrame() override { UpdateHUD(); }

  static void ResetStatics();

 private:
  void LoadUI();
  // Runs the invincibility clock and rewrites every HUD label.
  void UpdateHUD();

  static inline lh::Ref<UIManager> instance;
};
