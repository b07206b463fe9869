/*
 * Holds hazards back until they can cross the hero's column without shutting every way through it.
 * A guard measures its hazards frame by frame, turns their motion into spans of time in which a
 * lane is shut, and once a span falls within commitAhead asks the keeper for a pass. The keeper
 * adds the spans of the spawner's live enemies and of guards already passed, allows for pairs that
 * may still come, and tests the hero from each lane. A refusal switches the guard's movement parts
 * off and the question is put again next frame. Paced guards also spend a token.
 */
#include "spawning/LaneKeeper.h"

#include <algorithm>
#include <cmath>

#include "combat/Damage.h"
#include "gameflow/GameManager.h"
#include "movement/MoveInDirection.h"
#include "movement/Movement.h"
#include "platform/Physics2D.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "player/Jump.h"
#include "player/MainPlayer.h"
#include "spawning/EnemySpawner.h"
#include "ui/UIManager.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;  // the check's step: one frame
constexpr float kClearX = -10.0f;       // the pair spawner frees its slots once both are left of this
constexpr float kJump = 2.0f;           // a move this far in one frame is a jump back to a start, not motion

// An object's collider as a box in the world: centre and half size, scale included.
lanes::Mover Box(const lh::SceneObject& o) {
  lanes::Mover m;
  m.at = glm::vec2(o.GetTransform().Position());
  m.half = {0.4f, 0.4f};
  const auto* c = o.GetComponent<lh::Collider2D>();
  if (!c) return m;
  glm::vec3 s = o.GetTransform().LossyScale();
  m.at += c->offset * glm::vec2(s);
  if (c->shape == lh::ColliderShape::Circle) {
    float r = c->radius * std::max(std::abs(s.x), std::abs(s.y));
    m.half = {r, r};
  } else {
    m.half = {c->size.x * std::abs(s.x) / 2.0f, c->size.y * std::abs(s.y) / 2.0f};
  }
  return m;
}

// Zero damage never hurts. While there is no hero, other damage of whatever type counts; with one,
// only the types in acceptDamages do.
bool Hurts(const lh::SceneObject& o) {
  const Damage* d = o.GetComponent<Damage>();
  if (!d || d->DamageAmount() == 0) return false;
  const MainPlayer* hero = GameManager::MainPlayer();
  if (!hero) return true;
  const auto& accepted = hero->acceptDamages;
  return std::find(accepted.begin(), accepted.end(), d->Type()) != accepted.end();
}

float StraightSpeed(const lh::Template& t) {
  const lh::SceneObject* o = t.Get();
  const auto* m = o ? o->GetComponent<MoveInDirection>() : nullptr;
  return m ? m->Speed() : 0.0f;
}

}  // namespace

void LaneKeeper::Authored(lh::Fields& f) {
  LH_FIELDS(f, reachPad, timePad, horizon, startPerMinute, topPerMinute, risePerPoint, burst);
}

void LaneKeeper::OnStart() { tokens_ = burst; }

float LaneKeeper::PassesPerMinute() const {
  float rate = startPerMinute + risePerPoint * static_cast<float>(std::max(0, UIManager::GetScore()));
  // The ceiling is the larger of start and top, so a top below the start does not cut the starting
  // rate. Start 20, rise 0.5 and score 30 give 35, which a top of 30 cuts to 30.
  return std::clamp(rate, 0.0f, std::max(startPerMinute, topPerMinute));
}

void LaneKeeper::OnFrame() {
  bool running = GameManager::IsGameInPlay();
  if (running && !running_) tokens_ = burst;  // every run starts rested
  running_ = running;
  if (!running) return;
  tokens_ = std::min(burst, tokens_ + PassesPerMinute() / 60.0f * GetWorld().GetTime().Delta());
}

bool LaneKeeper::TakeTurn() {
  if (tokens_ < 1.0f) return false;
  tokens_ -= 1.0f;
  return true;
}

bool LaneKeeper::ColumnNow(lanes::Column& out) {
  MainPlayer* hero = GameManager::MainPlayer();
  const Jump* jump = hero ? hero->GetComponent<Jump>() : nullptr;
  if (!jump || jump->jumpHeight <= 0.0f) return false;
  lanes::Mover box = Box(hero->Object());
  out.x = hero->GetTransform().Position().x;
  out.heroHalf = std::max(box.half.x, box.half.y);
  out.lanes.clear();
  // MIN_Y -2, MAX_Y 2 and a jump of 2 give lanes -2, 0 and 2; the small slack keeps rounding from
  // losing the top one.
  for (float y = jump->MIN_Y; y <= jump->MAX_Y + 1e-3f && out.lanes.size() < 8; y += jump->jumpHeight) out.lanes.push_back(y);
  out.drop = jump->allowDrop;
  out.reachPad = reachPad;
  return true;
}

// Appends to out without clearing it, since RequestPass hands over a list that already holds the
// asking guard's spans; except keeps those from being counted twice.
void LaneKeeper::ShutSpans(const lanes::Column& c, float within, std::vector<lanes::Span>& out, const LaneGuard* except) {
  for (const lh::Ref<lh::SceneObject>* slot :
       {&EnemySpawner::enemy1, &EnemySpawner::enemy2, &EnemySpawner::enemy3, &EnemySpawner::enemy4}) {
    const lh::SceneObject* e = slot->Get();
    if (!e || !Hurts(*e)) continue;
    lanes::Mover m = Box(*e);
    if (const auto* mover = e->GetComponent<MoveInDirection>()) m.velocity = mover->Direction() * mover->Speed();
    lanes::AddSpans(c, m, within, out);
  }
  GetWorld().ForEach<LaneGuard>([&](LaneGuard& g) {
    if (&g == except || !g.HasPass() || !g.IsLive()) return;
    g.AddSpans(c, within, out);
  });
}

lanes::SpawnerView LaneKeeper::SpawnerNow(const lanes::Column& c) const {
  lanes::SpawnerView v;
  const EnemySpawner* s = const_cast<LaneKeeper*>(this)->GetWorld().FindFirst<EnemySpawner>();
  if (!s) {
    v.pairBroken = true;  // no spawner: nothing unknown ever comes
    return v;
  }
  const auto& e1 = EnemySpawner::enemy1;
  const auto& e2 = EnemySpawner::enemy2;
  const auto& e3 = EnemySpawner::enemy3;
  const auto& e4 = EnemySpawner::enemy4;
  v.pairOut = e1 && e2;
  // With one of the pair gone KillEnemies leaves the other alone, and SpawnFirst is not tried
  // while a slot is filled.
  v.pairBroken = static_cast<bool>(e1) != static_cast<bool>(e2);
  v.secondOut = e3 || e4;
  float clears = 0.0f;
  for (const lh::Ref<lh::SceneObject>* slot : {&e1, &e2, &e3, &e4}) {
    const lh::SceneObject* e = slot->Get();
    if (!e) continue;
    float x = e->GetTransform().Position().x;
    const auto* mover = e->GetComponent<MoveInDirection>();
    float vx = mover ? mover->Direction().x * mover->Speed() : 0.0f;
    if (x < kClearX) continue;
    // The latest enemy decides, as a pair is freed only whole: from x 5 at speed 5 it takes 3
    // seconds to reach -10. One not moving left counts as ten horizons away.
    clears = std::max(clears, vx < -1e-4f ? (x - kClearX) / -vx : horizon * 10.0f);
  }
  v.clearsIn = clears;
  v.timer = s->currentTime;
  v.frequency = s->spawnFrequency;
  v.secondTimer = s->currSecondSpawnDelayTime;
  v.spawnX = 1e9f;
  for (const auto& p : s->spawnPoints)
    if (p) v.spawnX = std::min(v.spawnX, p->Position().x);
  if (v.spawnX > 1e8f) v.spawnX = 10.0f;
  v.secondOffset = std::max(s->minDistance, s->distanceBetweenEnemies - s->distanceSubtract);
  float base = 0.0f, half = 0.0f;
  for (const lh::Template* t : {&s->defaultObstaclePrefab, &s->moneyObstaclePrefab, &s->healthObstaclePrefab,
                                &s->invincibilityObstaclePrefab, &s->bossObstaclePrefab}) {
    base = std::max(base, StraightSpeed(*t));
    if (const lh::SceneObject* o = t->Get()) {
      lanes::Mover b = Box(*o);
      half = std::max({half, b.half.x, b.half.y});
    }
  }
  // Taken one difficulty step ahead, because a step may come before the next pair does: base 6,
  // bonus 2 and a cap of 5 give 9.
  v.fastest = base + std::min(s->speedMultiplier + 1.0f, s->maxSpeedCap);
  v.reach = half + c.heroHalf + c.reachPad;
  return v;
}

// Without a hero column to keep open the pass is granted at once, with no token taken.
bool LaneKeeper::RequestPass(const LaneGuard& guard, bool paced) {
  lanes::Column c;
  if (!ColumnNow(c)) return true;
  if (paced && tokens_ < 1.0f) return false;
  lanes::Unspawned unknown = lanes::EarliestUnspawned(SpawnerNow(c), c.x);
  float within = std::min(horizon, unknown.anyTwo);
  // Its own lanes: all of them before anything we cannot know yet could come.
  std::vector<lanes::Span>& mine = spans_;
  mine.clear();
  // Asked over the whole horizon rather than within, so a touch that comes too late shows up and
  // is refused: with within 3 and timePad 0.25, a last touch at 2.9 fails.
  guard.AddSpans(c, horizon, mine);
  bool ok = mine.empty() || lanes::LastTouch(mine) + timePad < within;
  if (ok) {
    ShutSpans(c, within, mine, &guard);
    // A pair left at the origin would shut what a hazard there shuts.
    if (unknown.atOrigin < within) {
      size_t before = mine.size();
      lanes::Mover origin;
      origin.half = {0.4f, 0.4f};
      lanes::Column still = c;
      still.x = 0.0f;  // where it stands: its lanes at its own x
      lanes::AddSpans(still, origin, within, mine);
      // Only the lanes found are kept; their times are replaced, because the pair would stand
      // there from the moment it appears.
      for (size_t i = before; i < mine.size(); ++i) mine[i].from = unknown.atOrigin, mine[i].to = within;
    }
    // Wherever the hero is now (in any lane open now), it must have a way through.
    for (int lane = 0; ok && lane < static_cast<int>(c.lanes.size()); ++lane)
      ok = lanes::Passable(c, mine, lane, within, kStep, timePad);
  }
  // Paid only on a grant, so a guard that asks every frame while waiting loses nothing.
  if (ok && paced) tokens_ -= 1.0f;
  ok ? ++granted_ : ++refused_;
  return ok;
}

// --- LaneGuard ---

void LaneGuard::Authored(lh::Fields& f) { LH_FIELDS(f, commitAhead, paced, trail, lifeTime, leaveX, removeAtRunEnd); }

void LaneGuard::AddSpans(const lanes::Column& c, float horizon, std::vector<lanes::Span>& out) const {
  for (const lanes::Mover& m : movers_) lanes::AddSpans(c, m, horizon, out);
  if (!trail || movers_.empty()) return;
  // The tail crosses where the head does: the head's lanes, from when the quickest could be
  // there to when the head's own pace brings the last one through.
  std::vector<int> headLanes;
  std::vector<lanes::Span> head;
  // Looks four horizons ahead so the tail's lanes are known even while the head's own crossing is
  // still beyond the horizon.
  lanes::AddSpans(c, movers_.front(), horizon * 4.0f, head);
  for (const lanes::Span& h : head) headLanes.push_back(h.lane);
  float slow = -movers_.front().velocity.x, fast = slow;
  for (const lanes::Mover& m : movers_) fast = std::max(fast, -m.velocity.x);
  if (slow < 1e-3f || headLanes.empty()) return;
  for (const lanes::Mover& m : movers_) {
    float reach = m.half.x + c.heroHalf + c.reachPad, d = m.at.x - c.x;
    // With d 6, reach 1, fast 5 and slow 2 the lane is shut from 1 to 3.5 seconds.
    float from = std::max(0.0f, (d - reach) / fast), to = std::min(horizon, (d + reach) / slow);
    if (to <= 0.0f || from >= horizon) continue;
    for (int lane : headLanes) out.push_back({lane, from, to});
  }
}

// For code that moves objects itself, as CubeShower does: switching off movement parts does not
// stop it, so it has to ask.
bool LaneGuard::Holds(const lh::SceneObject& object) {
  const LaneGuard* g = object.GetComponent<LaneGuard>();
  return g && g->Waiting();
}

void LaneGuard::OnStart() { Gather(); }

void LaneGuard::Gather() {
  hazards_.clear();
  bodies_.clear();
  movement_.clear();
  // Breadth first, children in their order: a formation's head comes before its tail.
  std::vector<lh::Transform*> pending{&GetTransform()};
  for (size_t next = 0; next < pending.size(); ++next) {
    lh::Transform* t = pending[next];
    lh::SceneObject& o = t->Object();
    if (Hurts(o)) hazards_.emplace_back(o);
    if (o.GetComponent<lh::Collider2D>()) bodies_.emplace_back(o);
    for (const auto& c : o.Components())
      if (dynamic_cast<Movement*>(c.get())) movement_.push_back(c.get());
    for (lh::Transform* child : t->Children()) pending.push_back(child);
  }
  // Both lists run parallel to hazards_ by index, and AddSpans takes the first entry as the head.
  movers_.assign(hazards_.size(), {});
  last_.assign(hazards_.size(), glm::vec2(0.0f));
  seen_ = false;
}

void LaneGuard::Wait(bool wait) {
  // Acts only on a change, so parts switched off elsewhere are not switched on again each frame.
  if (wait == waiting_) return;
  waiting_ = wait;
  for (lh::Component* m : movement_) m->SetEnabled(!wait);
}

void LaneGuard::OnFrame() {
  lh::World& world = GetWorld();
  if (removeAtRunEnd && GameManager::GameOver()) {
    world.DestroyNow(Object());
    return;
  }
  if (!GameManager::IsGameInPlay()) return;
  float dt = world.GetTime().Delta();
  if (dt <= 0.0f) return;

  // Where each hazard is and where it is heading; a jump back to the start begins a new pass.
  bool jumped = false, allGone = !bodies_.empty();
  // Destroyed bodies count as gone, and an object that had none never leaves this way.
  for (const auto& b : bodies_)
    if (b && b->GetTransform().Position().x >= leaveX) allGone = false;
  for (size_t i = 0; i < hazards_.size(); ++i) {
    const lh::SceneObject* h = hazards_[i].Get();
    if (!h) continue;
    lanes::Mover box = Box(*h);
    glm::vec2 step = box.at - last_[i];
    if (seen_ && glm::length(step) > kJump) jumped = true;
    // A jump of 12 units in a 1/60 second frame would read as a speed of 720, so the old velocity
    // is kept for that frame.
    if (seen_ && !waiting_ && !jumped) box.velocity = step / dt;
    else box.velocity = movers_[i].velocity;  // waiting: the way it will go on
    movers_[i] = box;
    last_[i] = box.at;
  }
  bool fresh = !seen_ || jumped;
  seen_ = true;
  if (jumped) passed_ = false;
  // Held time does not count towards lifeTime.
  if (!waiting_) moved_ += dt;
  if ((lifeTime > 0.0f && moved_ >= lifeTime) || allGone) {
    world.Destroy(Object());
    return;
  }
  if (passed_ || fresh) return;  // a heading needs two looks

  LaneKeeper* keeper = world.FindFirst<LaneKeeper>();
  lanes::Column c;
  if (!keeper || !keeper->ColumnNow(c)) {
    Wait(false);
    return;
  }
  std::vector<lanes::Span> spans;
  // With commitAhead 2, a hazard 3 seconds away gives no span and moves on unasked.
  AddSpans(c, commitAhead, spans);
  if (spans.empty()) {
    Wait(false);  // not yet within reach of the column
    return;
  }
  bool pass = keeper->RequestPass(*this, paced);
  passed_ = pass;
  // After a refusal the kept velocity lets the same question be put next frame, when the other
  // spans may have moved on.
  Wait(!pass);
}
