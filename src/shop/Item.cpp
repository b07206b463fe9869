/*
 * Looks up prices and pictures for upgrades and skins in fixed tables. An enum value is
 * range-checked and turned into a table row, from which the cost is read directly and the picture
 * is fetched through the GameAssets registry. Button positions take one more step, through a table
 * that maps them to skins.
 */
#include "shop/Item.h"

#include "shop/GameAssets.h"

namespace {

using ItemType = Item::ItemType;
using CustomItemType = Item::CustomItemType;

// One table row. The sprite is a pointer to a GameAssets member, not a picture, so the tables can
// be built before any registry exists.
struct Upgrade {
  int32_t cost;
  lh::SpriteRef GameAssets::*sprite;
};

// Indexed by ItemType 1 to 16.
const Upgrade kUpgrades[] = {
    {2000, &GameAssets::s_ExtraHealth_1},  {6000, &GameAssets::s_ExtraHealth_2},
    {10000, &GameAssets::s_ExtraHealth_3}, {14000, &GameAssets::s_ExtraHealth_4},
    {10000, &GameAssets::s_Speed},         {12000, &GameAssets::s_Speed},
    {14000, &GameAssets::s_Speed},         {16000, &GameAssets::s_Speed},
    {1000, &GameAssets::s_JumpCooldown},   {1500, &GameAssets::s_JumpCooldown},
    {2000, &GameAssets::s_JumpCooldown},   {2500, &GameAssets::s_JumpCooldown},
    {3000, &GameAssets::s_ExtraMoney_1},   {9000, &GameAssets::s_ExtraMoney_2},
    {12000, &GameAssets::s_ExtraMoney_3},  {30000, &GameAssets::s_ExtraMoney_4},
};

// Indexed by CustomItemType 1 to 10.
const Upgrade kSkins[] = {
    {50000, &GameAssets::s_WhiteBoi},    {15000, &GameAssets::s_RedBoi},     {7000, &GameAssets::s_PurpleBoi},
    {25000, &GameAssets::s_DarkBlueBoi}, {30000, &GameAssets::s_SkyBlueBoi}, {20000, &GameAssets::s_LimeBoi},
    {10000, &GameAssets::s_LemonBoi},    {5000, &GameAssets::s_OrangeBoi},   {2000, &GameAssets::s_BrownBoi},
    {100000, &GameAssets::s_BlackBoi},
};

// The skins by button position on the customization screen.
const CustomItemType kButtons[] = {
    CustomItemType::WhiteBoi, CustomItemType::RedBoi,  CustomItemType::PurpleBoi, CustomItemType::DarkBlueBoi,
    CustomItemType::SkyBlueBoi, CustomItemType::BlackBoi, CustomItemType::LimeBoi, CustomItemType::LemonBoi,
    CustomItemType::OrangeBoi, CustomItemType::BrownBoi,
};

// Rows start at 0 but values at 1, hence the shift: ExtraHealth_2 is 2 and reads row 1, costing
// 6000. None and unknown values give null.
const Upgrade* UpgradeOf(ItemType t) {
  int32_t i = static_cast<int32_t>(t);
  return i >= 1 && i <= 16 ? &kUpgrades[i - 1] : nullptr;
}

const Upgrade* SkinOf(CustomItemType t) {
  int32_t i = static_cast<int32_t>(t);
  return i >= 1 && i <= 10 ? &kSkins[i - 1] : nullptr;
}

// Checks the entry before asking for the registry, so an unknown item does not cause the template
// to be loaded.
lh::SpriteRef Picture(const Upgrade* entry) {
  if (!entry) return nullptr;
  GameAssets* assets = GameAssets::i();
  return assets ? assets->*(entry->sprite) : nullptr;
}

}  // namespace

int32_t Item::GetCost(ItemType itemType) {
  const Upgrade* u = UpgradeOf(itemType);
  return u ? u->cost : 0;
}

lh::SpriteRef Item::GetSprite(ItemType itemType) { return Picture(UpgradeOf(itemType)); }

int32_t Item::GetCustomizationCost(CustomItemType itemType) {
  const Upgrade* s = SkinOf(itemType);
  return s ? s->cost : 0;
}

lh::SpriteRef Item::GetCustomizationSprite(CustomItemType itemType) { return Picture(SkinOf(itemType)); }

// Position 0 fails the range test yet still gives the right skin, since WhiteBoi is also the first
// button. Position 5 gives BlackBoi.
Item::CustomItemType Item::GetCustomizationCostIndex(int32_t index) {
  return index >= 1 && index <= 9 ? kButtons[index] : CustomItemType::WhiteBoi;
}

// Unlike the lookup above, a position outside the table gives no picture instead of falling back
// to WhiteBoi.
lh::SpriteRef Item::GetCustomizationSpriteIndex(int32_t index) {
  if (index < 0 || index > 9) return nullptr;
  return GetCustomizationSprite(kButtons[index]);
}
