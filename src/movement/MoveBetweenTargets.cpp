/*
 * Loads the shared movement fields first, then its own three.
 */
#include "movement/MoveBetweenTargets.h"

void MoveBetweenTargets::Authored(lh::Fields& f) {
  Movement::Authored(f);
  f("target", target);
  f("rotateTowardsTarget", rotateTowardsTarget);
  f("rotSpeed", rotSpeed);
}
