// Keeps a lane open at the hero's column for a level's own threats (meteors, formations,
// sweeps, whirls) around the pair spawner, whose rules stay its own.
//
// Each such threat carries a LaneGuard. Shortly before the threat can reach the hero's column
// (`commitAhead` seconds, by its own heading) the guard asks the keeper for a pass; the keeper
// lays the lanes the threat would shut, and when, over what is already on its way (the pair
// spawner's enemies and the threats that have their pass) and grants the pass only when a hero
// where ours is can still keep to open lanes, and when the threat is through before the pair
// spawner could bring an enemy we cannot know yet. Without a pass the threat waits where it is,
// its movers stopped, and asks again next frame; with one it goes on and never waits again.
//
// The keeper also sets the pace: passes are granted no more often than its rate allows, a rate
// that rises with the score from `startPerMinute` to `topPerMinute`.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "spawning/LanePlan.h"

class LaneGuard;

class LaneKeeper : public lh::Behaviour {
 public:
  float reachPad = 0.1f;      // world units added to every touch: what a straight-line forecast misses
  float timePad = 0.12f;      // seconds every shut lane counts for longer at both ends
  float horizon = 8.0f;       // seconds looked ahead at most
  float startPerMinute = 30;  // passes a minute at the start of a run
  float topPerMinute = 60;    // and at most
  float risePerPoint = 0.05f; // passes a minute more for every point of score
  float burst = 3;            // passes that may go at once after a quiet spell

  // Whether the threat of `guard`, whose hazards are `movers`, may go on now (`paced`: a pass
  // also takes its turn in the pace). A threat with a pass shuts its lanes for every later ask.
  bool RequestPass(const LaneGuard& guard, bool paced);
  // A launch's turn in the pace: true (and taken) when the pace allows one now.
  bool TakeTurn();

  // The column as this frame sees it (the hero's x and size, the lanes, the drop); false while
  // there is no hero.
  bool ColumnNow(lanes::Column& out);
  // What the spawner's enemies and the granted threats shut from now on.
  void ShutSpans(const lanes::Column& c, float horizon, std::vector<lanes::Span>& out, const LaneGuard* except);
  float PassesPerMinute() const;
  int Granted() const { return granted_; }
  int Refused() const { return refused_; }

  void Authored(lh::Fields& f) override;
  void OnStart() override;
  void OnFrame() override;

 private:
  lanes::SpawnerView SpawnerNow(const lanes::Column& c) const;

  float tokens_ = 0.0f;
  bool running_ = false;
  int granted_ = 0, refused_ = 0;
  std::vector<lanes::Span> spans_;
  std::vector<lanes::Mover> movers_;
};

// On a threat of the level: makes it wait for the keeper's pass before it reaches the hero's
// column, and removes it once it has gone (past `leaveX`, or after `lifeTime` seconds of moving)
// or the run ends. Its hazards are its object and every object under it that hurts the hero.
class LaneGuard : public lh::Behaviour {
 public:
  float commitAhead = 1.2f;  // seconds before it could touch the hero that it asks for its pass
  bool paced = false;        // its pass also waits for a turn in the keeper's pace
  // Its hazards trail the first one along one path (a leader's tail): each is taken to cross
  // the column in the first one's lanes, as soon as the fastest of them and as late as the first.
  bool trail = false;
  float lifeTime = 0.0f;     // seconds of moving before it is removed (0: never)
  float leaveX = -1000.0f;   // removed once everything of it with a collider is left of this x
  bool removeAtRunEnd = true;

  bool Waiting() const { return waiting_; }
  bool HasPass() const { return passed_; }
  // The hazards as last seen, each on the straight line it was last moving along.
  const std::vector<lanes::Mover>& Movers() const { return movers_; }
  // The lanes its hazards shut at the column `c`, and when, up to `horizon`.
  void AddSpans(const lanes::Column& c, float horizon, std::vector<lanes::Span>& out) const;
  // Whether this object is a threat held back by its guard (the shower asks of its meteors).
  static bool Holds(const lh::SceneObject& object);

  void Authored(lh::Fields& f) override;
  void OnStart() override;
  void OnFrame() override;

 private:
  void Gather();
  void Wait(bool wait);

  bool waiting_ = false, passed_ = false, seen_ = false;
  float moved_ = 0.0f;
  std::vector<lh::Ref<lh::SceneObject>> hazards_, bodies_;  // what hurts; everything with a collider
  std::vector<lanes::Mover> movers_;
  std::vector<glm::vec2> last_;
  std::vector<lh::Component*> movement_;
};
