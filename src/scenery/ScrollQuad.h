// Slides a repeating background picture to the right of where it started and snaps it back
// every tile width while a run is in play, so the picture seems to scroll for ever. A
// negative speed slides it left. The picture must repeat every `tileSizeX` for the snap to
// go unseen.
#pragma once

#include <glm/glm.hpp>

#include "platform/Component.h"

class ScrollQuad : public lh::Behaviour {
 public:
  float scrollSpeed = 0.0f;       // world units per second
  float tileSizeX = 0.0f;         // world units after which the slide wraps; must be above 0
  glm::vec3 startPosition{0.0f};  // the object's position at the start

  void Authored(lh::Fields& f) override;
  // Start hook: remembers the position; a tile width of 0 or less is reported once here.
  void OnStart() override;
  // Frame step: in play only, the position follows the running clock. It is never restored.
  void OnFrame() override;
};
