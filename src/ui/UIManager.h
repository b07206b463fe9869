// The screens of the game and the values many classes read through it: the score, the
// sound-effects switch, the volume slider and the invincibility clock.
//
// It also pauses a run: the named button "Pause" (Esc, P, a controller's Start, the window
// losing the focus) or the HUD's pause button freezes the world under the pause screen, and
// the same button, or Resume, goes on. Only a run in play can be paused.
//
// The HUD and the end screen fade in and out through the fade group on their object, each with
// at most one fade running (a new one stops the last); the main menu switches at once while a
// settings screen exists, and otherwise fades without being tracked. The end screen takes input
// only once it has faded in: a tap meant for the run that just ended never presses Play again
// before the player has seen the results.
//
// The manager is the one class the level files and the other classes know; its work is done by
// four parts, each in its own file: the screens and fades (ScreenFlow.h), the pause
// (PauseControl.h), the HUD read-out (HudReadout.h) and the save notice (SaveNotice.h). Its
// operations forward to them; the parts read the manager's authored fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/Ui.h"
#include "ui/HudReadout.h"
#include "ui/PauseControl.h"
#include "ui/SaveNotice.h"
#include "ui/ScreenFlow.h"

class UIManager : public lh::Behaviour {
 public:
  // --- Authored: the screens (ScreenFlow) ---
  lh::Ref<lh::SceneObject> mainMenu, controlsMenu, shopMenu, endMenu, gameHUD, instructionsMenu, customizationMenu,
      backGround,                    // backGround: the backdrop behind the shop
      pauseMenu,                     // shown over a paused run (PauseControl)
      saveNotice;                    // on the main menu: shown while progress cannot be saved (SaveNotice)
  lh::Ref<lh::Slider> volumeSlider;  // the shared volume, 0 to 1
  // --- Authored: the HUD's read-out (HudReadout) ---
  std::vector<lh::Ref<lh::SceneObject>> livesImages;  // one icon per life, in order
  lh::Ref<lh::TextLabel> timeText, scoreText, healthText, levelText, cashText;
  lh::Ref<lh::RichTextLabel> shopCashText, customizationCashText, highScoreText, InvincibilityPlaceholderText,
      InvincibilityText;
  lh::Ref<lh::TextLabel> offButton, onButton;  // captions of the sound switches
  // --- Authored: the end screen's lines and messages (ScreenFlow) ---
  lh::Ref<lh::TextLabel> resultText, finalScoreText, playAgainText;
  std::string victoryMessage = "Congratulations. You won!";
  std::string failMessage = "Sorry. You lost!";
  std::string finalScoreMessage = "Your final score is: ";
  std::string playAgainMessage = "Would you like to play again?";
  // --- Authored: beyond the labels above, each optional ---
  // - the hit points as a bar (a filled image, full at the maximum) and the maximum ("/ 120"),
  //   so a bought upgrade shows;
  // - the lives' icons switched off as a whole where a run ends at the first 0 hit points
  //   (showLives false: the icons keep their own flags, their panel hides);
  // - "Get ready!" at the start of each run, fading out over its last half second;
  // - on the end screen, "New best!" when the run's score beat the best score it started with
  //   (empty otherwise), and the cash the run earned.
  lh::Ref<lh::Image> healthBar;
  lh::Ref<lh::TextLabel> maxHealthText;
  lh::Ref<lh::SceneObject> livesPanel;
  bool showLives = true;
  lh::Ref<lh::TextLabel> getReadyText;
  std::string getReadyMessage = "Get ready!";
  float getReadySeconds = 1.5f;  // seconds from a run's start
  lh::Ref<lh::TextLabel> newBestText, runCashText;
  std::string newBestMessage = "New best!";
  std::string runCashMessage = "Cash earned: $";
  // --- Authored: fade speeds (ScreenFlow) ---
  float hudFadeTimeScale = 1.0f;       // alpha per second
  float mainMenuFadeTimeScale = 1.5f;  // alpha per second
  float endMenuFadeTimeScale = 1.5f;   // alpha per second

  // --- Class-wide run state, read by other classes ---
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

  // --- Operations for the menus' controls ---
  // Play: a run from nothing (waiting on the menu earns no points), menus away, HUD fading in.
  void HandleStartGame() { screens_.HandleStartGame(); }
  // The settings screen over the main menu (saves).
  void ShowControlSettings() { screens_.ShowControlSettings(); }
  void ShowInstructions() { screens_.ShowInstructions(); }
  void ShowCustomization() { screens_.ShowCustomization(); }
  // Back to the main menu from the settings, instructions or skins screen (closing the
  // settings saves).
  void ShowMainMenu() { screens_.ShowMainMenu(); }
  // Opens the shop over its backdrop (saves first), only from a level with a main menu; false
  // closes it.
  void ShowShopMenu(bool value) { screens_.ShowShopMenu(value); }
  // The run is over: the end screen with the message that matches `victory` and the score.
  void ShowGameOVer(bool victory) { screens_.ShowGameOver(victory); }
  // The end screen's play-again: hides it, fades the HUD in and restarts the run.
  void RestartGame() { screens_.RestartGame(); }
  // From a run (over or not) back to the main menu: the run is reset as a restart resets it,
  // with one save, and the menu music plays. Play then starts a fresh run. When the game
  // manager names a menu level (GameManager::menuLevel), that level's main menu follows at
  // the end of the frame.
  void ShowMainMenuFromRun() { screens_.ShowMainMenuFromRun(); }
  // Leaves this level for the level file `level` (under the assets directory) at the end of
  // the frame, progress saved, and starts a run there at once.
  void PlayLevel(std::string level) { screens_.PlayLevel(std::move(level)); }
  // What PlayLevel asks of the level it goes to (World::Arrival).
  static constexpr const char* kPlayOnArrival = "play";
  // Ends the program (after saving the player).
  void QuitGame();
  // Freezes a run in play (the player alive) under the pause screen; anything else is left
  // as it is.
  void PauseGame() { pause_.PauseGame(); }
  // Goes on with the paused run from where it stood (closing the settings if they are open,
  // which saves).
  void ResumeGame() { pause_.ResumeGame(); }
  // The pause screen's Settings: the settings screen over the paused run (saves).
  void ShowPauseSettings() { pause_.ShowPauseSettings(); }
  // The settings screen's Back: to the pause screen when it was opened from a pause (saves),
  // otherwise ShowMainMenu().
  void CloseControlSettings() { pause_.CloseControlSettings(); }
  void SetSoundOn() { soundOnOff = true; }
  void SetSoundOff() { soundOnOff = false; }
  void SetBackgroundOff() { screens_.SetBackgroundOff(); }
  // The run time as the HUD shows it: at least three digits ("007", "042", "123", "1234").
  static std::string FormatTimeToString(int time) { return HudReadout::FormatTime(time); }

  void Authored(lh::Fields& f) override;
  // Registers the first manager, whose slider becomes the shared volume.
  void OnCreate() override;
  // The invincibility length, sound switch and volume from the save, then the main menu when
  // the game waits for it (the HUD for a level that starts in a run), with the save notice. A
  // level reached through PlayLevel starts its run at once.
  void OnStart() override;
  // Runs the invincibility clock, rewrites every HUD label and pauses on "Pause".
  void OnFrame() override;
  // While paused: the sound captions follow the switches, and "Pause" goes back a step (from
  // the settings to the pause screen, from the pause screen to the run).
  void OnPausedFrame() override;

  static void ResetStatics();

 private:
  friend class ScreenFlow;
  friend class PauseControl;
  friend class HudReadout;
  friend class SaveNotice;

  void LoadUI();

  // --- Run state: the parts ---
  ScreenFlow screens_{*this};
  PauseControl pause_{*this};
  HudReadout hud_{*this};
  SaveNotice notice_{*this};

  static inline lh::Ref<UIManager> instance;
};
