#include "shop/UI_Shop.h"

#include <string>

#include "gameflow/GameManager.h"
#include "gameflow/GameRecord.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "player/Jump.h"
#include "player/MainPlayer.h"
#include "ui/UIManager.h"

namespace {

using ItemType = Item::ItemType;

const lh::Color kBoughtGreen{0.0f, 1.0f, 0.0f, 1.0f};

template <class T>
T* ChildComponent(const lh::Transform* parent, std::string_view name) {
  if (!parent) return nullptr;
  const lh::Transform* child = parent->Find(name);
  return child ? child->Object().GetComponent<T>() : nullptr;
}

}  // namespace

void UI_Shop::Authored(lh::Fields& f) { f("shopButtons", shopButtons); }

IShopCustomer* UI_Shop::ShopCustomer() const { return dynamic_cast<IShopCustomer*>(shopCustomer.Get()); }

void UI_Shop::OnCreate() {
  container = GetTransform().Find("container");
  if (container) shopItemTemplate = container->Find("shopItemTemplate");
  if (!shopItemTemplate) {
    lh::Log::Error("The shop " + Object().Path() + " has no container/shopItemTemplate child");
    return;
  }
  shopItemTemplate->Object().SetActive(true);
}

void UI_Shop::OnStart() {
  const ItemType firstTiers[4] = {ItemType::ExtraHealth_1, ItemType::ExtraMoney_1, ItemType::Invincibility_1,
                                  ItemType::SuperJumpCooldown_1};
  for (int32_t row = 0; row < 4; ++row)
    if (auto* cost = ChildComponent<lh::RichTextLabel>(Row(row), "costText"))
      cost->text = std::to_string(Item::GetCost(firstTiers[row]));
  PlayerInventroy();
  Hide();
}

void UI_Shop::Show() {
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
  return name && index >= 0 && index < 4 && name->text == kRowNames[index];
}

void UI_Shop::SetParm(int32_t index, std::string_view teir, ItemType inType) {
  lh::Transform* row = Row(index);
  if (!row) return;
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
  if (!customer->TypeSpendMoneyAmount(Item::GetCost(itemType))) return false;
  customer->BoughtItem(itemType);
  return true;
}

void UI_Shop::Buy(int32_t row, ItemType buys, std::string_view mark, ItemType shows) {
  if (TryBuyItem(buys)) SetParm(row, mark, shows);
}

// Each family's tier follows the value its purchases produce; a value between the tiers the
// purchases make (an unexpected start value, a hand-edited save) buys nothing.

void UI_Shop::BuyHealth() {
  if (!RowMatches(kHealthRow)) return;
  const MainPlayer* player = GameManager::MainPlayer();
  if (!player) return;
  int32_t hp = player->GetMaxHitPoints();
  if (hp <= 119)
    Buy(kHealthRow, ItemType::ExtraHealth_1, "Teir1", ItemType::ExtraHealth_2);
  else if (hp <= 139)
    Buy(kHealthRow, ItemType::ExtraHealth_2, "Teir2", ItemType::ExtraHealth_3);
  else if (hp <= 169)
    Buy(kHealthRow, ItemType::ExtraHealth_3, "Teir3", ItemType::ExtraHealth_4);
  else if (hp <= 299)
    Buy(kHealthRow, ItemType::ExtraHealth_4, "Teir4", ItemType::ExtraHealth_4);
}

void UI_Shop::BuyExtraMoney() {
  if (!RowMatches(kMoneyRow)) return;
  int32_t multiplier = MainPlayer::extraMoneyMultiplier;
  if (multiplier <= 1)
    Buy(kMoneyRow, ItemType::ExtraMoney_1, "Teir1", ItemType::ExtraMoney_2);
  else if (multiplier == 2)
    Buy(kMoneyRow, ItemType::ExtraMoney_2, "Teir2", ItemType::ExtraMoney_3);
  else if (multiplier == 3)
    Buy(kMoneyRow, ItemType::ExtraMoney_3, "Teir3", ItemType::ExtraMoney_4);
  else if (multiplier == 4)
    Buy(kMoneyRow, ItemType::ExtraMoney_4, "Teir4", ItemType::ExtraMoney_4);
}

void UI_Shop::ButInvincibility() {
  if (!RowMatches(kInvincibilityRow)) return;
  float seconds = UIManager::maxTime;
  if (seconds == 3.0f)
    Buy(kInvincibilityRow, ItemType::Invincibility_1, "Teir1", ItemType::Invincibility_2);
  else if (seconds == 4.0f)
    Buy(kInvincibilityRow, ItemType::Invincibility_2, "Teir2", ItemType::Invincibility_3);
  else if (seconds == 5.0f)
    Buy(kInvincibilityRow, ItemType::Invincibility_3, "Teir3", ItemType::Invincibility_4);
  else if (seconds == 6.0f)
    Buy(kInvincibilityRow, ItemType::Invincibility_4, "Teir4", ItemType::Invincibility_4);
}

void UI_Shop::ButSuperJumpCooldown() {
  if (!RowMatches(kSuperJumpRow)) return;
  const MainPlayer* player = GameManager::MainPlayer();
  const Jump* jump = player ? player->GetComponent<Jump>() : nullptr;
  if (!jump) return;
  // Single-precision steps of 0.05 from 1.3 hit 1.25 and 1.2 exactly, then land near 1.15.
  float cooldown = jump->superJumpCooldown;
  double wide = cooldown;
  if (cooldown == 1.3f)
    Buy(kSuperJumpRow, ItemType::SuperJumpCooldown_1, "Teir1", ItemType::SuperJumpCooldown_2);
  else if (cooldown == 1.25f)
    Buy(kSuperJumpRow, ItemType::SuperJumpCooldown_2, "Teir2", ItemType::SuperJumpCooldown_3);
  else if (cooldown == 1.2f)
    Buy(kSuperJumpRow, ItemType::SuperJumpCooldown_3, "Teir3", ItemType::SuperJumpCooldown_4);
  else if (wide > 1.14 && wide < 1.16)
    Buy(kSuperJumpRow, ItemType::SuperJumpCooldown_4, "Teir4", ItemType::SuperJumpCooldown_4);
}

void UI_Shop::PlayerInventroy() {
  PlayerData saved = GameRecord::Load();
  const MainPlayer* player = GameManager::MainPlayer();

  // Every test that holds turns its mark green; the last one decides the price and picture.
  struct Test {
    bool holds;
    const char* mark;
    ItemType shows;
  };
  auto restore = [this](int32_t row, const Test (&tests)[4]) {
    if (!RowMatches(row)) return;
    for (const Test& t : tests)
      if (t.holds) SetParm(row, t.mark, t.shows);
  };

  if (player) {
    int32_t hp = player->GetMaxHitPoints();
    restore(kHealthRow, {{hp > 100, "Teir1", ItemType::ExtraHealth_2},
                         {hp > 120, "Teir2", ItemType::ExtraHealth_3},
                         {hp > 210, "Teir3", ItemType::ExtraHealth_4},
                         {hp > 260, "Teir4", ItemType::ExtraHealth_4}});
  }

  int32_t multiplier = MainPlayer::extraMoneyMultiplier;
  restore(kMoneyRow, {{multiplier > 1, "Teir1", ItemType::ExtraMoney_2},
                      {multiplier > 2, "Teir2", ItemType::ExtraMoney_3},
                      {multiplier > 3, "Teir3", ItemType::ExtraMoney_4},
                      {multiplier > 4, "Teir4", ItemType::ExtraMoney_4}});

  float seconds = saved.InvincibilityTime;
  restore(kInvincibilityRow, {{seconds > 3.0f, "Teir1", ItemType::Invincibility_2},
                              {seconds > 4.0f, "Teir2", ItemType::Invincibility_3},
                              {seconds > 5.0f, "Teir3", ItemType::Invincibility_4},
                              {seconds > 6.0f, "Teir4", ItemType::Invincibility_4}});

  // Either the live cooldown or the saved one counts; without a jump controller, the saved one.
  const Jump* jump = player ? player->GetComponent<Jump>() : nullptr;
  float live = jump ? jump->superJumpCooldown : saved.superJumpCooldown;
  float stored = saved.superJumpCooldown;
  auto below = [&](float bound) { return live < bound || stored < bound; };
  restore(kSuperJumpRow, {{below(1.3f), "Teir1", ItemType::SuperJumpCooldown_2},
                          {below(1.25f), "Teir2", ItemType::SuperJumpCooldown_3},
                          {below(1.2f), "Teir3", ItemType::SuperJumpCooldown_4},
                          {static_cast<double>(live) < 1.12 || static_cast<double>(stored) < 1.12, "Teir4",
                           ItemType::SuperJumpCooldown_4}});
}
