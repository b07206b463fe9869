#include "app/Autoplay.h"

#include "platform/World.h"

namespace lh::app {

void Autoplay::Play(World& world) {
  Input& input = world.GetInput();
  float chance = world.GetTime().Delta() * 1.5f;  // about one and a half taps a second
  if (random_.Value() < chance) input.ReleaseMouseButton(0);
  if (random_.Value() < chance * 0.1f) input.ReleaseMouseButton(1);
}

}  // namespace lh::app
