#include "ui/UIManager.h"

#include <algorithm>

#include "gameflow/GameManager.h"
#include "gameflow/GameRecord.h"
#include "persistence/SaveSystem.h"
#include "player/MainPlayer.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Singleton.h"
#include "platform/World.h"

void UIManager::ResetStatics() {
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
  return gm ? gm->GameScore() : 0;
}

float UIManager::GetVolume() {
  lh::Slider* slider = volume.Get();
  return slider ? slider->Value() : 1.0f;
}

void UIManager::SetVolume(float inVolume) {
  if (lh::Slider* slider = volume.Get()) slider->SetValue(inVolume);
}

// --- The menus' controls ----------------------------------------------------------------------

void UIManager::HandleStartGame() {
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

void UIManager::StartRunTally() {
  runStartHighscore_ = MainPlayer::highscore;
  runStartCash_ = MainPlayer::cash;
}

void UIManager::ShowControlSettings() {
  ShowMainMenu(false, false);
  ShowControlsMenu(true);
  ShowEndMenu(false, true, false);
}

void UIManager::ShowInstructions() {
  ShowMainMenu(false, false);
  ShowInstructionsMenu(true);
}

void UIManager::ShowCustomization() {
  ShowMainMenu(false, false);
  ShowInstructionsMenu(false);
  ShowShopMenu(false);
  ShowCustomizationsMenu(true);
}

void UIManager::ShowMainMenu() {
  UpdateSaveNotice();
  ShowMainMenu(true, false);
  ShowInstructionsMenu(false);
  ShowCustomizationsMenu(false);
  ShowControlsMenu(false);
}

void UIManager::ShowShopMenu(bool value) {
  if (!value) {
    if (shopMenu) shopMenu->SetActive(false);
    return;
  }
  if (!mainMenu) return;  // the shop opens from the main menu only
  mainMenu->SetActive(false);
  if (endMenu) endMenu->SetActive(false);
  GameRecord::Save(GameManager::MainPlayer());
  if (backGround) backGround->SetActive(true);
  if (shopMenu) shopMenu->SetActive(true);
}

void UIManager::ShowGameOVer(bool victory) { ShowEndMenu(true, false, victory); }

void UIManager::RestartGame() {
  ShowMainMenu(false, false);
  ShowEndMenu(false, true, false);
  ShowGameHUD(true, false);
  if (GameManager* gm = GameManager::Instance()) gm->GameRestart();
  StartRunTally();
}

void UIManager::ShowMainMenuFromRun() {
  // From the pause screen: the run is left as from the end screen, and the menu is not frozen.
  ShowPauseMenu(false);
  GetWorld().SetPaused(false);
  // A fade of the run left going would switch its screen later, over the menu.
  StopAllRoutines();
  if (GameManager* gm = GameManager::Instance()) gm->ReturnToMainMenu();  // the one save
  ShowEndMenu(false, true, false);
  ShowGameHUD(false, true);
  ShowInstructionsMenu(false);
  ShowCustomizationsMenu(false);
  if (controlsMenu) controlsMenu->SetActive(false);  // no second save: the return has just saved
  UpdateSaveNotice();
  ShowMainMenu(true, false);
  // Without a settings screen and a fade group the main menu's own rule changes nothing.
  if (mainMenu && !mainMenu->ActiveSelf()) mainMenu->SetActive(true);
  // This level's own menu stands in, should the menu level fail to load.
  if (GameManager* gm = GameManager::Instance(); gm && !gm->menuLevel.empty()) GetWorld().RequestLevel(gm->menuLevel);
}

void UIManager::PlayLevel(std::string level) {
  if (level.empty()) {
    lh::Log::Error("PlayLevel needs a level file");
    return;
  }
  GetWorld().RequestLevel(std::move(level), kPlayOnArrival);
}

void UIManager::QuitGame() { GameManager::GameQuit(); }

bool UIManager::Paused() const { return GetWorld().Paused(); }

void UIManager::UpdateSaveNotice() {
  if (!saveNotice) return;
  const bool readOnly = !SaveSystem::ReadOnlyReason().empty();
  saveNotice->SetActive(readOnly);
  lh::TextLabel* label = saveNotice->GetComponentInChildren<lh::TextLabel>(true);
  if (!readOnly || !label) return;
  // The lock's reasons fit on the screen, and the player can act on them; any other (a save
  // that cannot be read, with its path and cause) is the level's own line, which points to the log.
  if (savedNotice_.empty()) savedNotice_ = label->text;
  switch (GetWorld().GetStorage().Lock()) {
    case lh::DirectoryLock::kHeldByOther:
      label->text = "Another copy of the game is running: progress is not saved.";
      break;
    case lh::DirectoryLock::kUnsupported:
      label->text = "Progress is not saved: the save folder's disk has no locks.";
      break;
    default:
      label->text = savedNotice_;
  }
}

void UIManager::ShowPauseMenu(bool show) {
  if (pauseMenu) pauseMenu->SetActive(show);
}

void UIManager::PauseGame() {
  // A dying player's run is ending this frame or the next: its end screen is what comes.
  if (Paused() || !GameManager::IsGameInPlay() || GameManager::MainPlayerIsDead()) return;
  GetWorld().SetPaused(true);
  ShowPauseMenu(true);
}

void UIManager::ResumeGame() {
  if (!Paused()) return;
  if (controlsMenu && controlsMenu->ActiveSelf()) ShowControlsMenu(false);
  ShowPauseMenu(false);
  GetWorld().SetPaused(false);
}

void UIManager::ShowPauseSettings() {
  if (!Paused()) return;
  ShowPauseMenu(false);
  ShowControlsMenu(true);
}

void UIManager::CloseControlSettings() {
  if (!Paused()) return ShowMainMenu();
  ShowControlsMenu(false);
  ShowPauseMenu(true);
}

void UIManager::SetBackgroundOff() {
  if (backGround) backGround->SetActive(false);
}

std::string UIManager::FormatTimeToString(int time) {
  if (time <= 9) return lh::Concat("00", time);
  if (time <= 99) return lh::Concat("0", time);
  return std::to_string(time);  // a run past 999 s shows its seconds, not a zero
}

// --- Lifecycle ------------------------------------------------------------------------------------

void UIManager::OnStart() {
  // First: hiding the settings screen below saves, and must not save the settings before the
  // saved ones are in place.
  LoadUI();
  GameManager* gm = GameManager::Instance();
  UpdateSaveNotice();
  // Without a game manager nothing can start a run, so the menu is what there is to show.
  GameStages stage = gm ? gm->GameStage() : GameStages::STAGE_INIT;
  if (gm && GetWorld().Arrival() == kPlayOnArrival) {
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

void UIManager::LoadUI() {
  PlayerData data = GameRecord::Load(GameRecord::kSettings, *this);
  maxTime = data.InvincibilityTime;
  soundOnOff = data.sounds;
  SetVolume(data.volume);
}

// --- Screens --------------------------------------------------------------------------------------

void UIManager::ShowMenusOnStart() {
  ShowMainMenu(false, false);
  ShowControlsMenu(false);
  ShowEndMenu(false, true, false);
  ShowGameHUD(true, false);
}

void UIManager::ShowControlsMenu(bool show) {
  if (!controlsMenu) return;
  controlsMenu->SetActive(show);
  GameRecord::Save(GameManager::MainPlayer());
}

void UIManager::ShowInstructionsMenu(bool show) {
  if (instructionsMenu) instructionsMenu->SetActive(show);
}

void UIManager::ShowCustomizationsMenu(bool show) {
  if (customizationMenu) customizationMenu->SetActive(show);
}

void UIManager::ShowMainMenu(bool show, bool immediate) {
  lh::SceneObject* menu = mainMenu.Get();
  if (!menu) return;
  if (controlsMenu) {
    menu->SetActive(show);
    return;
  }
  lh::FadeGroup* group = menu->GetComponent<lh::FadeGroup>();
  if (!group || immediate) return;
  // Not tracked: a later call never stops this fade.
  StartRoutine(Fade(menu, group, show, mainMenuFadeTimeScale, immediate, false));
}

void UIManager::ShowEndMenu(bool show, bool immediate, bool victory) {
  lh::SceneObject* screen = endMenu.Get();
  if (!screen) return;
  if (show) {
    if (resultText) resultText->text = victory ? victoryMessage : failMessage;
    if (finalScoreText) finalScoreText->text = finalScoreMessage + std::to_string(GetScore());
    if (playAgainText) playAgainText->text = playAgainMessage;
    int32_t score = GetScore();
    if (newBestText) newBestText->text = score > runStartHighscore_ ? newBestMessage : "";
    if (runCashText) runCashText->text = lh::Concat(runCashMessage, std::max(0, MainPlayer::cash - runStartCash_));
    if (gameHUD) gameHUD->SetActive(false);
  }
  ShowFaded(*screen, endMenuFade_, show, immediate, endMenuFadeTimeScale, /*inputOnceShown=*/true);
}

void UIManager::ShowGameHUD(bool show, bool immediate) {
  if (lh::SceneObject* screen = gameHUD.Get()) ShowFaded(*screen, hudFade_, show, immediate, hudFadeTimeScale);
}

void UIManager::ShowFaded(lh::SceneObject& screen, lh::RoutineHandle& running, bool show, bool immediate,
                          float timeScale, bool inputOnceShown) {
  lh::FadeGroup* group = screen.GetComponent<lh::FadeGroup>();
  if (group && inputOnceShown) group->interactable = true;  // a fade stopped half way left it off
  if (!group || immediate) {
    screen.SetActive(show);
    return;
  }
  StopRoutine(running);
  running = StartRoutine(Fade(screen, group, show, timeScale, false, inputOnceShown));
}

lh::Routine UIManager::Fade(lh::Ref<lh::SceneObject> screen, lh::Ref<lh::FadeGroup> group, bool show,
                            float timeScale, bool immediate, bool inputOnceShown) {
  // No clamp here between steps (the group itself keeps its alpha within [0, 1]); the last
  // assignment makes it exactly 1 or 0.
  if (show) {
    if (group) group->SetAlpha(0.0f);
    if (group && inputOnceShown) group->interactable = false;
    if (screen) screen->SetActive(true);
    while (!immediate && group && group->Alpha() < 1.0f) {
      group->SetAlpha(group->Alpha() + GetWorld().GetTime().Delta() * timeScale);
      co_await lh::NextFrame();
    }
    if (group) group->SetAlpha(1.0f);
    if (group && inputOnceShown) group->interactable = true;
  } else {
    if (screen) screen->SetActive(true);  // a screen that was off visibly fades out
    while (!immediate && group && group->Alpha() > 0.0f) {
      group->SetAlpha(group->Alpha() - GetWorld().GetTime().Delta() * timeScale);
      co_await lh::NextFrame();
    }
    if (group) group->SetAlpha(0.0f);
    if (screen) screen->SetActive(false);
  }
}

void UIManager::OnFrame() {
  UpdateHUD();
  if (GetWorld().GetInput().ButtonDown("Pause")) PauseGame();
}

void UIManager::OnPausedFrame() {
  if (gameHUD) UpdateSoundCaptions();
  if (!GetWorld().GetInput().ButtonDown("Pause")) return;
  if (controlsMenu && controlsMenu->ActiveSelf())
    CloseControlSettings();
  else
    ResumeGame();
}

// --- The HUD --------------------------------------------------------------------------------------

void UIManager::UpdateSoundCaptions() {
  if (onButton) onButton->color = soundOnOff ? lh::colors::kWhite : lh::Color(0.5f, 0.5f, 0.5f, 1.0f);
  if (offButton) offButton->color = soundOnOff ? lh::Color(0.5f, 0.5f, 0.5f, 1.0f) : lh::colors::kWhite;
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
  UpdateSoundCaptions();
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
  UpdateHudExtras(player, gm);
}

void UIManager::UpdateHudExtras(const MainPlayer* player, const GameManager* gm) {
  if (player) {
    int32_t max = player->GetMaxHitPoints();
    if (healthBar)
      healthBar->SetFillAmount(max > 0 ? static_cast<float>(player->HitPoints()) / static_cast<float>(max) : 0.0f);
    if (maxHealthText) maxHealthText->text = lh::Concat("/ ", max);
  }
  if (livesPanel && livesPanel->ActiveSelf() != showLives) livesPanel->SetActive(showLives);
  if (getReadyText) {
    // The run's own clock: it starts from 0 with every run and stands still while paused.
    float t = gm && GameManager::IsGameInPlay() ? gm->GameTime() : getReadySeconds;
    float left = getReadySeconds - t;
    getReadyText->text = left > 0.0f ? getReadyMessage : "";
    getReadyText->color.a = std::clamp(left / 0.5f, 0.0f, 1.0f);
  }
}
