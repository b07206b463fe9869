// A picture of the hero away from the run (the main menu's, the help screen's): it wears the
// skin the hero wears, and its own authored picture while none is worn. It follows the skins
// screen's choice from the frame the choice is made, and from launch the one put on from the save.
#pragma once

#include <cstdint>

#include "platform/Assets.h"
#include "platform/Component.h"

class WornSkin : public lh::Behaviour {
 public:
  // Start hook: keeps the authored picture of the object's Image or SpriteDisplay.
  void OnStart() override;
  // Frame step: puts on the worn skin when it has changed since the last step.
  void OnFrame() override;

 private:
  void Wear(int32_t skin);

  lh::SpriteRef own_;     // the authored picture, for no skin worn
  int32_t shown_ = -2;    // the skin position shown; -2 before the first step
};
