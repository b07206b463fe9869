#include "feedback/DeathMoment.h"

#include "gameflow/GameManager.h"
#include "platform/World.h"
#include "player/MainPlayer.h"

void DeathMoment::Authored(lh::Fields& f) {
  f("timeScale", timeScale);
  f("realSeconds", realSeconds);
}

void DeathMoment::OnStart() {
  MainPlayer* player = GameManager::MainPlayer();
  wasDead_ = player && player->IsDead();
}

void DeathMoment::OnFrame() {
  lh::World& world = GetWorld();
  if (left_ > 0.0f) {
    left_ -= world.GetTime().RealDelta();
    if (left_ <= 0.0f) world.SetTimeScale(1.0f);
  }
  MainPlayer* player = GameManager::MainPlayer();
  bool dead = player && player->IsDead();
  if (dead && !wasDead_ && realSeconds > 0.0f) {
    left_ = realSeconds;
    world.SetTimeScale(timeScale);
  }
  wasDead_ = dead;
}

void DeathMoment::OnDisable() {
  if (left_ > 0.0f) GetWorld().SetTimeScale(1.0f);
  left_ = 0.0f;
}
