#include "shop/UI_Customizations.h"

#include "gameflow/GameManager.h"
#include "gameflow/GameRecord.h"
#include "platform/Log.h"
#include "platform/Rendering.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "player/MainPlayer.h"

void UI_Customizations::Authored(lh::Fields& f) { f("customizeButtons", customizeButtons); }

IShopCustomer* UI_Customizations::ShopCustomer() const {
  return dynamic_cast<IShopCustomer*>(shopCustomer.Get());
}

void UI_Customizations::OnCreate() {
  shopCustomer = GameManager::MainPlayer();
  container = GetTransform().Find("container");
  if (container) customizeItemTemplate = container->Find("shopItemTemplate");
  for (int32_t i = 0; i < kSkinCount; ++i)
    SetCaption(i, std::to_string(Item::GetCustomizationCost(Item::GetCustomizationCostIndex(i))));
  templatesBought.reserve(kSkinCount);
  Hide();
}

void UI_Customizations::OnStart() {
  templatesBought.insert(templatesBought.end(), kSkinCount, -1);
  PlayerData saved = GameRecord::Load();
  templateEquipped = saved.templateEquipped;
  for (int32_t i = 0; i < kSkinCount; ++i)
    if (saved.templatesBought[i] == i) templatesBought[i] = i;
  PlayerInventroy();
  if (customizeItemTemplate) customizeItemTemplate->Object().SetActive(true);
}

void UI_Customizations::Hide() { Object().SetActive(false); }

bool UI_Customizations::Usable(int32_t index) const {
  if (!StaticsLoaded()) {
    lh::Log::Error("The skins screen was used before its first showing");
    return false;
  }
  if (index < 0 || index >= kSkinCount) {
    lh::Log::Error(lh::Concat("Skin button ", index, " does not exist (positions are 0 to 9)"));
    return false;
  }
  return true;
}

void UI_Customizations::SetCaption(int32_t index, const std::string& text) {
  if (index < 0 || static_cast<size_t>(index) >= customizeButtons.size()) return;
  const lh::Transform* button = customizeButtons[index].Get();
  const lh::Transform* caption = button ? button->Find("costText") : nullptr;
  if (auto* label = caption ? caption->Object().GetComponent<lh::RichTextLabel>() : nullptr) label->text = text;
}

void UI_Customizations::Dress(int32_t index) {
  MainPlayer* player = GameManager::MainPlayer();
  if (auto* sprite = player ? player->GetComponent<lh::SpriteDisplay>() : nullptr)
    sprite->sprite = Item::GetCustomizationSpriteIndex(index);
}

void UI_Customizations::PlayerInventroy() {
  for (int32_t i = 0; i < kSkinCount && static_cast<size_t>(i) < templatesBought.size(); ++i)
    if (templatesBought[i] == i) SetCaption(i, blank);
  if (templateEquipped == -1) return;
  if (templateEquipped < 0 || templateEquipped >= kSkinCount) {
    // Only a hand-edited save gets here: keep the character's own picture rather than none.
    lh::Log::Error(lh::Concat("The save wears skin ", templateEquipped, ", which is no skin position; none is worn"));
    return;
  }
  Dress(templateEquipped);
  SetCaption(templateEquipped, equipped);
}

bool UI_Customizations::TryBuyItem(Item::CustomItemType itemType) {
  IShopCustomer* customer = ShopCustomer();
  if (!customer) {
    lh::Log::Error("The skins screen has no buyer: the game manager must be created before it");
    return false;
  }
  if (!customer->TypeSpendMoneyAmount(Item::GetCustomizationCost(itemType))) return false;
  customer->BoughtItem(itemType);  // puts the skin on the character
  return true;
}

void UI_Customizations::Buy(int32_t index) {
  if (!Usable(index)) return;
  if (templatesBought[index] != -1) {
    EquipItem(index);
    return;
  }
  if (!TryBuyItem(Item::GetCustomizationCostIndex(index))) {
    EquipItem(index);  // still not bought: changes nothing
    return;
  }
  templatesBought[index] = index;
  // The old caption is blanked first, so the new one reads "Equipped" whatever the old one was.
  if (templateEquipped != -1) SetCaption(templateEquipped, blank);
  SetCaption(index, equipped);
  templateEquipped = index;
}

void UI_Customizations::EquipItem(int32_t index) {
  if (!Usable(index) || templatesBought[index] != index) return;
  if (templateEquipped != -1) SetCaption(templateEquipped, blank);
  Dress(index);
  SetCaption(index, equipped);
  templateEquipped = index;
}
