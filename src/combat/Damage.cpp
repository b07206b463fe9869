/*
 * Ties the three contact damage settings to their authored field names.
 */
#include "combat/Damage.h"

void Damage::Authored(lh::Fields& f) {
  f("damageType", damageType);
  f("damageAmount", damageAmount);
  f("destroyAfterDamage", destroyAfterDamage);
}
