// What a contact does to an interactive body: an amount of a type of damage.
#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/EnumNames.h"

enum class DamageType : int32_t {
  Unassigned = -1,  // accepted only by a body that lists it
  PlayerBody = 0,
  PlayerBullet = 1,  // a kill by this type adds the body's score
  EnemyBody = 2,
  EnemyBullet = 3,
};
LH_ENUM_NAMES(DamageType, {DamageType::Unassigned, "Unassigned"}, {DamageType::PlayerBody, "PlayerBody"},
              {DamageType::PlayerBullet, "PlayerBullet"}, {DamageType::EnemyBody, "EnemyBody"},
              {DamageType::EnemyBullet, "EnemyBullet"})

class Damage : public lh::Behaviour {
 public:
  DamageType damageType = DamageType::Unassigned;
  int32_t damageAmount = 10;  // hit points per contact; -1 forces death
  bool destroyAfterDamage = false;

  DamageType Type() const { return damageType; }
  int32_t DamageAmount() const { return damageAmount; }
  bool DestroyAfterDamage() const { return destroyAfterDamage; }

  void Authored(lh::Fields& f) override;
};
