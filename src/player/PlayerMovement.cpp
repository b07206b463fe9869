/*
 * Keeps the vertical axis as a velocity that others can read, without moving the object itself.
 */
#include "player/PlayerMovement.h"

#include "platform/World.h"

void PlayerMovement::Authored(lh::Fields& f) {
  Movement::Authored(f);
  LH_FIELDS(f, MIN_Y, MAX_Y);
}

void PlayerMovement::UpdatePosition() {
  float v = GetWorld().GetInput().Axis("Vertical");
  normalizedVelocity = glm::vec3(0.0f, v, 0.0f);
  // Only full upward input is normalised; 0.5 or -1 is stored as read.
  if (v >= 1.0f) normalizedVelocity = Normalised(normalizedVelocity);
}
