#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>

#include "combat/Damage.h"
#include "combat/PickUp.h"
#include "movement/MoveInDirection.h"
#include "movement/Movement.h"
#include "platform/KeyBindings.h"
#include "platform/Physics2D.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "platform/World.h"
#include "player/Jump.h"
#include "player/MainPlayer.h"

namespace lh::app {
namespace {

constexpr float kDt = 1.0f / 60.0f;    // the step of the forecast
constexpr float kSuperCeiling = 2.0f;  // the jump controller refuses a super jump ending this high
constexpr int kClickSteps = 30;        // a screen is looked at this many steps before a click
constexpr float kWorthMargin = 0.25f;  // a move for a prize must be worth at least this much more
constexpr float kSecondStep = 0.2f;    // seconds between the times a second move is tried at
// The jump controller holds the hero up while the closest enemy is between these x and below it.
constexpr float kHoldFrom = -7.6f, kHoldTo = -6.0f;

// The world's box around an object's collider (its centre and half size), scale included.
void Extent(SceneObject& o, glm::vec2& centre, glm::vec2& half) {
  centre = glm::vec2(o.GetTransform().Position());
  half = {0.4f, 0.4f};
  auto* c = o.GetComponent<Collider2D>();
  if (!c) return;
  glm::vec3 s = o.GetTransform().LossyScale();
  centre += c->offset * glm::vec2(s);
  if (c->shape == ColliderShape::Circle) {
    float r = c->radius * std::max(std::abs(s.x), std::abs(s.y));
    half = {r, r};
  } else {
    half = {c->size.x * std::abs(s.x) / 2.0f, c->size.y * std::abs(s.y) / 2.0f};
  }
}

// The times, within the look ahead and a step either side, at which x + vx t lies between lo and hi.
bool Within(float x, float vx, float lo, float hi, float& from, float& to) {
  if (std::abs(vx) < 1e-6f) {
    from = 0.0f, to = Autoplay::kHorizon;
    return x > lo && x < hi;
  }
  float a = (lo - x) / vx, b = (hi - x) / vx;
  from = std::min(a, b) - kDt, to = std::max(a, b) + kDt;
  return to >= 0.0f && from <= Autoplay::kHorizon;
}

Button* LiveButton(World& world, std::string_view path) {
  std::string_view first = path.substr(0, path.find('/'));
  for (SceneObject* root : world.Roots()) {
    if (root->Name() != first) continue;
    Transform* t = root->GetTransform().Find(path.substr(first.size() + 1));
    Button* button = t ? t->Object().GetComponent<Button>() : nullptr;
    if (button && button->IsLive() && button->interactable && !BlockedByFade(t->Object())) return button;
  }
  return nullptr;
}

// What touching a harmless enemy or a pickup is worth: the shield and money most, health when
// hurt, a spare life (nothing in a level that hides lives) and shot types a little.
float EnemyWorth(std::string_view name, bool hurt) {
  if (name.find("Money") != std::string_view::npos) return 3.0f;
  if (name.find("Invincibility") != std::string_view::npos) return 2.0f;
  if (name.find("Health") != std::string_view::npos) return hurt ? 2.5f : 0.1f;
  return 0.0f;
}

float PickUpWorth(PickUpType type) { return type == PickUpType::INVINCIBILITY ? 2.0f : 0.3f; }

}  // namespace

void Autoplay::Play(World& world) {
  if (settings_.kind == BotKind::Random) {
    PlayRandom(world);
    return;
  }
  now_ += world.GetTime().Delta();
  if (world.Paused() || Menus(world)) {
    pending_.reset();
    return;
  }
  SceneObject* heroObject = world.FindWithTag("Player");
  Jump* jump = heroObject ? heroObject->GetComponent<Jump>() : nullptr;
  MainPlayer* player = heroObject ? heroObject->GetComponent<MainPlayer>() : nullptr;
  if (!jump || !player || player->HitPoints() <= 0 || player->IsDead()) {
    pending_.reset();
    last_.clear();
    return;
  }
  Look(world, *jump);
  if (pending_) {
    if (now_ + 1e-6f >= pending_->when) {
      Act(world, pending_->move);
      pending_.reset();
      nextLook_ = now_ + kRecheck;
    }
    return;
  }
  if (now_ < nextLook_) return;
  float delay = settings_.reaction * (0.8f + 0.4f * random_.Value());  // a person is not a clock
  Move move = Choose(hero_, things_, delay);
  if (planListener_) planListener_(hero_, things_, delay, move);
  if (move != Move::Stay) pending_ = Pending{now_ + delay, move};
}

void Autoplay::PlayRandom(World& world) {
  Input& input = world.GetInput();
  float chance = world.GetTime().Delta() * 1.5f;  // about one and a half taps a second
  if (random_.Value() < chance) input.ReleaseMouseButton(0), Tell("release 0");
  if (random_.Value() < chance * 0.1f) input.ReleaseMouseButton(1), Tell("release 1");
}

bool Autoplay::Menus(World& world) {
  static constexpr std::string_view kPlay = "Canvas/MainMenu/Play", kAgain = "Canvas/EndMenu/Panel/PlayAgain";
  Button* play = LiveButton(world, kPlay);
  Button* again = play ? nullptr : LiveButton(world, kAgain);
  if (!play && !again) {
    onScreen_ = 0;
    return false;
  }
  if (tally_.runs < settings_.runs && ++onScreen_ >= kClickSteps) {
    onScreen_ = 0;
    ++tally_.runs;
    Tell(play ? "click Canvas/MainMenu/Play" : "click Canvas/EndMenu/Panel/PlayAgain");
    Button* button = play ? play : again;
    world.GetInput().NoteClick(button->Object());  // so a recording of the run holds the click
    button->Click();
  }
  return true;
}

void Autoplay::Look(World& world, const Jump& jump) {
  SceneObject& heroObject = jump.Object();
  Extent(heroObject, hero_.at, hero_.half);
  hero_.at = glm::vec2(heroObject.GetTransform().Position());  // the lanes are the object's heights
  hero_.air = jump.airTimer;
  hero_.maxAir = jump.maxTimeInTheAir;
  hero_.step = jump.jumpHeight;
  hero_.superStep = jump.superJumpHeight;
  hero_.minY = jump.MIN_Y;
  hero_.maxY = jump.MAX_Y;
  hero_.superReady = !jump.startSuperJumpCooldown;
  hero_.dropAllowed = jump.allowDrop;
  const MainPlayer* player = heroObject.GetComponent<MainPlayer>();
  bool hurt = player && player->HitPoints() < player->GetMaxHitPoints();

  float dt = world.GetTime().Delta();
  std::map<uint64_t, glm::vec2> seen;
  things_.clear();
  // What it moved last step, which also sees a mover on a path or a circle, or a shower's fall;
  // new in sight, what its straight mover says.
  auto velocityOf = [&](SceneObject& o, glm::vec2 at) {
    glm::vec2 v{0.0f};
    uint64_t id = uint64_t{o.Id().index} << 32 | o.Id().generation;  // never a new object's at an old address
    if (auto last = last_.find(id); last != last_.end() && dt > 0.0f)
      v = (at - last->second) / dt;
    else if (auto* mover = o.GetComponent<MoveInDirection>())
      v = mover->Direction() * mover->Speed();
    seen[id] = at;
    return v;
  };
  auto hurts = [&](const Damage* damage) {
    if (!damage || damage->DamageAmount() == 0 || !player) return false;
    const auto& accepted = player->acceptDamages;
    return std::find(accepted.begin(), accepted.end(), damage->Type()) != accepted.end();
  };
  world.FindAllWithTag("Enemy", found_);
  for (SceneObject* e : found_) {
    Thing thing;
    thing.holds = true;
    Extent(*e, thing.at, thing.half);
    thing.velocity = velocityOf(*e, thing.at);
    thing.centre = glm::vec2(e->GetTransform().Position());
    thing.damages = hurts(e->GetComponent<Damage>());
    if (!thing.damages) thing.worth = EnemyWorth(e->Name(), hurt);
    things_.push_back(thing);
  }
  // Whatever else hurts the hero (a level's meteors, untagged): dodged, though the jump
  // controller does not hold the hero over it.
  world.ForEach<Damage>([&](Damage& damage) {
    SceneObject& o = damage.Object();
    if (&o == &heroObject || o.Tag() == "Enemy" || !hurts(&damage)) return;
    Thing thing;
    Extent(o, thing.at, thing.half);
    thing.velocity = velocityOf(o, thing.at);
    thing.centre = glm::vec2(o.GetTransform().Position());
    thing.damages = true;
    things_.push_back(thing);
  });
  world.ForEach<PickUp>([&](PickUp& pickUp) {
    SceneObject& o = pickUp.Object();
    Thing thing;
    Extent(o, thing.at, thing.half);
    thing.velocity = velocityOf(o, thing.at);
    thing.centre = glm::vec2(o.GetTransform().Position());
    thing.worth = PickUpWorth(pickUp.pickUpType);
    things_.push_back(thing);
  });
  last_ = std::move(seen);
}

namespace {

// The look ahead of one look, worked out once for every plan tried. Only what passes the hero's
// column can touch it, and only an enemy in the hold band can hold it; each does so in a span of
// the look ahead's steps, found once, and where each is at those steps does not depend on the
// plan either. A plan played forward then only looks, at each step, at the things that overlap
// the hero's column, and stops after the last of them, when the rest is the hero's timed fall,
// which touches nothing and cannot reach the top lane. Whether the closest enemy holds the hero up
// depends only on the step and the hero's height: it is worked out once for each. A plan with a
// second move plays the same steps as its first move alone until the second is made: it goes on
// from where that one stood. All of it adds and compares the same numbers in the same order as
// playing every step of every plan would, so it finds the same forecasts.
class Lookahead {
 public:
  using Move = Autoplay::Move;
  using Forecast = Autoplay::Forecast;
  using Plan = Autoplay::Plan;

  void Reset(const Autoplay::Hero& hero, const std::vector<Autoplay::Thing>& things) {
    const std::vector<float>& times = Times();
    const uint32_t steps = static_cast<uint32_t>(times.size());
    hero_ = &hero;
    last_ = 0;
    // The steps from the first at or after `from` to the last at or before `to`.
    auto span = [&](float from, float to, uint32_t& begin, uint32_t& end) {
      begin = static_cast<uint32_t>(std::lower_bound(times.begin(), times.end(), from) - times.begin());
      end = static_cast<uint32_t>(std::upper_bound(times.begin(), times.end(), to) - times.begin());
      return begin < end;
    };
    near_.clear(), holds_.clear();
    banded_.assign((steps + 63) / 64, 0);
    busy_.assign((steps + 63) / 64, 0);
    for (size_t i = 0; i < things.size(); ++i) {
      const Autoplay::Thing& h = things[i];
      float reach = hero.half.x + h.half.x, from = 0.0f, to = 0.0f;
      uint32_t begin = 0, end = 0;
      // Ends that are not numbers are never reached: such a span is left out.
      if (Within(h.at.x, h.velocity.x, hero.at.x - reach, hero.at.x + reach, from, to) && from <= to &&
          span(from, to, begin, end))
        near_.push_back({static_cast<uint32_t>(i), begin, end});
      if (h.holds && Within(h.centre.x, h.velocity.x, kHoldFrom, kHoldTo, from, to) && from <= to &&
          span(from, to, begin, end))
        for (uint32_t k = begin; k < end; ++k) Mark(banded_, k), Mark(busy_, k);
      if (h.holds) holds_.push_back(static_cast<uint32_t>(i));
    }
    // Each step's things across the hero's column, in the things' order (the order touches are
    // counted in), with their heights there: counted by step, then laid out.
    firstAt_.assign(steps + 1, 0);
    found_.clear();
    for (uint32_t n = 0; n < near_.size(); ++n) {
      const Autoplay::Thing& h = things[near_[n].index];
      for (uint32_t k = near_[n].begin; k < near_[n].end; ++k) {
        glm::vec2 at = h.at + h.velocity * times[k];
        if (!(std::abs(hero.at.x - at.x) < hero.half.x + h.half.x)) continue;
        found_.push_back({k, {at.y, hero.half.y + h.half.y, h.worth, n, h.damages}});
        ++firstAt_[k + 1];
        Mark(busy_, k);
        last_ = std::max(last_, k + 1);
      }
    }
    for (uint32_t k = 0; k < steps; ++k) firstAt_[k + 1] += firstAt_[k];
    meets_.resize(found_.size());
    fill_.assign(firstAt_.begin(), firstAt_.end() - 1);
    for (const auto& [k, meet] : found_) meets_[fill_[k]++] = meet;
    // Where each enemy is at each step in the hold band, and what it meant for each height seen.
    bandAt_.resize(steps);
    heldAt_.resize(steps);
    places_.clear();
    for (uint32_t k = NextBusy(banded_, 0); k < steps; k = NextBusy(banded_, k + 1)) {
      bandAt_[k] = static_cast<uint32_t>(places_.size());
      heldAt_[k].count = 0;
      for (uint32_t i : holds_) places_.push_back(things[i].centre + things[i].velocity * times[k]);
    }
    resumable_ = near_.size() <= 64;
  }

  // The jump controller's rules played forward for `plan`, its first move made after `delay`.
  Forecast Run(const Plan& plan, float delay) { return Play(plan, delay, Start(), 0, false); }

  // Plays the first move alone, keeping where it stands at the start of each step a second move
  // may be tried at (Choose's times, a kSecondStep apart from delay + kSecondStep), for Then.
  Forecast Keep(Move first, float delay) {
    keptFirst_ = first;
    keptDelay_ = delay;
    keptStep_.clear(), kept_.clear();
    for (float at = delay + kSecondStep; at < Autoplay::kHorizon; at += kSecondStep) keptStep_.push_back(StepAt(at));
    return Play(Plan{first}, delay, Start(), 0, resumable_);
  }

  // The kept first move followed by `second` at `at`: from where the first alone stood in the step
  // the second is made, or from the start when that step was not kept. `alone` is the first
  // move's own forecast, which it is when the second move cannot be made then.
  Forecast Then(Move second, float at, const Forecast& alone) {
    Plan plan{keptFirst_, second, at};
    uint32_t step = StepAt(at);
    size_t i = 0;
    while (i < kept_.size() && keptStep_[i] != step) ++i;
    if (i == kept_.size() || step <= StepAt(keptDelay_)) return Play(plan, keptDelay_, Start(), 0, false);
    const State& s = kept_[i];
    const Autoplay::Hero& hero = *hero_;
    bool made = (second == Move::Hop && s.y < hero.maxY) ||
                (second == Move::Super && s.y < hero.maxY && s.superReady && s.y + hero.superStep < kSuperCeiling) ||
                (second == Move::Drop && hero.dropAllowed && s.y > hero.minY);
    if (!made) return alone;
    return Play(plan, keptDelay_, s, step, false);
  }

 private:
  struct Near {
    uint32_t index, begin, end;  // the thing, and its steps
  };
  struct Meet {  // a thing across the hero's column at a step
    float y, reach, worth;  // its height; how near in height touches
    uint32_t span;
    bool damages;
  };
  struct State {  // where a plan stands at the start of a step
    float y, air, gain;
    uint64_t taken;  // by span, the worth counted
    bool superReady, top;
  };
  struct Held {  // whether the closest enemy holds the hero up, for two heights at one step
    float y[2];
    uint8_t held[2];
    uint8_t count = 0;
  };

  // The look ahead's step times, summed as the jump controller's timer sums them.
  static const std::vector<float>& Times() {
    static const std::vector<float> times = [] {
      std::vector<float> t;
      for (float at = 0.0f; at < Autoplay::kHorizon; at += kDt) t.push_back(at);
      return t;
    }();
    return times;
  }
  // The step in which something due at `when` happens (the first at or after it); never for
  // what is not a number.
  static uint32_t StepAt(float when) {
    const std::vector<float>& times = Times();
    if (std::isnan(when)) return static_cast<uint32_t>(times.size());
    return static_cast<uint32_t>(std::lower_bound(times.begin(), times.end(), when) - times.begin());
  }
  static void Mark(std::vector<uint64_t>& bits, uint32_t k) { bits[k >> 6] |= uint64_t{1} << (k & 63); }
  // The first step from k whose bit is set, or the number of steps.
  static uint32_t NextBusy(const std::vector<uint64_t>& bits, uint32_t k) {
    const uint32_t steps = static_cast<uint32_t>(Times().size());
    size_t w = k >> 6;
    if (w >= bits.size()) return steps;
    uint64_t m = bits[w] & (~uint64_t{0} << (k & 63));
    while (!m) {
      if (++w == bits.size()) return steps;
      m = bits[w];
    }
    return std::min(steps, static_cast<uint32_t>(w * 64 + static_cast<size_t>(__builtin_ctzll(m))));
  }
  State Start() const { return {hero_->at.y, hero_->air, 0.0f, 0, hero_->superReady, false}; }

  // Whether the enemy closest to the hero at height y holds it up at step k.
  bool HeldUp(uint32_t k, float y) {
    Held& memo = heldAt_[k];
    for (uint8_t m = 0; m < memo.count; ++m)
      if (memo.y[m] == y) return memo.held[m] != 0;
    const Autoplay::Hero& hero = *hero_;
    const glm::vec2* place = &places_[bandAt_[k]];
    const glm::vec2* closest = nullptr;
    float closestDistance = 0.0f;
    for (size_t j = 0; j < holds_.size(); ++j) {
      glm::vec2 d = place[j] - glm::vec2(hero.at.x, y);
      float distance = glm::dot(d, d);
      if (!closest || distance < closestDistance) closest = &place[j], closestDistance = distance;
    }
    glm::vec2 e = *closest;
    bool held = e.x < kHoldTo && e.x > kHoldFrom && e.y - 0.03f <= y - hero.step;
    if (memo.count < 2) memo.y[memo.count] = y, memo.held[memo.count] = held, ++memo.count;
    return held;
  }

  Forecast Play(const Plan& plan, float delay, State s, uint32_t from, bool keep) {
    const Autoplay::Hero& hero = *hero_;
    const std::vector<float>& times = Times();
    const uint32_t steps = static_cast<uint32_t>(times.size());
    auto make = [&](Move move) {
      if (move == Move::Hop && s.y < hero.maxY) s.y += hero.step, s.air = 0.0f;
      if (move == Move::Super && s.y < hero.maxY && s.superReady && s.y + hero.superStep < kSuperCeiling)
        s.y += hero.superStep, s.air = 0.0f, s.superReady = false;
      if (move == Move::Drop && hero.dropAllowed && s.y > hero.minY)
        s.y = std::max(s.y - hero.step, hero.minY), s.air = 0.0f;
    };
    uint32_t firstStep = plan.first == Move::Stay ? steps : StepAt(delay);
    uint32_t secondStep = plan.second == Move::Stay ? steps : StepAt(plan.secondAt);
    if (!resumable_) taken_.assign(near_.size(), 0);
    uint32_t quietFrom = std::max({last_, firstStep == steps ? 0u : firstStep + 1,
                                   secondStep == steps ? 0u : secondStep + 1});
    Forecast f;
    for (uint32_t k = from; k < steps; ++k) {
      if (k != from) {
        // Up to the next step with something in it, only the timer runs (and maybe the fall,
        // which only lowers the hero: the top lane stays as it was).
        uint32_t next = std::min({NextBusy(busy_, k), firstStep, secondStep});
        if (keep && kept_.size() < keptStep_.size()) next = std::min(next, keptStep_[kept_.size()]);
        if (next >= quietFrom) break;
        for (; k < next; ++k) {
          s.air += kDt;
          if (s.air >= hero.maxAir && s.y > hero.minY + 1e-4f) s.y -= hero.step, s.air = 0.0f;
        }
      }
      if (keep && kept_.size() < keptStep_.size() && keptStep_[kept_.size()] == k) kept_.push_back(s);
      const float t = times[k];
      s.air += kDt;
      if (k == firstStep) make(plan.first);
      if (k == secondStep) make(plan.second);
      // Held up while the closest enemy passes underneath, as the jump controller does.
      if ((banded_[k >> 6] >> (k & 63) & 1u) && HeldUp(k, s.y)) s.air = hero.maxAir - 0.1f;
      if (s.air >= hero.maxAir && s.y > hero.minY + 1e-4f) s.y -= hero.step, s.air = 0.0f;
      if (s.y >= hero.maxY - 1e-3f) s.top = true;
      for (uint32_t a = firstAt_[k]; a < firstAt_[k + 1]; ++a) {
        const Meet& m = meets_[a];
        if (!(std::abs(s.y - m.y) < m.reach)) continue;
        if (m.damages) {
          f.safe = t, f.gain = s.gain, f.top = s.top;
          return f;
        }
        bool counted = resumable_ ? (s.taken >> m.span & 1u) != 0 : taken_[m.span] != 0;
        if (!counted) {
          if (resumable_)
            s.taken |= uint64_t{1} << m.span;
          else
            taken_[m.span] = 1;
          s.gain += m.worth;
        }
      }
      if (k + 1 >= quietFrom) break;
    }
    f.safe = Autoplay::kHorizon, f.gain = s.gain, f.top = s.top;
    return f;
  }

  const Autoplay::Hero* hero_ = nullptr;
  std::vector<Near> near_;
  std::vector<uint32_t> holds_;
  std::vector<uint64_t> banded_;         // a bit a step: an enemy in the hold band
  std::vector<uint64_t> busy_;           // a bit a step: in the band, or something meets the hero
  std::vector<uint32_t> firstAt_;        // by step, its meets: meets_[firstAt_[k] .. firstAt_[k + 1])
  std::vector<Meet> meets_;
  std::vector<std::pair<uint32_t, Meet>> found_;  // the meets by thing, with their steps
  std::vector<uint32_t> fill_;
  std::vector<uint32_t> bandAt_;         // by banded step, where its places start
  std::vector<glm::vec2> places_;        // each enemy's place (in holds_ order) at each banded step
  std::vector<Held> heldAt_;             // by step
  std::vector<uint8_t> taken_;           // by span, when more than State::taken holds
  uint32_t last_ = 0;                    // the step after the last meet
  bool resumable_ = true;
  std::vector<uint32_t> keptStep_;       // the steps a second move may be tried at, for Then
  std::vector<State> kept_;              // where the kept first move stood at the start of each
  Move keptFirst_ = Move::Stay;
  float keptDelay_ = 0.0f;
};

// Kept from look to look (and one a thread), so planning makes no allocations once warm.
Lookahead& Scratch() {
  static thread_local Lookahead lookahead;
  return lookahead;
}

}  // namespace

Autoplay::Forecast Autoplay::Foresee(const Hero& hero, const std::vector<Thing>& things, const Plan& plan,
                                     float delay) {
  Lookahead& lookahead = Scratch();
  lookahead.Reset(hero, things);
  return lookahead.Run(plan, delay);
}

Autoplay::Move Autoplay::Choose(const Hero& hero, const std::vector<Thing>& things, float delay) {
  Lookahead& lookahead = Scratch();
  lookahead.Reset(hero, things);
  float y = hero.at.y;
  Move moves[4];
  Forecast single[4];  // each first move's forecast on its own, by its place in moves
  size_t count = 0;
  moves[count++] = Move::Stay;
  if (y < hero.maxY) moves[count++] = Move::Hop;
  if (hero.dropAllowed && y > hero.minY + 1e-4f) moves[count++] = Move::Drop;
  if (hero.superReady && y < hero.maxY && y + hero.superStep < kSuperCeiling) moves[count++] = Move::Super;
  Move best = Move::Stay;
  Forecast bestForecast = single[0] = lookahead.Run(Plan{Move::Stay}, delay);
  bool prizes = std::any_of(things.begin(), things.end(), [](const Thing& h) { return h.worth > 0.0f; });
  if (bestForecast.safe >= kHorizon && !prizes) return best;  // nothing to avoid, nothing to take
  for (size_t i = 1; i < count; ++i) {
    Forecast f = single[i] = lookahead.Run(Plan{moves[i]}, delay);
    bool safer = f.safe > bestForecast.safe + 1e-4f;
    // No prize lures it into the top lane: there a pair in the two upper lanes holds it up (over
    // the one in the middle) into the other, a trap the look ahead finds too late.
    bool asSafeAndWorthMore =
        std::abs(f.safe - bestForecast.safe) <= 1e-4f && f.gain > bestForecast.gain + kWorthMargin && !f.top;
    if (safer || asSafeAndWorthMore) best = moves[i], bestForecast = f;
  }
  if (bestForecast.safe >= kHorizon) return best;
  // No one move keeps the hero unhit: a way out may take two (down twice, up then down), so each
  // first move is tried with each second one a little later. The first move of the safest goes.
  // A second move after the first plan's hit comes too late.
  for (size_t i = 0; i < count; ++i) {
    Forecast alone = lookahead.Keep(moves[i], delay);
    float hit = alone.safe;
    for (Move second : {Move::Hop, Move::Drop, Move::Super})
      for (float at = delay + kSecondStep; at < hit; at += kSecondStep) {
        Forecast f = lookahead.Then(second, at, alone);
        if (f.safe > bestForecast.safe + 1e-4f) best = moves[i], bestForecast = f;
      }
  }
  return best;
}

void Autoplay::Act(World& world, Move move) {
  Input& input = world.GetInput();
  switch (move) {
    case Move::Stay:
      break;
    case Move::Hop:
      input.ReleaseMouseButton(0), ++tally_.hops, Tell("release 0");
      break;
    case Move::Super:
      input.ReleaseMouseButton(1), ++tally_.supers, Tell("release 1");
      break;
    case Move::Drop:
      // The keyboard's drop, as a player presses it.
      if (auto action = ActionForKey("Down")) action->Apply(input), ++tally_.drops, Tell("key Down");
      break;
  }
}

void Autoplay::Tell(std::string_view action) const {
  if (listener_) listener_(action);
}

}  // namespace lh::app
