// The sums behind keeping a lane open at the hero's column, free of the world: where a hazard
// moving on a straight line touches the hero in each lane and when, whether a hero that hops,
// super jumps and drops can stay clear of a set of such spans, and how soon the pair spawner
// could bring an enemy that is not on its way yet.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace lanes {

// The hero's column: its x, its collider's half size, the lane heights from the lowest up, and
// the moves it has between them.
struct Column {
  float x = 0.0f;
  float heroHalf = 0.42f;
  std::vector<float> lanes;
  bool drop = false;       // it can drop a lane at will
  float reachPad = 0.1f;   // added to every touch distance: what a prediction may be off by
};

// Something that hurts, predicted on a straight line from where it is now.
struct Mover {
  glm::vec2 at{0.0f}, velocity{0.0f}, half{0.4f};
};

// A lane shut at the hero's column from `from` to `to` seconds from now.
struct Span {
  int lane = 0;
  float from = 0.0f, to = 0.0f;
};

// Adds the spans in which `m` would touch a hero standing in each lane, up to `horizon`.
void AddSpans(const Column& c, const Mover& m, float horizon, std::vector<Span>& out);

// The earliest start of the spans, or a negative number when there are none.
float FirstTouch(const std::vector<Span>& spans);
float LastTouch(const std::vector<Span>& spans);

// Whether a hero in lane `start` (or in any lane open now, for -1; a lane shut now passes, as
// no hero can be there) can keep to open lanes until
// `horizon`, checked every `step` seconds: each step it stays, hops one lane up, super jumps
// two up from the lowest lane, or drops one (with the drop). Every span counts `pad` seconds
// longer at both ends, so no escape hangs on a single frame.
bool Passable(const Column& c, const std::vector<Span>& spans, int start, float horizon, float step, float pad);

// What the game's pair spawner lets us know of its next enemies.
struct SpawnerView {
  bool pairOut = false;        // both enemies of its first pair are on their way
  bool pairBroken = false;     // one of the first pair is gone and the other is not (no new pair then)
  bool secondOut = false;      // both of its second pair
  float clearsIn = 0.0f;       // seconds until every enemy it has out is past its clearing line
  float timer = 0.0f;          // seconds since its last first-pair attempt
  float frequency = 2.0f;      // seconds between first pairs
  float secondTimer = 0.0f;    // seconds since its last second pair
  float spawnX = 10.0f;        // the nearest spawn point's x
  float secondOffset = 12.0f;  // the least x a second pair can stand behind the first
  float fastest = 7.0f;        // the fastest speed a new enemy can have, bonus included
  float reach = 0.8f;          // an enemy's half size and the hero's, touching
};
struct Unspawned {
  float anyTwo = 0.0f;    // seconds until an enemy not yet out could shut any two lanes
  float atOrigin = 0.0f;  // seconds until one could pass the column from the origin (a pair left there)
};
Unspawned EarliestUnspawned(const SpawnerView& s, float columnX);

}  // namespace lanes
