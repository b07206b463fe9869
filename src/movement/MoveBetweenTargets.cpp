/*
 * Registers three authored fields after those of the Movement base.
 */
#include "movement/MoveBetweenTargets.h"

void MoveBetweenTargets::Authored(lh::Fields& f) {
  Movement::Authored(f);
  LH_FIELDS(f, target, rotateTowardsTarget, rotSpeed);
}
