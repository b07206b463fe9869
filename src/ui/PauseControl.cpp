/*
 * Moves between a run, its pause menu and the settings opened from there. Whether the game is
 * paused is asked of the world each time, so no flag here can disagree with it. The button takes
 * one step per press: OnFrame pauses, OnPausedFrame goes from settings to the pause menu, or from
 * there to the run.
 */
#include "ui/PauseControl.h"

#include "gameflow/GameManager.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "ui/UIManager.h"

bool PauseControl::Paused() const { return ui_.GetWorld().Paused(); }

void PauseControl::ShowPauseMenu(bool show) {
  if (ui_.pauseMenu) ui_.pauseMenu->SetActive(show);
}

void PauseControl::PauseGame() {
  // A dying player's run is ending this frame or the next: its end screen is what comes.
  if (Paused() || !GameManager::IsGameInPlay() || GameManager::MainPlayerIsDead()) return;
  ui_.GetWorld().SetPaused(true);
  ShowPauseMenu(true);
}

void PauseControl::ResumeGame() {
  if (!Paused()) return;
  // Resuming straight from the settings must close them too, or they would stay up over the run.
  if (ui_.controlsMenu && ui_.controlsMenu->ActiveSelf()) ui_.screens_.ShowControlsMenu(false);
  ShowPauseMenu(false);
  ui_.GetWorld().SetPaused(false);
}

void PauseControl::ShowPauseSettings() {
  if (!Paused()) return;
  ShowPauseMenu(false);
  ui_.screens_.ShowControlsMenu(true);
}

void PauseControl::CloseControlSettings() {
  // The settings also close when nothing is paused, and then lead to the main menu.
  if (!Paused()) return ui_.screens_.ShowMainMenu();
  ui_.screens_.ShowControlsMenu(false);
  ShowPauseMenu(true);
}

void PauseControl::OnFrame() {
  if (ui_.GetWorld().GetInput().ButtonDown("Pause")) PauseGame();
}

void PauseControl::OnPausedFrame() {
  if (!ui_.GetWorld().GetInput().ButtonDown("Pause")) return;
  if (ui_.controlsMenu && ui_.controlsMenu->ActiveSelf())
    CloseControlSettings();
  else
    ResumeGame();
}
