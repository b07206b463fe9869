// The upgrade shop screen: four rows (extra health, money multiplier, invincibility, super-jump
// cooldown), each showing the next tier's price and picture and four tier marks. The shop keeps
// no record of its own: the tier reached is read from the player's values (and, when the screen
// first starts, from the save), so what the buyer's purchase changes is what the row shows next.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Transform.h"
#include "shop/IShopCustomer.h"
#include "shop/Item.h"

class UI_Shop : public lh::Behaviour {
 public:
  static constexpr int32_t kHealthRow = 0, kMoneyRow = 1, kInvincibilityRow = 2, kSuperJumpRow = 3;
  // What each row's "itemName" must read; a row that reads otherwise is left alone.
  static constexpr std::string_view kRowNames[4] = {"Extra Health", "Extra Money", "Invincibility++",
                                                     "SJumpCooldown--"};

  lh::Ref<lh::Transform> container;         // child "container", found at creation
  lh::Ref<lh::Transform> shopItemTemplate;  // child "shopItemTemplate" of the container
  std::vector<lh::Ref<lh::Transform>> shopButtons;  // authored: the rows, in the order above
  // The buyer (the main player), bound by Show. A handle: a destroyed player leaves no buyer.
  lh::Ref<lh::Component> shopCustomer;

  IShopCustomer* ShopCustomer() const;

  // Creation hook: finds the container and the item template and activates the template.
  void OnCreate() override;
  // Start hook (the first time the screen is active): the first tier's prices, the rows
  // restored from the player and the save, then the screen hidden.
  void OnStart() override;

  // Binds the main player as the buyer and shows the screen.
  void Show();
  void Hide();
  // Each buys the next tier of its family, when the row is the expected one, the value read
  // matches a tier and the buyer can pay; the row then shows the tier after it.
  void BuyHealth();
  void BuyExtraMoney();
  void ButInvincibility();
  void ButSuperJumpCooldown();
  // Turns green the mark of every tier the player's values show as bought.
  void PlayerInventroy();
  // Row `index` shows `inType`'s price and picture, and its mark named `teir` turns green.
  void SetParm(int32_t index, std::string_view teir, Item::ItemType inType);
  // Charges the buyer the item's price and hands the item over; false (nothing charged or
  // given) when the buyer cannot pay or there is none.
  bool TryBuyItem(Item::ItemType itemType);

  void Authored(lh::Fields& f) override;

 private:
  lh::Transform* Row(int32_t index) const;
  bool RowMatches(int32_t index) const;
  void Buy(int32_t row, Item::ItemType buys, std::string_view mark, Item::ItemType shows);
};
