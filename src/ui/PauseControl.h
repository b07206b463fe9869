// UIManager's pause: the named button "Pause" or the HUD's pause button freezes a run in play
// under the pause screen, and the same button, or Resume, goes on; the pause screen's Settings
// and their Back (UIManager.h says the rules).
#pragma once

class UIManager;

class PauseControl {
 public:
  explicit PauseControl(UIManager& ui) : ui_(ui) {}
  PauseControl(const PauseControl&) = delete;
  PauseControl& operator=(const PauseControl&) = delete;

  // The manager's operations of the same names (UIManager.h).
  void PauseGame();
  void ResumeGame();
  void ShowPauseSettings();
  void CloseControlSettings();

  // A run's frame: "Pause" pauses.
  void OnFrame();
  // A paused frame: "Pause" goes back a step.
  void OnPausedFrame();
  void ShowPauseMenu(bool show);

 private:
  bool Paused() const;

  UIManager& ui_;
};
