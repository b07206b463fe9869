// Lets the scenery feel the pace: takes over the background scrollers it is given and runs
// them faster as the enemies gain their speed bonus, in proportion to an enemy's speed (base
// speed plus bonus, over base speed). It moves each picture as its scroller would (in play
// only, wrapping every tile width), but by the distance travelled rather than the clock, so a
// change of pace never makes the picture jump. Without this behaviour the scrollers run on
// their own at their authored speeds.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Rendering.h"

class EnemySpawner;
class ScrollQuad;
class ScrollOffsets;

class ScrollPace : public lh::Behaviour {
 public:
  lh::Ref<EnemySpawner> spawner;
  std::vector<lh::Ref<ScrollQuad>> quads;
  std::vector<lh::Ref<ScrollOffsets>> offsets;
  float baseSpeed = 6.0f;  // an enemy's speed before any bonus

  void Authored(lh::Fields& f) override;
  void OnStart() override;
  void OnFrame() override;
  void OnDisable() override;

  // How much faster than authored the scenery runs now.
  float Factor() const;

 private:
  struct Lane {
    glm::vec3 start;
    glm::vec2 offset;
    float travelled;
    lh::Ref<lh::Renderer> renderer;  // an offset scroller's picture, found at the start
  };
  std::vector<Lane> quadLanes_, offsetLanes_;
};
