// UIManager's screens: which of the main menu, the settings, instructions, skins and shop
// screens, the HUD and the end screen shows, and the fades between them (UIManager.h says the
// rules). The screens and messages are the manager's authored fields; this part keeps the
// fades and the run's tally for the end screen.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Ref.h"
#include "platform/Routine.h"

namespace lh {
class FadeGroup;
class SceneObject;
}  // namespace lh
class UIManager;

class ScreenFlow {
 public:
  explicit ScreenFlow(UIManager& ui) : ui_(ui) {}
  ScreenFlow(const ScreenFlow&) = delete;
  ScreenFlow& operator=(const ScreenFlow&) = delete;

  // The manager's operations of the same names (UIManager.h).
  void HandleStartGame();
  void ShowControlSettings();
  void ShowInstructions();
  void ShowCustomization();
  void ShowMainMenu();
  void ShowShopMenu(bool value);
  void ShowGameOver(bool victory);
  void RestartGame();
  void ShowMainMenuFromRun();
  void PlayLevel(std::string level);
  void SetBackgroundOff();
  // The screens a level starts with (UIManager::OnStart).
  void ShowOnStart();

  // Opening and closing the settings both save.
  void ShowControlsMenu(bool show);

 private:
  void ShowMenusOnStart();
  void ShowInstructionsMenu(bool show);
  void ShowCustomizationsMenu(bool show);
  void ShowMainMenu(bool show, bool immediate);
  void ShowEndMenu(bool show, bool immediate, bool victory);
  void ShowGameHUD(bool show, bool immediate);
  // Shows or hides a screen with a fade group: without a group, or when immediate, at once;
  // otherwise a fade that stops the one in `running`.
  // With `inputOnceShown`, the group takes no input until it has faded in.
  void ShowFaded(lh::SceneObject& screen, lh::RoutineHandle& running, bool show, bool immediate, float timeScale,
                 bool inputOnceShown = false);
  // Changes the group's alpha by timeScale per second, a step each frame beginning in this one,
  // then sets it to exactly 1 or 0; a hidden screen is switched off at the end.
  lh::Routine Fade(lh::Ref<lh::SceneObject> screen, lh::Ref<lh::FadeGroup> group, bool show, float timeScale,
                   bool immediate, bool inputOnceShown);
  // The best score and the cash as a run starts, for the end screen.
  void StartRunTally();

  UIManager& ui_;
  lh::RoutineHandle hudFade_;      // the HUD's fade while it runs
  lh::RoutineHandle endMenuFade_;  // the end screen's fade while it runs
  int32_t runStartHighscore_ = 0, runStartCash_ = 0;
};
