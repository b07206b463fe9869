// What a pickup gives the player. The numbers are stored in level files by name but are
// fixed all the same, so that old content keeps its meaning.
#pragma once

#include <cstdint>

#include "platform/EnumNames.h"

enum class PickUpType : int32_t {
  ONE_UP = 0,
  INVINCIBILITY = 1,
  THREESHOT = 2,
  LASER = 3,
  CANNON = 4,
  SCATTER = 5,
};
LH_ENUM_NAMES(PickUpType, {PickUpType::ONE_UP, "ONE_UP"}, {PickUpType::INVINCIBILITY, "INVINCIBILITY"},
              {PickUpType::THREESHOT, "THREESHOT"}, {PickUpType::LASER, "LASER"}, {PickUpType::CANNON, "CANNON"},
              {PickUpType::SCATTER, "SCATTER"})
