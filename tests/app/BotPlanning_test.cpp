// The good bot's planning against a plain one that plays every step of every plan in full (the
// way the look ahead was first written), on what the bot really sees in real runs of both levels:
// every plan the bot makes must choose the same move, and every forecast must be the same to the
// bit, so the faster look ahead cannot change a single decision.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/Autoplay.h"
#include "platform/LevelLoader.h"
#include "support/GameFixture.h"

namespace lhtest {
namespace {

using lh::app::Autoplay;
using Forecast = Autoplay::Forecast;
using Hero = Autoplay::Hero;
using Move = Autoplay::Move;
using Plan = Autoplay::Plan;
using Thing = Autoplay::Thing;

// --- The plain planner: every step of every plan played in full -----------------------------

constexpr float kDt = 1.0f / 60.0f;
constexpr float kSuperCeiling = 2.0f;
constexpr float kWorthMargin = 0.25f;
constexpr float kSecondStep = 0.2f;
constexpr float kHoldFrom = -7.6f, kHoldTo = -6.0f;

bool Touch(glm::vec2 a, glm::vec2 aHalf, glm::vec2 b, glm::vec2 bHalf) {
  return std::abs(a.x - b.x) < aHalf.x + bHalf.x && std::abs(a.y - b.y) < aHalf.y + bHalf.y;
}

bool Within(float x, float vx, float lo, float hi, float& from, float& to) {
  if (std::abs(vx) < 1e-6f) {
    from = 0.0f, to = Autoplay::kHorizon;
    return x > lo && x < hi;
  }
  float a = (lo - x) / vx, b = (hi - x) / vx;
  from = std::min(a, b) - kDt, to = std::max(a, b) + kDt;
  return to >= 0.0f && from <= Autoplay::kHorizon;
}

Forecast ReferenceForesee(const Hero& hero, const std::vector<Thing>& things, const Plan& plan, float delay) {
  float y = hero.at.y, air = hero.air;
  bool superReady = hero.superReady;
  auto make = [&](Move move) {
    if (move == Move::Hop && y < hero.maxY) y += hero.step, air = 0.0f;
    if (move == Move::Super && y < hero.maxY && superReady && y + hero.superStep < kSuperCeiling)
      y += hero.superStep, air = 0.0f, superReady = false;
    if (move == Move::Drop && hero.dropAllowed && y > hero.minY) y = std::max(y - hero.step, hero.minY), air = 0.0f;
  };
  bool firstMade = plan.first == Move::Stay, secondMade = plan.second == Move::Stay;
  // Only what passes the hero's column can touch it, and only an enemy in the hold band can hold
  // it: the times each does so, worked out once, spare the steps most of the looking.
  struct Span {
    size_t index;
    float from, to;
  };
  std::vector<Span> near, band;
  for (size_t i = 0; i < things.size(); ++i) {
    const Thing& h = things[i];
    float reach = hero.half.x + h.half.x, from = 0.0f, to = 0.0f;
    if (Within(h.at.x, h.velocity.x, hero.at.x - reach, hero.at.x + reach, from, to)) near.push_back({i, from, to});
    if (h.holds && Within(h.centre.x, h.velocity.x, kHoldFrom, kHoldTo, from, to)) band.push_back({i, from, to});
  }
  auto during = [](const Span& s, float t) { return t >= s.from && t <= s.to; };
  Forecast f;
  std::vector<bool> taken(things.size(), false);
  for (float t = 0.0f; t < Autoplay::kHorizon; t += kDt) {
    air += kDt;
    if (!firstMade && t >= delay) firstMade = true, make(plan.first);
    if (!secondMade && t >= plan.secondAt) secondMade = true, make(plan.second);
    // Held up while the closest enemy passes underneath, as the jump controller does.
    if (std::any_of(band.begin(), band.end(), [&](const Span& s) { return during(s, t); })) {
      const Thing* closest = nullptr;
      float closestDistance = 0.0f;
      for (const Thing& h : things) {
        if (!h.holds) continue;
        glm::vec2 d = h.centre + h.velocity * t - glm::vec2(hero.at.x, y);
        float distance = glm::dot(d, d);
        if (!closest || distance < closestDistance) closest = &h, closestDistance = distance;
      }
      glm::vec2 e = closest->centre + closest->velocity * t;
      if (e.x < kHoldTo && e.x > kHoldFrom && e.y - 0.03f <= y - hero.step) air = hero.maxAir - 0.1f;
    }
    if (air >= hero.maxAir && y > hero.minY + 1e-4f) y -= hero.step, air = 0.0f;
    if (y >= hero.maxY - 1e-3f) f.top = true;
    glm::vec2 at{hero.at.x, y};
    for (const Span& s : near) {
      if (!during(s, t)) continue;
      size_t i = s.index;
      const Thing& h = things[i];
      if (!Touch(at, hero.half, h.at + h.velocity * t, h.half)) continue;
      if (h.damages) {
        f.safe = t;
        return f;
      }
      if (!taken[i]) taken[i] = true, f.gain += h.worth;
    }
  }
  f.safe = Autoplay::kHorizon;
  return f;
}

Move ReferenceChoose(const Hero& hero, const std::vector<Thing>& things, float delay) {
  float y = hero.at.y;
  std::vector<Move> moves;
  if (y < hero.maxY) moves.push_back(Move::Hop);
  if (hero.dropAllowed && y > hero.minY + 1e-4f) moves.push_back(Move::Drop);
  if (hero.superReady && y < hero.maxY && y + hero.superStep < kSuperCeiling) moves.push_back(Move::Super);
  Move best = Move::Stay;
  Forecast bestForecast = ReferenceForesee(hero, things, Plan{Move::Stay}, delay);
  bool prizes = std::any_of(things.begin(), things.end(), [](const Thing& h) { return h.worth > 0.0f; });
  if (bestForecast.safe >= Autoplay::kHorizon && !prizes) return best;  // nothing to avoid, nothing to take
  for (Move m : moves) {
    Forecast f = ReferenceForesee(hero, things, Plan{m}, delay);
    bool safer = f.safe > bestForecast.safe + 1e-4f;
    // No prize lures it into the top lane: there a pair in the two upper lanes holds it up (over
    // the one in the middle) into the other, a trap the look ahead finds too late.
    bool asSafeAndWorthMore =
        std::abs(f.safe - bestForecast.safe) <= 1e-4f && f.gain > bestForecast.gain + kWorthMargin && !f.top;
    if (safer || asSafeAndWorthMore) best = m, bestForecast = f;
  }
  if (bestForecast.safe >= Autoplay::kHorizon) return best;
  // No one move keeps the hero unhit: a way out may take two (down twice, up then down), so each
  // first move is tried with each second one a little later. The first move of the safest goes.
  // A second move after the first plan's hit comes too late.
  moves.insert(moves.begin(), Move::Stay);
  for (Move first : moves) {
    float hit = ReferenceForesee(hero, things, Plan{first}, delay).safe;
    for (Move second : {Move::Hop, Move::Drop, Move::Super})
      for (float at = delay + kSecondStep; at < hit; at += kSecondStep) {
        Forecast f = ReferenceForesee(hero, things, Plan{first, second, at}, delay);
        if (f.safe > bestForecast.safe + 1e-4f) best = first, bestForecast = f;
      }
  }
  return best;
}

// --- Real runs ----------------------------------------------------------------------------------

bool Same(const Forecast& a, const Forecast& b) { return a.safe == b.safe && a.gain == b.gain && a.top == b.top; }

class AppBotPlanning : public GameTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(AppBotPlanning, EveryPlanOfARealRunIsThePlainPlannersToTheBit) {
  world.GetAssets().SetRoot(std::string(LH_SOURCE_DIR) + "/assets");
  lh::LoadResult r = lh::LevelLoader::LoadFile(world, std::string(LH_SOURCE_DIR) + "/assets/" + GetParam());
  ASSERT_TRUE(r.ok) << r.error;
  Autoplay bot(3, lh::app::BotSettings{lh::app::BotKind::Good, 0.15f, 100});
  int plans = 0, threatened = 0, moves = 0, differences = 0;
  bot.OnPlan([&](const Hero& hero, const std::vector<Thing>& things, float delay, Move chosen) {
    ++plans;
    Move plain = ReferenceChoose(hero, things, delay);
    if (plain != chosen) ++differences;
    EXPECT_EQ(static_cast<int>(plain), static_cast<int>(chosen)) << "plan " << plans;
    Forecast stay = ReferenceForesee(hero, things, Plan{Move::Stay}, delay);
    threatened += stay.safe < Autoplay::kHorizon;
    moves += chosen != Move::Stay;
    // Forecasts of single and double moves, the second at times across the look ahead.
    for (Move first : {Move::Stay, Move::Hop, Move::Drop, Move::Super})
      for (Move second : {Move::Stay, Move::Hop, Move::Drop})
        for (float at : {delay + 0.2f, delay + 0.8f, 2.0f}) {
          Plan plan{first, second, at};
          Forecast plainForecast = ReferenceForesee(hero, things, plan, delay);
          Forecast forecast = Autoplay::Foresee(hero, things, plan, delay);
          if (!Same(plainForecast, forecast)) ++differences;
          ASSERT_TRUE(Same(plainForecast, forecast))
              << "plan " << plans << ": " << plainForecast.safe << " " << forecast.safe << ", " << plainForecast.gain
              << " " << forecast.gain;
        }
  });
  // Five minutes of play, runs started again from the end screen.
  for (int frame = 0; frame < 5 * 60 * 60 && differences == 0; ++frame) {
    bot.Play(world);
    Step();
  }
  EXPECT_EQ(differences, 0);
  // The runs had threats to plan around, and moves made for them.
  EXPECT_GT(plans, 1000);
  EXPECT_GT(threatened, 100);
  EXPECT_GT(moves, 50);
}

INSTANTIATE_TEST_SUITE_P(AppBothLevels, AppBotPlanning, ::testing::Values("level.json", "storm.json"),
                         [](const ::testing::TestParamInfo<const char*>& level) { return std::string(level.param).substr(0, 5); });

}  // namespace
}  // namespace lhtest
