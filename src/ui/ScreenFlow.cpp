#include "ui/ScreenFlow.h"

#include <algorithm>

#include "gameflow/GameManager.h"
#include "gameflow/GameRecord.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "player/MainPlayer.h"
#include "ui/UIManager.h"

// --- The menus' controls ----------------------------------------------------------------------

void ScreenFlow::HandleStartGame() {
  // The score clock also runs while the menu shows; none of that waiting counts for the run.
  if (GameManager* gm = GameManager::Instance()) {
    gm->gameScore = 0;
    gm->gameTime = 0.0f;
  }
  GameManager::wait = 0.0f;
  GameManager::MainMenuGameStart();
  GameManager::GameStart();
  ShowMenusOnStart();
  StartRunTally();
}

void ScreenFlow::StartRunTally() {
  runStartHighscore_ = MainPlayer::highscore;
  runStartCash_ = MainPlayer::cash;
}

void ScreenFlow::ShowControlSettings() {
  ShowMainMenu(false, false);
  ShowControlsMenu(true);
  ShowEndMenu(false, true, false);
}

void ScreenFlow::ShowInstructions() {
  ShowMainMenu(false, false);
  ShowInstructionsMenu(true);
}

void ScreenFlow::ShowCustomization() {
  ShowMainMenu(false, false);
  ShowInstructionsMenu(false);
  ShowShopMenu(false);
  ShowCustomizationsMenu(true);
}

void ScreenFlow::ShowMainMenu() {
  ui_.notice_.Update();
  ShowMainMenu(true, false);
  ShowInstructionsMenu(false);
  ShowCustomizationsMenu(false);
  ShowControlsMenu(false);
}

void ScreenFlow::ShowShopMenu(bool value) {
  if (!value) {
    if (ui_.shopMenu) ui_.shopMenu->SetActive(false);
    return;
  }
  if (!ui_.mainMenu) return;  // the shop opens from the main menu only
  ui_.mainMenu->SetActive(false);
  if (ui_.endMenu) ui_.endMenu->SetActive(false);
  GameRecord::Save(GameManager::MainPlayer());
  if (ui_.backGround) ui_.backGround->SetActive(true);
  if (ui_.shopMenu) ui_.shopMenu->SetActive(true);
}

void ScreenFlow::ShowGameOver(bool victory) { ShowEndMenu(true, false, victory); }

void ScreenFlow::RestartGame() {
  ShowMainMenu(false, false);
  ShowEndMenu(false, true, false);
  ShowGameHUD(true, false);
  if (GameManager* gm = GameManager::Instance()) gm->GameRestart();
  StartRunTally();
}

void ScreenFlow::ShowMainMenuFromRun() {
  // From the pause screen: the run is left as from the end screen, and the menu is not frozen.
  ui_.pause_.ShowPauseMenu(false);
  ui_.GetWorld().SetPaused(false);
  // A fade of the run left going would switch its screen later, over the menu.
  ui_.StopAllRoutines();
  if (GameManager* gm = GameManager::Instance()) gm->ReturnToMainMenu();  // the one save
  ShowEndMenu(false, true, false);
  ShowGameHUD(false, true);
  ShowInstructionsMenu(false);
  ShowCustomizationsMenu(false);
  if (ui_.controlsMenu) ui_.controlsMenu->SetActive(false);  // no second save: the return has just saved
  ui_.notice_.Update();
  ShowMainMenu(true, false);
  // Without a settings screen and a fade group the main menu's own rule changes nothing.
  if (ui_.mainMenu && !ui_.mainMenu->ActiveSelf()) ui_.mainMenu->SetActive(true);
  // This level's own menu stands in, should the menu level fail to load.
  if (GameManager* gm = GameManager::Instance(); gm && !gm->menuLevel.empty())
    ui_.GetWorld().RequestLevel(gm->menuLevel);
}

void ScreenFlow::PlayLevel(std::string level) {
  if (level.empty()) {
    lh::Log::Error("PlayLevel needs a level file");
    return;
  }
  ui_.GetWorld().RequestLevel(std::move(level), UIManager::kPlayOnArrival);
}

void ScreenFlow::SetBackgroundOff() {
  if (ui_.backGround) ui_.backGround->SetActive(false);
}

// --- Screens --------------------------------------------------------------------------------------

void ScreenFlow::ShowOnStart() {
  GameManager* gm = GameManager::Instance();
  // Without a game manager nothing can start a run, so the menu is what there is to show.
  GameStages stage = gm ? gm->GameStage() : GameStages::STAGE_INIT;
  if (gm && ui_.GetWorld().Arrival() == UIManager::kPlayOnArrival) {
    HandleStartGame();
  } else if (static_cast<int32_t>(stage) < static_cast<int32_t>(GameStages::STAGE_1)) {
    ShowMainMenu(true, true);
    ShowEndMenu(false, true, false);
    ShowGameHUD(false, true);
  } else {
    ShowMenusOnStart();
    StartRunTally();
  }
}

void ScreenFlow::ShowMenusOnStart() {
  ShowMainMenu(false, false);
  ShowControlsMenu(false);
  ShowEndMenu(false, true, false);
  ShowGameHUD(true, false);
}

void ScreenFlow::ShowControlsMenu(bool show) {
  if (!ui_.controlsMenu) return;
  ui_.controlsMenu->SetActive(show);
  GameRecord::Save(GameManager::MainPlayer());
}

void ScreenFlow::ShowInstructionsMenu(bool show) {
  if (ui_.instructionsMenu) ui_.instructionsMenu->SetActive(show);
}

void ScreenFlow::ShowCustomizationsMenu(bool show) {
  if (ui_.customizationMenu) ui_.customizationMenu->SetActive(show);
}

void ScreenFlow::ShowMainMenu(bool show, bool immediate) {
  lh::SceneObject* menu = ui_.mainMenu.Get();
  if (!menu) return;
  if (ui_.controlsMenu) {
    menu->SetActive(show);
    return;
  }
  lh::FadeGroup* group = menu->GetComponent<lh::FadeGroup>();
  if (!group || immediate) return;
  // Not tracked: a later call never stops this fade.
  ui_.StartRoutine(Fade(menu, group, show, ui_.mainMenuFadeTimeScale, immediate, false));
}

void ScreenFlow::ShowEndMenu(bool show, bool immediate, bool victory) {
  lh::SceneObject* screen = ui_.endMenu.Get();
  if (!screen) return;
  if (show) {
    if (ui_.resultText) ui_.resultText->text = victory ? ui_.victoryMessage : ui_.failMessage;
    if (ui_.finalScoreText) ui_.finalScoreText->text = ui_.finalScoreMessage + std::to_string(UIManager::GetScore());
    if (ui_.playAgainText) ui_.playAgainText->text = ui_.playAgainMessage;
    int32_t score = UIManager::GetScore();
    if (ui_.newBestText) ui_.newBestText->text = score > runStartHighscore_ ? ui_.newBestMessage : "";
    if (ui_.runCashText)
      ui_.runCashText->text = lh::Concat(ui_.runCashMessage, std::max(0, MainPlayer::cash - runStartCash_));
    if (ui_.gameHUD) ui_.gameHUD->SetActive(false);
  }
  ShowFaded(*screen, endMenuFade_, show, immediate, ui_.endMenuFadeTimeScale, /*inputOnceShown=*/true);
}

void ScreenFlow::ShowGameHUD(bool show, bool immediate) {
  if (lh::SceneObject* screen = ui_.gameHUD.Get()) ShowFaded(*screen, hudFade_, show, immediate, ui_.hudFadeTimeScale);
}

void ScreenFlow::ShowFaded(lh::SceneObject& screen, lh::RoutineHandle& running, bool show, bool immediate,
                           float timeScale, bool inputOnceShown) {
  lh::FadeGroup* group = screen.GetComponent<lh::FadeGroup>();
  if (group && inputOnceShown) group->interactable = true;  // a fade stopped half way left it off
  if (!group || immediate) {
    screen.SetActive(show);
    return;
  }
  ui_.StopRoutine(running);
  running = ui_.StartRoutine(Fade(screen, group, show, timeScale, false, inputOnceShown));
}

lh::Routine ScreenFlow::Fade(lh::Ref<lh::SceneObject> screen, lh::Ref<lh::FadeGroup> group, bool show, float timeScale,
                             bool immediate, bool inputOnceShown) {
  // No clamp here between steps (the group itself keeps its alpha within [0, 1]); the last
  // assignment makes it exactly 1 or 0. The routine runs on the manager, which owns this part.
  if (show) {
    if (group) group->SetAlpha(0.0f);
    if (group && inputOnceShown) group->interactable = false;
    if (screen) screen->SetActive(true);
    while (!immediate && group && group->Alpha() < 1.0f) {
      group->SetAlpha(group->Alpha() + ui_.GetWorld().GetTime().Delta() * timeScale);
      co_await lh::NextFrame();
    }
    if (group) group->SetAlpha(1.0f);
    if (group && inputOnceShown) group->interactable = true;
  } else {
    if (screen) screen->SetActive(true);  // a screen that was off visibly fades out
    while (!immediate && group && group->Alpha() > 0.0f) {
      group->SetAlpha(group->Alpha() - ui_.GetWorld().GetTime().Delta() * timeScale);
      co_await lh::NextFrame();
    }
    if (group) group->SetAlpha(0.0f);
    if (screen) screen->SetActive(false);
  }
}
