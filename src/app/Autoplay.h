// The bot behind --autoplay. For now it taps at random moments, as a restless player would.
#pragma once

#include "platform/Random.h"

namespace lh {
class World;
}

namespace lh::app {

class Autoplay {
 public:
  explicit Autoplay(uint64_t seed) : random_(seed) {}
  // Feeds this frame's input.
  void Play(World& world);

 private:
  Random random_;  // its own stream: the bot never changes the game's random numbers
};

}  // namespace lh::app
