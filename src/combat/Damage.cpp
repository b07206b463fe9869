/*
 * Hands the three damage fields to the Fields object passed in.
 */
#include "combat/Damage.h"

void Damage::Authored(lh::Fields& f) { LH_FIELDS(f, damageType, damageAmount, destroyAfterDamage); }
