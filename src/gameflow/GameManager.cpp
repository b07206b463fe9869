#include "gameflow/GameManager.h"

#include <algorithm>

#include "audio/AudioManager.h"
#include "combat/LifeTime.h"
#include "combat/PickUp.h"
#include "gameflow/GameRecord.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Saturate.h"
#include "platform/SceneObject.h"
#include "platform/Singleton.h"
#include "platform/World.h"
#include "player/MainPlayer.h"
#include "player/PlayerMovement.h"
#include "shop/UI_Customizations.h"
#include "spawning/EnemySpawner.h"
#include "ui/UIManager.h"

void GameManager::Authored(lh::Fields& f) {
  LH_FIELDS(f, enemySpawner, player, gameStage, stageTimes, testPickUps, testPickUpInterval, pickUps, debugMessagesOn,
            debugText, menuLevel);
}

void GameManager::ResetStatics() {
  MIN_X = -8.0f, MAX_X = 8.0f, MIN_Y = -4.0f, MAX_Y = 4.0f;
  playerTransform.Reset();
  mainPlayer.Reset();
  instance.Reset();
  wait = 0.0f;
  time = 0.2f;
}

GameManager* GameManager::Instance() { return lh::LookUpSingleton(instance, "No Game Manager Present !!!"); }

lh::SceneObject* GameManager::PlayerGameObject() {
  lh::Transform* t = playerTransform.Get();
  return t ? &t->Object() : nullptr;
}

// --- Lifecycle ------------------------------------------------------------------------------------

void GameManager::OnCreate() {
  if (!instance) instance = this;  // a second manager neither replaces nor removes the first
  GameManager& registered = *instance;
  registered.spawners.clear();
  if (!registered.player) return;
  playerTransform = registered.player->GetTransform();
  mainPlayer = registered.player->GetComponent<::MainPlayer>();
  if (!mainPlayer) {
    lh::Log::Error("Main player is missing Main Player component.");
    return;
  }
  LoadPlayer();
}

void GameManager::LoadPlayer() {
  PlayerData data = GameRecord::Load();
  ::MainPlayer* p = mainPlayer.Get();
  if (!p) return;
  p->SetCash(data.money);
  p->SetRank(data.level);
  p->SetMaxHitPoints(data.maxHitPoints);
  p->SetHitPoints(data.maxHitPoints);  // a run starts with full hit points
  p->SetExtraMoneyMultiplier(data.extraMoneyMultiplier);
  ::MainPlayer::highscore = data.highScore;
  UI_Customizations::WearStoredSkin(*p, data);  // the skin bought and worn shows from the first run on
}

void GameManager::OnStart() {
  GameManager* registered = instance.Get();
  if (registered && registered->player) {
    registered->player->SetActive(false);
    gameScore = 0;
  }
  if (static_cast<int32_t>(gameStage) >= 0) GameStart();
}

void GameManager::OnFrame() {
  ::MainPlayer* p = mainPlayer.Get();
  float dt = GetWorld().GetTime().Delta();
  // Without a registered player there is nobody to keep score for or to end the run on.
  if (p) {
    // The score clock runs whatever the stage, while the player lives; no catch-up.
    if (!p->IsDead()) {
      wait += dt;
      if (wait >= time) {
        gameScore = lh::SaturatingAdd(gameScore, 1);
        wait = 0.0f;
      }
    }
    if (gameStage != GameStages::STAGE_END) {
      if (static_cast<int32_t>(gameStage) >= 0) {
        gameTime += dt;
        currentStageTime += dt;
      }
      if (p->HitPoints() == 0) {
        // Every run ends in the character's death: that is a loss, not a victory.
        GameEnd(false);
        if (lh::SceneObject* o = player.Get())
          if (auto* sprite = o->GetComponent<lh::SpriteDisplay>()) sprite->color = lh::colors::kBlack;
      }
    }
  }
  if (testPickUps && IsGameInPlay()) {
    timeSinceLastPickUp += dt;
    if (timeSinceLastPickUp > testPickUpInterval) {
      DropPickup(glm::vec3(0.0f));
      timeSinceLastPickUp = 0.0f;
    }
  }
  if (lh::TextLabel* label = debugText.Get()) {
    if (label->Object().ActiveSelf() != debugMessagesOn) label->Object().SetActive(debugMessagesOn);
    if (debugMessagesOn) label->text = lh::EnumName(gameStage);
  }
}

// --- Runs -----------------------------------------------------------------------------------------

void GameManager::MainMenuGameStart() {
  if (GameManager* gm = Instance()) gm->gameStage = GameStages::STAGE_1;
}

void GameManager::GameStart() {
  GameManager* gm = Instance();
  if (!gm) return;
  if (gm->player) gm->player->SetActive(true);
  gm->currentStageTime = 0.0f;
  gm->GetWorld().SetTimeScale(1.0f);  // a run starts at the normal pace, whatever slowed the last one's end
  AudioManager::GameStart();
}

void GameManager::GameEnd(bool victory) {
  gameStage = GameStages::STAGE_END;
  AudioManager::GameEnd(victory);
  if (UIManager* ui = UIManager::Instance()) ui->ShowGameOVer(victory);
}

void GameManager::GameRestart() {
  ResetRun();
  if (::MainPlayer* p = mainPlayer.Get()) p->RestartGame();
  GetWorld().SetTimeScale(1.0f);
  AudioManager::GameStart();
  gameStage = GameStages::STAGE_1;
}

void GameManager::ReturnToMainMenu() {
  ResetRun();
  ClearRunLeftovers();
  // An invincibility period of the abandoned run must not carry into the next one.
  InteractiveBody::SetInvincibleOff();
  UIManager::timer = 0.0f;
  ::MainPlayer* p = mainPlayer.Get();
  // A hidden player is as the menu keeps it already (and could start no respawn).
  if (p && p->Object().ActiveInHierarchy()) {
    p->ToggleInvincibility(false);
    p->RestartGame();
    // RestartGame's respawn would finish a frame later, but hiding the player stops it: finish
    // it here, so the next run finds the player drawn, movable and at its start.
    if (p->movement) p->movement->SetEnabled(true);
    for (auto& part : p->renderers)
      if (part) part->SetEnabled(true);
    for (auto& part : p->extraParts)
      if (part) part->SetActive(true);
    for (auto& fx : p->playerFX)
      if (fx) fx->Play(true);
    p->GetTransform().SetPosition(p->respawnPos);
    p->currentShotType = ShotType::REGULAR;
  }
  // Hiding also ends the player's death or respawn of the abandoned run.
  if (lh::SceneObject* o = player.Get()) o->SetActive(false);
  gameStage = GameStages::STAGE_INIT;
  AudioManager::BackToMenuMusic();
}

void GameManager::ResetRun() {
  gameScore = 0;
  gameTime = 0.0f;
  currentStageTime = 0.0f;
  bossSpawned = false;
  bossGameObject.Reset();
  if (lh::SceneObject* o = enemySpawner.Get())
    if (auto* spawner = o->GetComponent<EnemySpawner>()) spawner->RestartSpawner();
  GameRecord::Save(mainPlayer.Get());
}

void GameManager::ClearRunLeftovers() {
  lh::World& world = GetWorld();
  std::vector<lh::SceneObject*> enemies;
  world.FindAllWithTag("Enemy", enemies);
  for (lh::SceneObject* e : enemies) world.Destroy(*e);
  ::MainPlayer* p = mainPlayer.Get();
  world.ForEach<InteractiveBody>([&](InteractiveBody& body) {
    if (&body != p) world.Destroy(body.Object());
  });
  // They would stand frozen on the menu until their time ran out.
  world.ForEach<PickUp>([&](PickUp& pickUp) { world.Destroy(pickUp.Object()); });
  world.ForEach<LifeTime>([&](LifeTime& timed) { world.Destroy(timed.Object()); });
}

void GameManager::GameQuit() {
  // The program ends at the end of this frame, after the save below has been attempted.
  if (lh::World* world = lh::World::Current()) world->RequestQuit();
  GameRecord::Save(mainPlayer.Get());
}

void GameManager::SavePlayer() { GameRecord::Save(mainPlayer.Get()); }

bool GameManager::IsGameInPlay() {
  GameManager* gm = Instance();
  return gm && IsInPlay(gm->gameStage);
}

bool GameManager::StageIsOneOf(const std::vector<GameStages>& stages) {
  GameManager* gm = Instance();
  return gm && std::find(stages.begin(), stages.end(), gm->gameStage) != stages.end();
}

bool GameManager::GameOver() {
  GameManager* gm = Instance();
  return gm && gm->gameStage == GameStages::STAGE_END;
}

bool GameManager::MainPlayerIsDead() {
  ::MainPlayer* p = mainPlayer.Get();
  return p && p->IsDead();
}

void GameManager::AddScore(int32_t amount) {
  if (GameManager* gm = Instance()) gm->gameScore = lh::SaturatingAdd(gm->gameScore, amount);
}

int32_t GameManager::GetScoreFPS() {
  GameManager* gm = Instance();
  return gm ? gm->gameScore : 0;
}

void GameManager::DropPickup(glm::vec3 dropPos) {
  GameManager* gm = Instance();
  if (!gm || gm->pickUps.empty()) return;
  int index = gm->GetWorld().GetRandom().Range(0, static_cast<int>(gm->pickUps.size()));
  gm->GetWorld().Clone(gm->pickUps[index], dropPos);
}

void GameManager::RegisterSpawner(EnemySpawner* spawner) {
  if (GameManager* gm = Instance()) gm->spawners.emplace_back(spawner);
}

void GameManager::RegisterBossSpawn(lh::SceneObject* boss) {
  if (GameManager* gm = Instance()) {
    gm->bossSpawned = true;
    gm->bossGameObject = boss;
  }
}

void GameManager::DebugMessage(const std::string& msg) {
  // Only a registered manager speaks; no lookup (and no "not present" error) for a debug line.
  GameManager* gm = instance.Get();
  if (gm && gm->debugMessagesOn) lh::Log::Info(msg);
}
