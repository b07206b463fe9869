// The skin customization screen: ten skin buttons, by button position. A skin not yet bought is
// bought (when the player can pay) and worn at once; a bought one is worn for free. The skins
// bought and the one worn are shared by the whole program; the save file writes them and this
// screen reads them back at its first showing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Transform.h"
#include "shop/IShopCustomer.h"
#include "shop/Item.h"
#include "shop/ShopFeedback.h"

class MainPlayer;
struct PlayerData;

class UI_Customizations : public lh::Behaviour {
 public:
  static constexpr int32_t kSkinCount = 10;

  // Entry i is i when the skin at button position i is bought, -1 when not; ten entries
  // from the screen's first showing on, none before.
  static inline std::vector<int32_t> templatesBought;
  static inline int32_t templateEquipped = -1;  // button position of the skin worn; -1 for none
  static inline std::string equipped = "Equipped";
  static inline std::string blank = "";

  // --- Authored (the level file's names): the buttons ---
  std::vector<lh::Ref<lh::Transform>> customizeButtons;  // the ten buttons by position

  // --- Authored: the looks of the buttons ---
  // A button's own image is its card, tinted wornCardColor while its skin is worn. Besides
  // "costText" a button may have "coin" (by the price, until bought) and "owned" (on a bought
  // skin that is not worn).
  lh::Ref<lh::AudioChannel> feedbackSource;  // plays the two sounds below
  lh::SoundRef boughtSound;                  // a skin bought
  lh::SoundRef refusedSound;                 // a skin too dear
  lh::Color affordableColor = shop_feedback::kAffordable;
  lh::Color unaffordableColor = shop_feedback::kUnaffordable;
  lh::Color refusedColor = shop_feedback::kRefused;
  lh::Color equippedColor = shop_feedback::kGood;
  lh::Color wornCardColor{0.173f, 0.49f, 0.306f, 1.0f};  // #2C7D4E

  // --- Run state ---
  lh::Ref<lh::Transform> container;              // child "container", found at creation
  lh::Ref<lh::Transform> customizeItemTemplate;  // child "shopItemTemplate" of the container
  // The buyer (the main player), bound at creation, or at the first showing when the game
  // manager comes later in the level. A handle: a destroyed player leaves no buyer.
  lh::Ref<lh::Component> shopCustomer;

  // Whether the statics hold the real state yet (the screen has been shown once).
  static bool StaticsLoaded() { return templatesBought.size() >= kSkinCount; }

  // The skin worn from launch: the one the save has on, when it is bought there. Until the
  // screen's first showing the statics say "nothing worn", so the game manager's load puts it
  // on the character here; the screen takes over at its first showing. In a level entered
  // after that, the character wears the session's choice.
  static void WearStoredSkin(MainPlayer& player, const PlayerData& saved);
  // The button position of the skin the character wears: the screen's once it has started,
  // before that the one put on from the save (-1 for none).
  static int32_t WornSkin() { return StaticsLoaded() ? templateEquipped : storedSkinWorn; }

  IShopCustomer* ShopCustomer() const;

  // Creation hook (at load): binds the main player as the buyer, writes every button's price
  // and hides the screen. The game manager must have registered the player before.
  void OnCreate() override;
  // Start hook (the first showing): the bought and worn skins from the save (unless an earlier
  // level's screen has read them already), the captions brought in line with them, and the
  // character dressed in the skin worn.
  void OnStart() override;
  // Frame step, while the screen shows: each card shows whether its skin is worn, bought, or
  // can be paid for, and a refusal when it could not.
  void OnFrame() override;

  void Hide();
  // The button at `index`: wears the skin when it is bought, else buys and wears it when the
  // player can pay; nothing otherwise.
  void Buy(int32_t index);
  // Wears the skin at `index` when it is bought.
  void EquipItem(int32_t index);
  // Blanks the captions of the bought skins, marks the worn one and dresses the character in it.
  void PlayerInventroy();
  bool TryBuyItem(Item::CustomItemType itemType);

  void Authored(lh::Fields& f) override;

  static void ResetStatics() {
    templatesBought.clear();
    templateEquipped = -1;
    storedSkinWorn = -1;
  }

 private:
  static inline int32_t storedSkinWorn = -1;  // put on from the save before the first showing

  // Whether `index` is a button position of a started screen (logs when it is not).
  bool Usable(int32_t index) const;
  void SetCaption(int32_t index, const std::string& text);
  void Dress(int32_t index);
  lh::RichTextLabel* Caption(int32_t index) const;

  std::array<PriceShake, kSkinCount> shakes_;      // one per caption
  std::array<lh::Color, kSkinCount> cardColors_{};  // each card's authored colour
};
