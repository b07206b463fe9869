#include "spawning/LanePlan.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lanes {
namespace {

// The times within [0, horizon] at which |p + v t - q| < h, as [from, to]; false when none.
bool Within(float p, float v, float q, float h, float horizon, float& from, float& to) {
  if (std::abs(v) < 1e-6f) {
    from = 0.0f, to = horizon;
    return std::abs(p - q) < h;
  }
  float a = (q - h - p) / v, b = (q + h - p) / v;
  from = std::max(std::min(a, b), 0.0f), to = std::min(std::max(a, b), horizon);
  return from < to;
}

}  // namespace

void AddSpans(const Column& c, const Mover& m, float horizon, std::vector<Span>& out) {
  float xFrom = 0.0f, xTo = 0.0f;
  if (!Within(m.at.x, m.velocity.x, c.x, m.half.x + c.heroHalf + c.reachPad, horizon, xFrom, xTo)) return;
  for (size_t l = 0; l < c.lanes.size(); ++l) {
    float yFrom = 0.0f, yTo = 0.0f;
    if (!Within(m.at.y, m.velocity.y, c.lanes[l], m.half.y + c.heroHalf + c.reachPad, horizon, yFrom, yTo)) continue;
    float from = std::max(xFrom, yFrom), to = std::min(xTo, yTo);
    if (from < to) out.push_back({static_cast<int>(l), from, to});
  }
}

float FirstTouch(const std::vector<Span>& spans) {
  float first = -1.0f;
  for (const Span& s : spans)
    if (first < 0.0f || s.from < first) first = s.from;
  return first;
}

float LastTouch(const std::vector<Span>& spans) {
  float last = -1.0f;
  for (const Span& s : spans) last = std::max(last, s.to);
  return last;
}

bool Passable(const Column& c, const std::vector<Span>& spans, int start, float horizon, float step, float pad) {
  const int n = static_cast<int>(std::min<size_t>(c.lanes.size(), 31));
  if (n == 0 || step <= 0.0f) return true;
  const uint32_t all = (1u << n) - 1u;
  auto open = [&](float t) {
    uint32_t shut = 0;
    for (const Span& s : spans)
      if (s.lane >= 0 && s.lane < n && t >= s.from - pad && t <= s.to + pad) shut |= 1u << s.lane;
    return all & ~shut;
  };
  uint32_t here = open(0.0f);
  if (start >= 0 && start < n) {
    if (!(here & (1u << start))) return true;  // no hero can be there now: nothing to keep open for it
    here = 1u << start;
  }
  if (!here) return false;
  for (float t = step; t <= horizon + 1e-5f; t += step) {
    uint32_t reach = here | (here << 1);  // stay, hop
    if (c.drop) reach |= here >> 1;
    if (here & 1u) reach |= 1u << 2;  // the super jump from the lowest lane
    here = reach & open(t);
    if (!here) return false;
  }
  return true;
}

Unspawned EarliestUnspawned(const SpawnerView& s, float columnX) {
  constexpr float kNever = std::numeric_limits<float>::infinity();
  // When a first pair may next be cloned: never while one of its pair is left alone (the spawner
  // then waits for a restart); else once what is out has cleared and its timer allows. A score
  // step may take a second off the frequency meanwhile.
  float first = 0.0f;
  if (s.pairBroken) {
    first = kNever;
  } else if (s.pairOut || s.secondOut) {
    first = s.clearsIn;
  } else {
    first = std::max(0.0f, std::max(0.0f, s.frequency - 1.0f) - s.timer);
  }
  // A second pair only ever comes once the frequency is down to nothing, behind a first pair.
  float second = kNever;
  if (s.frequency <= 1.0f && !s.pairBroken) {
    if (s.pairOut && !s.secondOut)
      second = std::max(0.0f, 2.0f - s.secondTimer);
    else
      second = first;
  }
  float speed = std::max(s.fastest, 1e-3f);
  auto travel = [&](float fromX) { return std::max(0.0f, fromX - columnX - s.reach) / speed; };
  Unspawned u;
  u.anyTwo = std::min(first + travel(s.spawnX), second + travel(s.spawnX + s.secondOffset));
  u.atOrigin = first + travel(0.0f);
  return u;
}

}  // namespace lanes
