// The picture registry through the level's own template: every lookup of the catalogue finds
// the picture drawn for it, and the template is cloned once for all of them.
#include "support/GameFixture.h"

#include <set>

#include "shop/GameAssets.h"
#include "shop/Item.h"

namespace lhtest {
namespace {

class ShopPictureRegistry : public GameTest {
 protected:
  ShopPictureRegistry() {
    lh::LoadResult r = LoadShippedLevel("level.json");
    EXPECT_TRUE(r.ok) << r.error;
  }
  int Clones() {
    int n = 0;
    world.ForEach<GameAssets>([&](GameAssets&) { ++n; });
    return n;
  }
  static std::string PathOf(const lh::SpriteRef& sprite) { return sprite ? sprite->Path() : "none"; }
};

TEST_F(ShopPictureRegistry, TheLevelsTemplateHasAPictureForEveryItemAndIsClonedOnce) {
  using T = Item::ItemType;
  using C = Item::CustomItemType;
  EXPECT_EQ(Clones(), 0);  // nothing before the first lookup
  EXPECT_EQ(PathOf(Item::GetSprite(T::ExtraHealth_1)), "sprites/shop/health_1.svg");
  EXPECT_EQ(PathOf(Item::GetSprite(T::Invincibility_3)), "sprites/shop/invincibility.svg");
  EXPECT_EQ(Clones(), 1);
  const std::pair<T, const char*> upgrades[] = {
      {T::ExtraHealth_4, "sprites/shop/health_4.svg"},  {T::ExtraMoney_1, "sprites/shop/money_1.svg"},
      {T::ExtraMoney_4, "sprites/shop/money_4.svg"},    {T::SuperJumpCooldown_1, "sprites/shop/jump_cooldown.svg"},
      {T::SuperJumpCooldown_4, "sprites/shop/jump_cooldown.svg"}, {T::None, "none"}};
  for (auto [item, path] : upgrades) EXPECT_EQ(PathOf(Item::GetSprite(item)), path) << lh::EnumName(item);
  EXPECT_EQ(PathOf(Item::GetCustomizationSprite(C::RedBoi)), "sprites/skin_red.svg");
  EXPECT_EQ(PathOf(Item::GetCustomizationSpriteIndex(5)), "sprites/skin_black.svg");
  EXPECT_EQ(PathOf(Item::GetCustomizationSpriteIndex(9)), "sprites/skin_brown.svg");
  EXPECT_EQ(Clones(), 1);

  // Every picture of the registry is drawn, each family's tiers all different.
  GameAssets* a = GameAssets::i();
  ASSERT_NE(a, nullptr);
  const lh::SpriteRef all[] = {a->s_ExtraHealth_1, a->s_ExtraHealth_2, a->s_ExtraHealth_3, a->s_ExtraHealth_4,
                               a->s_ExtraMoney_1,  a->s_ExtraMoney_2,  a->s_ExtraMoney_3,  a->s_ExtraMoney_4,
                               a->s_Speed,         a->s_JumpCooldown,  a->s_MoneyBag,      a->s_WhiteBoi,
                               a->s_RedBoi,        a->s_PurpleBoi,     a->s_DarkBlueBoi,   a->s_SkyBlueBoi,
                               a->s_LimeBoi,       a->s_LemonBoi,      a->s_OrangeBoi,     a->s_BrownBoi,
                               a->s_BlackBoi};
  std::set<std::string> paths;
  for (const lh::SpriteRef& s : all) paths.insert(PathOf(s));
  EXPECT_EQ(paths.size(), std::size(all));
  EXPECT_EQ(paths.count("none"), 0u);

  // Destroyed, it is loaded again at the next lookup.
  world.DestroyNow(a->Object());
  EXPECT_EQ(PathOf(Item::GetCustomizationSpriteIndex(0)), "sprites/skin_white.svg");
  EXPECT_EQ(Clones(), 1);
}

}  // namespace
}  // namespace lhtest
