#include "shop/UI_Shop.h"

#include <cstdio>
#include <string>

#include "gameflow/GameManager.h"
#include "gameflow/GameRecord.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/Ui.h"
#include "player/Jump.h"
#include "player/MainPlayer.h"
#include "ui/UIManager.h"

namespace {

using ItemType = Item::ItemType;

const lh::Color kBoughtGreen{0.0f, 1.0f, 0.0f, 1.0f};
// Names of child objects that SetParm looks up under a row. OfferOf repeats them as literals, so a
// renamed mark has to change in both places and in the scene.
constexpr std::string_view kMarks[4] = {"Teir1", "Teir2", "Teir3", "Teir4"};
// What a row shows once each tier is bought: the next tier, and the last again after it.
constexpr ItemType kShowsAfter[4][4] = {
    {ItemType::ExtraHealth_2, ItemType::ExtraHealth_3, ItemType::ExtraHealth_4, ItemType::ExtraHealth_4},
    {ItemType::ExtraMoney_2, ItemType::ExtraMoney_3, ItemType::ExtraMoney_4, ItemType::ExtraMoney_4},
    {ItemType::Invincibility_2, ItemType::Invincibility_3, ItemType::Invincibility_4, ItemType::Invincibility_4},
    {ItemType::SuperJumpCooldown_2, ItemType::SuperJumpCooldown_3, ItemType::SuperJumpCooldown_4,
     ItemType::SuperJumpCooldown_4}};

// The tier (0 to 3) of an item within its family, whose first tier is `first`.
int32_t TierOf(ItemType item, ItemType first) { return static_cast<int32_t>(item) - static_cast<int32_t>(first); }

using shop_feedback::Child;
using shop_feedback::ChildComponent;

// Null when there is no player or the player has no Jump; callers treat the two alike.
const Jump* PlayerJump() {
  const MainPlayer* player = GameManager::MainPlayer();
  return player ? player->GetComponent<Jump>() : nullptr;
}

// The restore's four tests of each family on one value, in tier order: which marks are green.
using Held = std::array<bool, 4>;
// The tests are strict, so 100 holds nothing, while 140 passes the first two and gives two green
// marks.
Held HealthHeld(int32_t hp) { return {hp > 100, hp > 120, hp > 210, hp > 260}; }
// A multiplier of 3 passes the first two tests, and all four need at least 5.
Held MoneyHeld(int32_t multiplier) { return {multiplier > 1, multiplier > 2, multiplier > 3, multiplier > 4}; }
// Exactly 3 seconds holds nothing; 5 seconds holds two tiers, matching the third tier that OfferOf
// sells at that value.
Held InvincibilityHeld(float seconds) { return {seconds > 3.0f, seconds > 4.0f, seconds > 5.0f, seconds > 6.0f}; }
// Single-precision for the first three, double precision for the last.
Held SuperJumpHeld(float cooldown) {
  // Here a lower value means more tiers: 1.2f passes the first two tests but not the third, and a
  // value near 1.15 passes three, because the fourth needs less than 1.12.
  return {cooldown < 1.3f, cooldown < 1.25f, cooldown < 1.2f, static_cast<double>(cooldown) < 1.12};
}

// The restore's reading of the live values, row by row; nothing held without a player.
Held LiveHeld(int32_t row) {
  const MainPlayer* player = GameManager::MainPlayer();
  const Jump* jump = PlayerJump();
  switch (row) {
    case UI_Shop::kHealthRow:
      return player ? HealthHeld(player->GetMaxHitPoints()) : Held{};
    case UI_Shop::kMoneyRow:
      return MoneyHeld(MainPlayer::extraMoneyMultiplier);
    case UI_Shop::kInvincibilityRow:
      return InvincibilityHeld(UIManager::maxTime);
    case UI_Shop::kSuperJumpRow:
      return jump ? SuperJumpHeld(jump->OwnedCooldown()) : Held{};
    default:
      return {};
  }
}

}  // namespace

void UI_Shop::Authored(lh::Fields& f) {
  LH_FIELDS(f, shopButtons, feedbackSource, boughtSound, refusedSound, affordableColor, unaffordableColor,
            refusedColor);
}

IShopCustomer* UI_Shop::ShopCustomer() const { return dynamic_cast<IShopCustomer*>(shopCustomer.Get()); }

void UI_Shop::OnCreate() {
  container = GetTransform().Find("container");
  if (container) shopItemTemplate = container->Find("shopItemTemplate");
  if (!shopItemTemplate) {
    lh::Log::Error("The shop " + Object().Path() + " has no container/shopItemTemplate child");
  } else {
    shopItemTemplate->Object().SetActive(true);
  }
  for (int32_t row = 0; row < 4; ++row) shakes_[row].Bind(ChildComponent<lh::RichTextLabel>(Row(row), "costText"));
}

void UI_Shop::OnStart() {
  const ItemType firstTiers[4] = {ItemType::ExtraHealth_1, ItemType::ExtraMoney_1, ItemType::Invincibility_1,
                                  ItemType::SuperJumpCooldown_1};
  for (int32_t row = 0; row < 4; ++row)
    if (auto* cost = ChildComponent<lh::RichTextLabel>(Row(row), "costText"))
      cost->text = std::to_string(Item::GetCost(firstTiers[row]));
  PlayerInventroy();
  DescribeRows();
  Hide();
}

void UI_Shop::Show() {
  // Rebound at every opening, so a player created since the last one becomes the buyer.
  shopCustomer = GameManager::MainPlayer();
  if (!shopCustomer) lh::Log::Error("The shop opened with no main player to buy for");
  Object().SetActive(true);
}

void UI_Shop::Hide() { Object().SetActive(false); }

lh::Transform* UI_Shop::Row(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= shopButtons.size()) return nullptr;
  return shopButtons[index].Get();
}

bool UI_Shop::RowMatches(int32_t index) const {
  const auto* name = ChildComponent<lh::RichTextLabel>(Row(index), "itemName");
  // The index test keeps kRowNames in bounds, and the text must match exactly, capitals and
  // symbols included.
  return name && index >= 0 && index < 4 && name->text == kRowNames[index];
}

void UI_Shop::SetParm(int32_t index, std::string_view teir, ItemType inType) {
  lh::Transform* row = Row(index);
  if (!row) return;
  // Price, picture and mark are looked up separately, so a row lacking one still gets the others.
  if (auto* cost = ChildComponent<lh::RichTextLabel>(row, "costText")) cost->text = std::to_string(Item::GetCost(inType));
  if (auto* image = ChildComponent<lh::Image>(row, "itemImage")) image->sprite = Item::GetSprite(inType);
  if (auto* mark = ChildComponent<lh::Image>(row, teir)) mark->color = kBoughtGreen;
}

bool UI_Shop::TryBuyItem(ItemType itemType) {
  IShopCustomer* customer = ShopCustomer();
  if (!customer) {
    lh::Log::Error("The shop has no buyer: the control that opens it must call UI_Shop.Show");
    return false;
  }
  // A refused payment returns before BoughtItem, so the value OfferOf reads is not moved by a
  // purchase that was never paid for.
  if (!customer->TypeSpendMoneyAmount(Item::GetCost(itemType))) return false;
  customer->BoughtItem(itemType);
  return true;
}

// Each family's tier follows the value its purchases produce; a value between the tiers the
// purchases make (an unexpected start value, a hand-edited save) buys nothing.
std::optional<UI_Shop::Offer> UI_Shop::OfferOf(int32_t row) const {
  switch (row) {
    case kHealthRow: {
      const MainPlayer* player = GameManager::MainPlayer();
      if (!player) return std::nullopt;
      int32_t hp = player->GetMaxHitPoints();
      if (hp <= 119) return Offer{ItemType::ExtraHealth_1, "Teir1", ItemType::ExtraHealth_2};
      if (hp <= 139) return Offer{ItemType::ExtraHealth_2, "Teir2", ItemType::ExtraHealth_3};
      if (hp <= 169) return Offer{ItemType::ExtraHealth_3, "Teir3", ItemType::ExtraHealth_4};
      if (hp <= 299) return Offer{ItemType::ExtraHealth_4, "Teir4", ItemType::ExtraHealth_4};
      return std::nullopt;
    }
    case kMoneyRow: {
      int32_t multiplier = MainPlayer::extraMoneyMultiplier;
      if (multiplier <= 1) return Offer{ItemType::ExtraMoney_1, "Teir1", ItemType::ExtraMoney_2};
      if (multiplier == 2) return Offer{ItemType::ExtraMoney_2, "Teir2", ItemType::ExtraMoney_3};
      if (multiplier == 3) return Offer{ItemType::ExtraMoney_3, "Teir3", ItemType::ExtraMoney_4};
      if (multiplier == 4) return Offer{ItemType::ExtraMoney_4, "Teir4", ItemType::ExtraMoney_4};
      return std::nullopt;
    }
    case kInvincibilityRow: {
      float seconds = UIManager::maxTime;
      if (seconds == 3.0f) return Offer{ItemType::Invincibility_1, "Teir1", ItemType::Invincibility_2};
      if (seconds == 4.0f) return Offer{ItemType::Invincibility_2, "Teir2", ItemType::Invincibility_3};
      if (seconds == 5.0f) return Offer{ItemType::Invincibility_3, "Teir3", ItemType::Invincibility_4};
      if (seconds == 6.0f) return Offer{ItemType::Invincibility_4, "Teir4", ItemType::Invincibility_4};
      return std::nullopt;
    }
    case kSuperJumpRow: {
      const Jump* jump = PlayerJump();
      if (!jump) return std::nullopt;
      // Single-precision steps of 0.05 from 1.3 hit 1.25 and 1.2 exactly, then land near 1.15.
      float cooldown = jump->OwnedCooldown();
      double wide = cooldown;
      if (cooldown == 1.3f) return Offer{ItemType::SuperJumpCooldown_1, "Teir1", ItemType::SuperJumpCooldown_2};
      if (cooldown == 1.25f) return Offer{ItemType::SuperJumpCooldown_2, "Teir2", ItemType::SuperJumpCooldown_3};
      if (cooldown == 1.2f) return Offer{ItemType::SuperJumpCooldown_3, "Teir3", ItemType::SuperJumpCooldown_4};
      if (wide > 1.14 && wide < 1.16)
        return Offer{ItemType::SuperJumpCooldown_4, "Teir4", ItemType::SuperJumpCooldown_4};
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

// Nothing left to sell and the fourth mark held: a value between tiers is not "bought out".
bool UI_Shop::BoughtOut(int32_t row) const { return !OfferOf(row) && LiveHeld(row)[3]; }

// Counts the marks held in each row; a multiplier of 3, for example, puts 2 in the money entry.
std::array<int32_t, 4> UI_Shop::TiersBought() {
  std::array<int32_t, 4> tiers{};
  for (int32_t row = 0; row < 4; ++row)
    for (bool held : LiveHeld(row)) tiers[row] += held ? 1 : 0;
  return tiers;
}

void UI_Shop::Buy(int32_t row) {
  std::optional<Offer> offer = OfferOf(row);
  if (!offer) {
    if (!BoughtOut(row)) Refuse(row);  // nothing for sale at this value: say so
    return;
  }
  if (!TryBuyItem(offer->buys)) {
    Refuse(row);
    return;
  }
  SetParm(row, offer->mark, offer->shows);
  DescribeRows();
  shop_feedback::Play(feedbackSource.Get(), boughtSound);
}

// Indexes shakes_ unchecked, so row must be 0 to 3; the four public buy methods pass only the row
// constants.
void UI_Shop::Refuse(int32_t row) {
  shakes_[row].Start();
  shop_feedback::Play(feedbackSource.Get(), refusedSound);
}

void UI_Shop::BuyHealth() {
  // The name check stops a press from selling health when the authored list has another row in
  // this position.
  if (RowMatches(kHealthRow)) Buy(kHealthRow);
}

void UI_Shop::BuyExtraMoney() {
  if (RowMatches(kMoneyRow)) Buy(kMoneyRow);
}

void UI_Shop::ButInvincibility() {
  if (RowMatches(kInvincibilityRow)) Buy(kInvincibilityRow);
}

void UI_Shop::ButSuperJumpCooldown() {
  if (RowMatches(kSuperJumpRow)) Buy(kSuperJumpRow);
}

void UI_Shop::OnFrame() {
  if (!ShopCustomer()) shopCustomer = GameManager::MainPlayer();  // opened without Show
  float dt = GetWorld().GetTime().Delta();
  for (int32_t row = 0; row < 4; ++row) ShowRow(row, dt);
  DescribeRows();  // the values can change while the screen shows (a purchase, a save read)
}

void UI_Shop::DescribeRows() {
  for (int32_t row = 0; row < 4; ++row) {
    auto* label = RowMatches(row) ? ChildComponent<lh::TextLabel>(Row(row), "nextTier") : nullptr;
    if (!label) continue;
    char said[128];
    DescribeNextTier(row, said);
    if (label->text != said) label->text = said;  // no new string while nothing changes
  }
}

// Each text is worked out from what the purchase does: the player's tier tables, and the jump
// controller's step for the cooldown. The cooldown is the one the player owns, as the shop sells
// it, never a run's shrunk one.
void UI_Shop::DescribeNextTier(int32_t row, std::span<char> out) const {
  constexpr const char* kTo = "\u2192";
  std::optional<Offer> offer = OfferOf(row);
  // Bought out, or (a hand-edited save) a value between the tiers that nothing is sold for.
  const char* none = BoughtOut(row) ? "Fully upgraded: " : "No tier for sale: ";
  out[0] = '\0';
  switch (row) {
    case kHealthRow: {
      const MainPlayer* player = GameManager::MainPlayer();
      if (!player) return;
      int32_t hp = player->GetMaxHitPoints();
      if (!offer) {
        std::snprintf(out.data(), out.size(), "%s%d max HP", none, hp);
        return;
      }
      const MainPlayer::HealthTier& tier = MainPlayer::kHealthTiers[TierOf(offer->buys, ItemType::ExtraHealth_1)];
      int32_t after = hp < tier.below ? hp + tier.add : hp;
      std::snprintf(out.data(), out.size(), "+%d max HP: %d %s %d", after - hp, hp, kTo, after);
      return;
    }
    case kMoneyRow: {
      int32_t multiplier = MainPlayer::extraMoneyMultiplier;
      if (!offer) {
        std::snprintf(out.data(), out.size(), "%senemies pay \u00d7%d", none, multiplier);
        return;
      }
      int32_t after = MainPlayer::kMoneyMultipliers[TierOf(offer->buys, ItemType::ExtraMoney_1)];
      std::snprintf(out.data(), out.size(), "Money enemies pay \u00d7%d %s \u00d7%d", multiplier, kTo, after);
      return;
    }
    case kInvincibilityRow: {
      float seconds = UIManager::maxTime;
      if (!offer) {
        std::snprintf(out.data(), out.size(), "%sshield lasts %g s", none, seconds);
        return;
      }
      float after = MainPlayer::kInvincibilitySeconds[TierOf(offer->buys, ItemType::Invincibility_1)];
      std::snprintf(out.data(), out.size(), "Shield lasts %g s %s %g s", seconds, kTo, after);
      return;
    }
    case kSuperJumpRow: {
      const Jump* jump = PlayerJump();
      if (!jump) return;
      float cooldown = jump->OwnedCooldown();
      if (!offer) {
        std::snprintf(out.data(), out.size(), "%scooldown %.2f s", none, cooldown);
        return;
      }
      // Jump::DecreaseJumpCooldown takes one step of airTimeDecrease off, in single precision.
      float after = cooldown - jump->airTimeDecrease;
      std::snprintf(out.data(), out.size(), "Cooldown %.2f s %s %.2f s", cooldown, kTo, after);
      return;
    }
    default:
      return;
  }
}

void UI_Shop::ShowRow(int32_t row, float dt) {
  if (!RowMatches(row)) return;
  const lh::Transform* r = Row(row);
  bool out = BoughtOut(row);
  shop_feedback::SetActive(Child(r, "costText"), !out);
  shop_feedback::SetActive(Child(r, "coin"), !out);
  shop_feedback::SetActive(Child(r, "boughtOut"), out);
  auto* cost = ChildComponent<lh::RichTextLabel>(r, "costText");
  bool refusing = shakes_[row].Update(dt);
  if (!cost) return;
  std::optional<Offer> offer = OfferOf(row);
  // Without an offer the price lookup is skipped and the row counts as unaffordable; cash equal to
  // the price is enough.
  bool affordable = offer && MainPlayer::cash >= Item::GetCost(offer->buys);
  cost->color = refusing ? refusedColor : affordable ? affordableColor : unaffordableColor;
}

void UI_Shop::PlayerInventroy() {
  PlayerData saved = GameRecord::Load();
  const MainPlayer* player = GameManager::MainPlayer();

  // Every test that holds turns its mark green; the last one decides the price and picture.
  auto restore = [this](int32_t row, const Held& held) {
    if (!RowMatches(row)) return;
    for (int32_t tier = 0; tier < 4; ++tier)
      if (held[tier]) SetParm(row, kMarks[tier], kShowsAfter[row][tier]);
  };
  if (player) restore(kHealthRow, HealthHeld(player->GetMaxHitPoints()));
  restore(kMoneyRow, MoneyHeld(MainPlayer::extraMoneyMultiplier));
  restore(kInvincibilityRow, InvincibilityHeld(saved.InvincibilityTime));
  // Either the live cooldown or the saved one counts; without a jump controller, the saved one.
  const Jump* jump = PlayerJump();
  Held live = SuperJumpHeld(jump ? jump->OwnedCooldown() : saved.superJumpCooldown);
  Held stored = SuperJumpHeld(saved.superJumpCooldown);
  Held either;
  for (int32_t tier = 0; tier < 4; ++tier) either[tier] = live[tier] || stored[tier];
  restore(kSuperJumpRow, either);
}
