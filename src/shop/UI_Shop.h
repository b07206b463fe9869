// The upgrade shop screen: four rows (extra health, money multiplier, invincibility, super-jump
// cooldown), each showing the next tier's price and picture and four tier marks. The shop keeps
// no record of its own: the tier reached is read from the player's values (and, when the screen
// first starts, from the save), so what the buyer's purchase changes is what the row shows next.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Transform.h"
#include "shop/IShopCustomer.h"
#include "shop/Item.h"
#include "shop/ShopFeedback.h"

class UI_Shop : public lh::Behaviour {
 public:
  static constexpr int32_t kHealthRow = 0, kMoneyRow = 1, kInvincibilityRow = 2, kSuperJumpRow = 3;
  // What each row's "itemName" must read; a row that reads otherwise is left alone.
  static constexpr std::string_view kRowNames[4] = {"Extra Health", "Extra Money", "Invincibility++",
                                                     "SJumpCooldown--"};

  // --- Authored (the level file's names): the rows ---
  std::vector<lh::Ref<lh::Transform>> shopButtons;  // the rows, in the order above

  // --- Authored: the looks of the rows ---
  // Besides the children the rows need, a row may have "coin" (the picture by the price),
  // "boughtOut" (shown in place of the price once the family has all four tiers) and "nextTier",
  // a label the shop keeps saying what a press gives ("+20 max HP: 100 → 120"), or that the
  // family is bought out. The names in "itemName" are the shop's keys, not words for a player:
  // the rows hide them and show a title of their own.
  lh::Ref<lh::AudioChannel> feedbackSource;  // plays the two sounds below
  lh::SoundRef boughtSound;                  // a tier bought
  lh::SoundRef refusedSound;                 // a press that buys nothing: too dear, or nothing for sale
  lh::Color affordableColor = shop_feedback::kAffordable;
  lh::Color unaffordableColor = shop_feedback::kUnaffordable;
  lh::Color refusedColor = shop_feedback::kRefused;

  // --- Run state ---
  lh::Ref<lh::Transform> container;         // child "container", found at creation
  lh::Ref<lh::Transform> shopItemTemplate;  // child "shopItemTemplate" of the container
  // The buyer (the main player), bound by Show. A handle: a destroyed player leaves no buyer.
  lh::Ref<lh::Component> shopCustomer;

  // What a row sells next: the tier bought, the mark it turns green and what the row shows after.
  struct Offer {
    Item::ItemType buys;
    std::string_view mark;
    Item::ItemType shows;
  };

  IShopCustomer* ShopCustomer() const;

  // Creation hook: finds the container and the item template and activates the template.
  void OnCreate() override;
  // Start hook (the first time the screen is active): the first tier's prices, the rows
  // restored from the player and the save, then the screen hidden.
  void OnStart() override;
  // Frame step, while the screen shows: the main player is bound as the buyer if the screen was
  // opened without Show, and each row shows whether its price can be paid, a refusal, or that
  // the family is bought out.
  void OnFrame() override;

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

  // The tier a buy operation of `row` would buy now, from the value it reads; none when the
  // value matches no tier (bought out, or a value the purchases never produce).
  std::optional<Offer> OfferOf(int32_t row) const;
  // Whether the family of `row` has every tier: its value is at or past the fourth tier's.
  bool BoughtOut(int32_t row) const;
  // The tiers bought per family as the restore reads the player's live values, rows in order.
  static std::array<int32_t, 4> TiersBought();

  void Authored(lh::Fields& f) override;

 private:
  lh::Transform* Row(int32_t index) const;
  bool RowMatches(int32_t index) const;
  // Buys the row's offer; a press that buys nothing is answered with a refusal.
  void Buy(int32_t row);
  void Refuse(int32_t row);
  void ShowRow(int32_t row, float dt);
  // Writes each row's "nextTier" when what it should say has changed.
  void DescribeRows();
  // What the row's "nextTier" says now, from the tier a press buys and what buying it does.
  void DescribeNextTier(int32_t row, std::span<char> out) const;

  std::array<PriceShake, 4> shakes_;  // one per row's "costText"
};
