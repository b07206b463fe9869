// The one game manager: the stage, the score clock, the run's time, starting, ending,
// restarting and quitting runs, interval pickups, and a debug read-out. Other code reaches it
// through the static operations, which work on the registered instance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "gameflow/GameStages.h"
#include "platform/Assets.h"
#include "platform/Component.h"
#include "platform/Ui.h"

class MainPlayer;
class EnemySpawner;

class GameManager : public lh::Behaviour {
 public:
  // World bounds; nothing reads them.
  static inline float MIN_X = -8.0f, MAX_X = 8.0f, MIN_Y = -4.0f, MAX_Y = 4.0f;

  // --- Authored (the level file's names) ---
  lh::Ref<lh::SceneObject> enemySpawner;  // carries the EnemySpawner
  lh::Ref<lh::SceneObject> player;
  GameStages gameStage = GameStages::STAGE_INIT;  // the stage a level starts in; then the run's
  std::vector<float> stageTimes = std::vector<float>(4, 0.0f);  // seconds, by stage
  bool testPickUps = true;
  float testPickUpInterval = 5.0f;  // seconds between interval drops
  std::vector<lh::Template> pickUps;
  bool debugMessagesOn = true;
  lh::Ref<lh::TextLabel> debugText;
  // The level file (under the assets directory) whose main menu the run's Main menu buttons
  // lead to; empty: this level's own.
  std::string menuLevel;

  // --- Run state ---
  int32_t gameScore = 0;  // points
  float gameTime = 0.0f;  // seconds in play this run
  static inline lh::Ref<lh::Transform> playerTransform;
  static inline lh::Ref<::MainPlayer> mainPlayer;
  static inline lh::Ref<GameManager> instance;
  float currentStageTime = 0.0f;  // seconds
  lh::Ref<lh::SceneObject> bossGameObject;
  bool bossSpawned = false;
  float timeSinceLastPickUp = 0.0f;  // seconds
  static inline float wait = 0.0f;   // score clock accumulator, seconds
  static inline float time = 0.2f;   // score clock period, seconds
  std::vector<lh::Ref<EnemySpawner>> spawners;

  // --- Properties ---
  int32_t GameScore() const { return gameScore; }
  float GameTime() const { return gameTime; }
  GameStages GameStage() const { return gameStage; }
  static lh::Transform* PlayerTransform() { return playerTransform.Get(); }
  static lh::SceneObject* PlayerGameObject();
  static ::MainPlayer* MainPlayer() { return mainPlayer.Get(); }
  // The registered manager, looked up (and registered) on first use; logs when there is none.
  static GameManager* Instance();

  // --- Operations ---
  static void MainMenuGameStart();
  static void GameStart();
  void GameEnd(bool victory);
  void GameRestart();
  // From a run, over or still in play, back to the main menu: the run is reset as GameRestart
  // resets it (one save), nothing of it stays in the scene, the player is whole again but
  // hidden, the stage is STAGE_INIT and the menu music plays.
  void ReturnToMainMenu();
  static void GameQuit();
  void SavePlayer();
  static bool IsGameInPlay();
  // True when the registered manager's stage is one of `stages` (none listed, or no manager: false).
  static bool StageIsOneOf(const std::vector<GameStages>& stages);
  static bool GameOver();
  static bool MainPlayerIsDead();
  static void AddScore(int32_t amount);
  static int32_t GetScoreFPS();
  static void DropPickup(glm::vec3 dropPos);
  static void RegisterSpawner(EnemySpawner* spawner);
  static void RegisterBossSpawn(lh::SceneObject* boss);
  static void DebugMessage(const std::string& msg);

  void Authored(lh::Fields& f) override;
  // Registers the manager and the player and applies the save to the player.
  void OnCreate() override;
  // Hides the player; starts the run when the level starts the manager in play.
  void OnStart() override;
  void OnFrame() override;

  // Back to the class's starting values, for tests.
  static void ResetStatics();

 private:
  void LoadPlayer();
  // What ending a run does first, for a restart and for the way back to the menu alike: the
  // score, time and boss back to their start, the spawner restarted, the record saved (once).
  void ResetRun();
  // Removes what a run leaves in the scene: enemies, pickups, timed objects, and the bodies a
  // run's end removes.
  void ClearRunLeftovers();
};
