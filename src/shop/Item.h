// What can be bought: the upgrades of the shop and the skins of the character, with their
// prices and pictures. The pictures come from the GameAssets registry.
#pragma once

#include <cstdint>

#include "platform/Assets.h"
#include "platform/EnumNames.h"

// Holds no state: the lookups are static, and the enum numbers double as positions in the tables
// of Item.cpp.
class Item {
 public:
  // Values 1 to 16 must stay without gaps and in table order, because the lookups subtract 1 to
  // find the row: ExtraMoney_1 is 13 and reads row 12, priced 3000. Inserting a value in the
  // middle would shift the price and picture of those after it; adding one at the end needs a new
  // row and a wider range check in UpgradeOf.
  enum class ItemType : int32_t {
    None = 0,
    ExtraHealth_1 = 1,
    ExtraHealth_2 = 2,
    ExtraHealth_3 = 3,
    ExtraHealth_4 = 4,
    // These four share the picture s_Speed and differ in price, from 10000 to 16000.
    Invincibility_1 = 5,
    Invincibility_2 = 6,
    Invincibility_3 = 7,
    Invincibility_4 = 8,
    SuperJumpCooldown_1 = 9,
    SuperJumpCooldown_2 = 10,
    SuperJumpCooldown_3 = 11,
    SuperJumpCooldown_4 = 12,
    ExtraMoney_1 = 13,
    ExtraMoney_2 = 14,
    ExtraMoney_3 = 15,
    ExtraMoney_4 = 16,
  };

  // The numbers follow the skin table, not the order of the buttons: BlackBoi is 10 here but sits
  // at button 5. Convert a button position with GetCustomizationCostIndex; casting it would pick
  // another skin.
  enum class CustomItemType : int32_t {
    None = 0,
    WhiteBoi = 1,
    RedBoi = 2,
    PurpleBoi = 3,
    DarkBlueBoi = 4,
    SkyBlueBoi = 5,
    LimeBoi = 6,
    LemonBoi = 7,
    OrangeBoi = 8,
    BrownBoi = 9,
    BlackBoi = 10,
  };

  // Price of an upgrade; 0 for None and anything outside the table.
  static int32_t GetCost(ItemType itemType);
  // Null for None, for a value outside the table, or when the registry cannot be obtained.
  static lh::SpriteRef GetSprite(ItemType itemType);
  // Returns 0 for None or an unknown value; the skins in the table cost 2000 or more, so 0 cannot
  // be mistaken for a real price.
  static int32_t GetCustomizationCost(CustomItemType itemType);
  static lh::SpriteRef GetCustomizationSprite(CustomItemType itemType);
  // The skin at a button position of the customization screen (every index outside 1 to 9 is WhiteBoi).
  static CustomItemType GetCustomizationCostIndex(int32_t index);
  // Accepts positions 0 to 9 and gives null for others.
  static lh::SpriteRef GetCustomizationSpriteIndex(int32_t index);
};

LH_ENUM_NAMES(Item::ItemType, {Item::ItemType::None, "None"}, {Item::ItemType::ExtraHealth_1, "ExtraHealth_1"},
              {Item::ItemType::ExtraHealth_2, "ExtraHealth_2"}, {Item::ItemType::ExtraHealth_3, "ExtraHealth_3"},
              {Item::ItemType::ExtraHealth_4, "ExtraHealth_4"}, {Item::ItemType::Invincibility_1, "Invincibility_1"},
              {Item::ItemType::Invincibility_2, "Invincibility_2"}, {Item::ItemType::Invincibility_3, "Invincibility_3"},
              {Item::ItemType::Invincibility_4, "Invincibility_4"},
              {Item::ItemType::SuperJumpCooldown_1, "SuperJumpCooldown_1"},
              {Item::ItemType::SuperJumpCooldown_2, "SuperJumpCooldown_2"},
              {Item::ItemType::SuperJumpCooldown_3, "SuperJumpCooldown_3"},
              {Item::ItemType::SuperJumpCooldown_4, "SuperJumpCooldown_4"},
              {Item::ItemType::ExtraMoney_1, "ExtraMoney_1"}, {Item::ItemType::ExtraMoney_2, "ExtraMoney_2"},
              {Item::ItemType::ExtraMoney_3, "ExtraMoney_3"}, {Item::ItemType::ExtraMoney_4, "ExtraMoney_4"})

LH_ENUM_NAMES(Item::CustomItemType, {Item::CustomItemType::None, "None"},
              {Item::CustomItemType::WhiteBoi, "WhiteBoi"}, {Item::CustomItemType::RedBoi, "RedBoi"},
              {Item::CustomItemType::PurpleBoi, "PurpleBoi"}, {Item::CustomItemType::DarkBlueBoi, "DarkBlueBoi"},
              {Item::CustomItemType::SkyBlueBoi, "SkyBlueBoi"}, {Item::CustomItemType::LimeBoi, "LimeBoi"},
              {Item::CustomItemType::LemonBoi, "LemonBoi"}, {Item::CustomItemType::OrangeBoi, "OrangeBoi"},
              {Item::CustomItemType::BrownBoi, "BrownBoi"}, {Item::CustomItemType::BlackBoi, "BlackBoi"})
