#include "feedback/DeathMoment.h"

#include "gameflow/GameManager.h"
#include "platform/World.h"
#include "player/MainPlayer.h"

void DeathMoment::Authored(lh::Fields& f) { LH_FIELDS(f, timeScale, realSeconds, holdBack); }

void DeathMoment::OnStart() {
  MainPlayer* player = GameManager::MainPlayer();
  wasDead_ = player && player->IsDead();
}

void DeathMoment::OnFrame() {
  lh::World& world = GetWorld();
  MainPlayer* player = GameManager::MainPlayer();
  bool dead = player && player->IsDead();
  if (left_ > 0.0f) {
    left_ -= world.GetTime().RealDelta();
    if (left_ <= 0.0f || !dead) End();  // over, or a new run came first
  }
  if (dead && !wasDead_ && realSeconds > 0.0f) {
    left_ = realSeconds;
    world.SetTimeScale(timeScale);
  }
  wasDead_ = dead;
  // The screen's fade adds to the alpha every frame: from 0 again each frame, it starts afresh
  // once the moment is over.
  if (left_ > 0.0f && holdBack) holdBack->SetAlpha(0.0f);
}

void DeathMoment::End() {
  left_ = 0.0f;
  GetWorld().SetTimeScale(1.0f);
}

void DeathMoment::OnDisable() {
  if (left_ > 0.0f) End();
}
