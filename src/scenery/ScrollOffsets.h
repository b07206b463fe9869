// Scrolls the main texture of a background picture while a run is in play: the picture
// slides inside its object, which stays where it is. Only the vertical texture coordinate
// moves; a sideways scroll comes from an object turned a quarter turn.
#pragma once

#include <glm/glm.hpp>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Rendering.h"

class ScrollOffsets : public lh::Behaviour {
 public:
  float scrollSpeed = 0.0f;     // texture offsets per second (one offset is one picture)
  lh::Ref<lh::Renderer> rend;   // the object's own render part, found in the start hook
  glm::vec2 savedOffset{0.0f};  // the main texture's offset at the start

  void Authored(lh::Fields& f) override;
  // Start hook: finds the render part and remembers its offset.
  void OnStart() override;
  // Frame step: in play only, the offset follows the running clock (it keeps no time of its own).
  void OnFrame() override;
  // Disable hook: puts the offset back as it was at the start.
  void OnDisable() override;
};
