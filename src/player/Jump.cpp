/*
 * Moves the character between lanes and runs the timers for its time in the air and the super
 * jump's cooldown. Each frame goes in order through the timers, the shrink at a score multiple,
 * input, the hold over an enemy and the descent, all judged by the shared currentPosition. The
 * statics hold what a run starts with: OnCreate and LoadPlayer fill them, RestartJump copies them
 * back, and a bought reduction lowers the static cooldown together with the current one.
 */
#include "player/Jump.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/AudioManager.h"
#include "gameflow/GameManager.h"
#include "gameflow/GameRecord.h"
#include "platform/Rendering.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "player/MainPlayer.h"
#include "ui/UIManager.h"

namespace {
const lh::Color kSuperJumpYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
}

void Jump::ResetStatics() {
  s_superJunpCooldown = 0.0f;
  s_maxAirTime = 0.0f;
  s_startSuperJumpCooldown = false;
}

void Jump::Authored(lh::Fields& f) {
  LH_FIELDS(f, maxTimeInTheAir, superJumpCooldown, MIN_Y, MAX_Y, scoreReqForAirTimeDecrease, airTimeDecrease,
            minAirTime, jumpSound, jumpAudioSource, jumpSoundPitchVarianceLow, jumpSoundPitchVarianceHigh,
            superJumpSound, superJumpAudioSource, superJumpSoundPitchVarianceLow, superJumpSoundPitchVarianceHigh,
            allowDrop, dropSound, dropAudioSource, dropSoundPitchVarianceLow, dropSoundPitchVarianceHigh);
}

void Jump::OnCreate() {
  // Taken before any frame shrinks maxTimeInTheAir, so that RestartJump can bring the full air
  // time back.
  s_maxAirTime = maxTimeInTheAir;
  s_startSuperJumpCooldown = startSuperJumpCooldown;
}

void Jump::OnStart() { LoadPlayer(); }

void Jump::LoadPlayer() {
  float saved = GameRecord::Load(SaveField::superJumpCooldown, *this).superJumpCooldown;
  // Widened to double: a stored single-precision 1.3 (1.29999995) is accepted.
  double c = saved;
  // A saved 0, a negative value or one above the limit is passed over, and the authored cooldown
  // becomes the owned one.
  if (c > 0.0 && c < 1.3) {
    s_superJunpCooldown = saved;
    superJumpCooldown = saved;
  } else {
    s_superJunpCooldown = superJumpCooldown;
  }
  loaded_ = true;
}

void Jump::OnFrame() {
  GameManager* gm = GameManager::Instance();
  // While the score is 0 neither the timers nor the input advance. This also keeps 0 from counting
  // as a multiple below, since 0 % n is 0.
  if (!gm || static_cast<int32_t>(gm->GameStage()) < 0 || UIManager::GetScore() == 0) return;
  lh::World& world = GetWorld();
  float dt = world.GetTime().Delta();
  airTimer += dt;
  if (startSuperJumpCooldown) superJumpTimer += dt;
  if (superJumpTimer > superJumpCooldown) {
    startSuperJumpCooldown = false;
    superJumpTimer = 0.0f;
  }
  lh::Transform& t = GetTransform();
  currentPosition = t.Position();

  // The added point moves the score off the multiple, so one multiple shrinks the air time once.
  int32_t score = UIManager::GetScore();
  // The zero test guards the modulo. With a requirement of 50, a score of 100 shrinks both times
  // and becomes 101. Only this run's values shrink; the statics keep theirs for the next run.
  if (scoreReqForAirTimeDecrease != 0 && score % scoreReqForAirTimeDecrease == 0 && maxTimeInTheAir > minAirTime) {
    superJumpCooldown -= airTimeDecrease;
    maxTimeInTheAir -= airTimeDecrease;
    GameManager::AddScore(1);
  }

  MainPlayer* player = GameManager::MainPlayer();
  if (player && player->hitPoints >= 1) {
    lh::Input& input = world.GetInput();
    bool below = currentPosition.y < MAX_Y;
    // At most one action a frame: a step jump wins over a super jump, and both over a drop. A
    // super jump that its ceiling refuses still uses up the turn.
    if ((input.MouseButtonUp(0) && below) || (input.ButtonDown("Jump") && below))
      JumpSprite(0);
    else if (input.MouseButtonUp(1) && below && !startSuperJumpCooldown)
      JumpSprite(1);
    else if (allowDrop && input.ButtonDown("Drop") && currentPosition.y > MIN_Y)
      Drop();
  }
  // Jumps and drops move the transform but leave currentPosition behind; without this the hold and
  // the descent would be judged from the old height.
  currentPosition = t.Position();

  // Held up while an enemy passes underneath; the character drops 0.1 s after it has gone.
  closestE = FindClosestEnemy();
  if (lh::SceneObject* enemy = closestE.Get()) {
    glm::vec3 e = enemy->GetTransform().Position();
    // The height the character would drop to. At 2.2 that is 1.1, so an enemy at 1.12 holds it up
    // (1.09 after the tolerance) and one at 1.2 does not; enemies further down count as well.
    float stepBelow = currentPosition.y - jumpHeight;
    if (e.x < -6.0f && static_cast<double>(e.x) > -7.6 &&
        static_cast<double>(e.y) + (-0.03) <= static_cast<double>(stepBelow))
      airTimer = maxTimeInTheAir - 0.1f;
  }

  // In the lowest lane the timer just runs on, which is harmless because every jump sets it back
  // to 0.
  if (airTimer >= maxTimeInTheAir && currentPosition.y > MIN_Y) {
    Descent();
    // A dead player keeps its colour; otherwise white ends the super jump's yellow.
    MainPlayer* own = GetComponent<MainPlayer>();
    if (!own || !own->IsDead()) Tint(lh::colors::kWhite);
    airTimer = 0.0f;
  }
}

// Starts from currentPosition, not the transform, so that value must be current. 0 is a step jump,
// 1 a super jump, and other values do nothing.
void Jump::JumpSprite(int inputUsed) {
  lh::Transform& t = GetTransform();
  glm::vec3 p = currentPosition;
  if (inputUsed == 0) {
    t.SetPosition({p.x, p.y + jumpHeight, p.z});
    if (UIManager::soundOnOff)
      AudioManager::PlayRandomSoundOnSource(jumpAudioSource.Get(), jumpSound, jumpSoundPitchVarianceLow,
                                            jumpSoundPitchVarianceHigh);
    airTimer = 0.0f;
  } else if (inputUsed == 1) {
    // Leaves before the sound, the tint and the cooldown, so a refused jump costs nothing. From 0
    // the rise would reach 2.2 and is refused; from -1.1 it reaches 1.1 and goes ahead.
    if (p.y + superJumpHeight >= 2.0f) return;  // the super jump's own ceiling
    if (UIManager::soundOnOff)
      AudioManager::PlayRandomSoundOnSource(superJumpAudioSource.Get(), superJumpSound, superJumpSoundPitchVarianceLow,
                                            superJumpSoundPitchVarianceHigh);
    Tint(kSuperJumpYellow);
    t.SetPosition({p.x, p.y + superJumpHeight, p.z});
    startSuperJumpCooldown = true;
    airTimer = 0.0f;
  }
}

void Jump::Descent() {
  glm::vec3 p = currentPosition;
  GetTransform().SetPosition({p.x, p.y - jumpHeight, p.z});
}

// One step down at once, never below the lowest lane. It counts as a descent: the air timer
// starts again, and the hold over an enemy is judged from the new height.
void Jump::Drop() {
  glm::vec3 p = currentPosition;
  GetTransform().SetPosition({p.x, std::max(p.y - jumpHeight, MIN_Y), p.z});
  if (UIManager::soundOnOff)
    AudioManager::PlayRandomSoundOnSource(dropAudioSource.Get(), dropSound, dropSoundPitchVarianceLow,
                                          dropSoundPitchVarianceHigh);
  MainPlayer* own = GetComponent<MainPlayer>();
  if (!own || !own->IsDead()) Tint(lh::colors::kWhite);
  airTimer = 0.0f;
}

// With MIN_Y 0, MAX_Y 2.2 and steps of 1.1 the top lane is 2: a height of 1.5 is 1.36 steps, so
// lane 1, and a height of 9 is clamped to 2. The first test avoids dividing by zero.
int Jump::LaneAt(float y) const {
  if (jumpHeight <= 0.0f) return 0;
  int top = std::max(0, static_cast<int>(std::lround((MAX_Y - MIN_Y) / jumpHeight)));
  return std::clamp(static_cast<int>(std::lround((y - MIN_Y) / jumpHeight)), 0, top);
}

lh::SceneObject* Jump::FindClosestEnemy() {
  std::vector<lh::SceneObject*>& enemies = enemies_;  // kept between frames: no allocation per frame
  GetWorld().FindAllWithTag("Enemy", enemies);
  glm::vec3 here = GetTransform().Position();
  lh::SceneObject* best = nullptr;
  float bestDistance = 0.0f;
  for (lh::SceneObject* e : enemies) {
    glm::vec3 d = e->GetTransform().Position() - here;
    // The squared distance orders the enemies just as the real one would, without a square root.
    float distance = glm::dot(d, d);
    if (!best || distance < bestDistance) {  // ties keep the first listed
      best = e;
      bestDistance = distance;
    }
  }
  return best;
}

void Jump::Tint(const lh::Color& color) {
  if (auto* sprite = GetComponent<lh::SpriteDisplay>()) sprite->color = color;
}

void Jump::RestartJump() {
  // Undoes the run's shrinks but keeps bought reductions, which are already in the static.
  superJumpCooldown = s_superJunpCooldown;
  maxTimeInTheAir = s_maxAirTime;
  startSuperJumpCooldown = s_startSuperJumpCooldown;
  airTimer = 0.0f;
}

// Applies the same height and cooldown conditions as the mouse release in OnFrame, using the
// position that the last frame stored.
void Jump::SuperJump() {
  MainPlayer* own = GetComponent<MainPlayer>();
  if (own && own->hitPoints > 0 && currentPosition.y < MAX_Y && !startSuperJumpCooldown) JumpSprite(1);
}

void Jump::DecreaseJumpCooldown() {
  // Both values go down, so a purchase counts in the current run and still holds after
  // RestartJump; OwnedCooldown reports the static one once the save is read.
  superJumpCooldown -= airTimeDecrease;
  s_superJunpCooldown -= airTimeDecrease;
}
