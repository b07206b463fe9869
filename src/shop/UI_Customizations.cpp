/*
 * Runs the skin screen from two statics, the bought list and the worn position. Creation binds the
 * buyer, writes the prices and hides the screen; the first showing fills the statics from the save
 * and dresses the character. A press goes through Buy, which either wears a bought skin or charges
 * the buyer and then updates the statics. OnFrame derives the look of the cards from them, and
 * WearStoredSkin dresses the character when a level loads.
 */
#include "shop/UI_Customizations.h"

#include "gameflow/GameManager.h"
#include "gameflow/GameRecord.h"
#include "platform/Log.h"
#include "platform/Rendering.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/Ui.h"
#include "player/MainPlayer.h"

void UI_Customizations::Authored(lh::Fields& f) {
  LH_FIELDS(f, customizeButtons, feedbackSource, boughtSound, refusedSound, affordableColor, unaffordableColor,
            refusedColor, equippedColor, wornCardColor);
}

// The handle holds a plain component, so the buyer interface is reached by a dynamic cast; an
// empty handle gives null, which TryBuyItem reports.
IShopCustomer* UI_Customizations::ShopCustomer() const {
  return dynamic_cast<IShopCustomer*>(shopCustomer.Get());
}

void UI_Customizations::OnCreate() {
  shopCustomer = GameManager::MainPlayer();
  container = GetTransform().Find("container");
  if (container) customizeItemTemplate = container->Find("shopItemTemplate");
  for (int32_t i = 0; i < kSkinCount; ++i) {
    SetCaption(i, std::to_string(Item::GetCustomizationCost(Item::GetCustomizationCostIndex(i))));
    shakes_[i].Bind(Caption(i));
    const lh::Transform* button = static_cast<size_t>(i) < customizeButtons.size() ? customizeButtons[i].Get() : nullptr;
    const lh::Image* card = button ? button->Object().GetComponent<lh::Image>() : nullptr;
    // Read before OnFrame first tints a card, since this is the colour a card returns to when its
    // skin comes off.
    cardColors_[i] = card ? card->color : lh::colors::kWhite;
  }
  // Reserving leaves the size alone, so StaticsLoaded stays false until OnStart assigns the
  // entries, and a list filled by an earlier level keeps its contents.
  templatesBought.reserve(kSkinCount);
  Hide();
}

void UI_Customizations::OnStart() {
  if (!shopCustomer) shopCustomer = GameManager::MainPlayer();  // the game manager came after the screen
  // The lists are the program's: a second level's screen finds them filled by the first level's,
  // with what was bought there (even when the save could not be written).
  if (!StaticsLoaded()) {
    templatesBought.assign(kSkinCount, -1);
    PlayerData saved = GameRecord::Load();
    templateEquipped = saved.templateEquipped;
    // An entry counts only when it equals its own position: 3 saved at position 3 marks that skin
    // bought, while 7 saved there leaves it at -1.
    for (int32_t i = 0; i < kSkinCount; ++i)
      if (saved.templatesBought[i] == i) templatesBought[i] = i;
  }
  PlayerInventroy();
  if (customizeItemTemplate) customizeItemTemplate->Object().SetActive(true);
}

void UI_Customizations::Hide() { Object().SetActive(false); }

// Buy and EquipItem index templatesBought only after this passes, so both its size and the
// position must be checked here.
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

// The range check also covers SetCaption calls made with templateEquipped, which OnStart copies
// from the save as it stands.
lh::RichTextLabel* UI_Customizations::Caption(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= customizeButtons.size()) return nullptr;
  return shop_feedback::ChildComponent<lh::RichTextLabel>(customizeButtons[index].Get(), "costText");
}

void UI_Customizations::SetCaption(int32_t index, const std::string& text) {
  if (lh::RichTextLabel* label = Caption(index)) label->text = text;
}

void UI_Customizations::Dress(int32_t index) {
  MainPlayer* player = GameManager::MainPlayer();
  if (auto* sprite = player ? player->GetComponent<lh::SpriteDisplay>() : nullptr)
    sprite->sprite = Item::GetCustomizationSpriteIndex(index);
}

void UI_Customizations::PlayerInventroy() {
  // Blanking comes before the worn skin is marked, because that skin is usually in the bought list
  // too and would lose its mark the other way round.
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
  // Payment comes first, so a refusal returns before the skin is handed over. The statics are left
  // to Buy.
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
    shakes_[index].Start();
    shop_feedback::Play(feedbackSource.Get(), refusedSound);
    return;
  }
  shop_feedback::Play(feedbackSource.Get(), boughtSound);
  // BoughtItem has already dressed the character, so unlike EquipItem this path changes only the
  // statics and captions.
  templatesBought[index] = index;
  // The old caption is blanked first, so the new one reads "Equipped" whatever the old one was.
  if (templateEquipped != -1) SetCaption(templateEquipped, blank);
  SetCaption(index, equipped);
  templateEquipped = index;
}

void UI_Customizations::EquipItem(int32_t index) {
  if (!Usable(index) || templatesBought[index] != index) return;
  // Blank first, then mark: pressing the skin already worn must end with its caption marked.
  if (templateEquipped != -1) SetCaption(templateEquipped, blank);
  Dress(index);
  SetCaption(index, equipped);
  templateEquipped = index;
}

void UI_Customizations::OnFrame() {
  if (!StaticsLoaded()) return;
  float dt = GetWorld().GetTime().Delta();
  for (int32_t i = 0; i < kSkinCount; ++i) {
    if (static_cast<size_t>(i) >= customizeButtons.size() || !customizeButtons[i]) continue;
    const lh::Transform* button = customizeButtons[i].Get();
    bool bought = templatesBought[i] == i;
    bool worn = templateEquipped == i;
    shop_feedback::SetActive(shop_feedback::Child(button, "coin"), !bought);
    shop_feedback::SetActive(shop_feedback::Child(button, "owned"), bought && !worn);
    if (auto* card = button->Object().GetComponent<lh::Image>()) card->color = worn ? wornCardColor : cardColors_[i];
    bool refusing = shakes_[i].Update(dt);
    lh::RichTextLabel* caption = Caption(i);
    if (!caption) continue;
    bool affordable = MainPlayer::cash >= Item::GetCustomizationCost(Item::GetCustomizationCostIndex(i));
    // Refusal outranks worn, and worn outranks price. With 50 cash and a price of 80, a press
    // shows refusedColor until the shake ends, then unaffordableColor.
    caption->color = refusing ? refusedColor : worn ? equippedColor : affordable ? affordableColor : unaffordableColor;
  }
}

void UI_Customizations::WearStoredSkin(MainPlayer& player, const PlayerData& saved) {
  int32_t worn = -1;
  if (StaticsLoaded()) {
    // A level entered after the screen was shown: the session's choice, which the save may not hold.
    if (templateEquipped >= 0 && templateEquipped < kSkinCount && templatesBought[templateEquipped] == templateEquipped)
      worn = templateEquipped;
  } else {
    int32_t stored = saved.templateEquipped;
    // The range tests come first because they guard the index. A stored 4 is worn only if entry 4
    // holds 4; a stored -1 fails at once and the character keeps its present sprite.
    bool bought = stored >= 0 && stored < kSkinCount && saved.templatesBought[stored] == stored;
    storedSkinWorn = bought ? stored : -1;
    worn = storedSkinWorn;
  }
  if (worn < 0) return;
  if (auto* sprite = player.GetComponent<lh::SpriteDisplay>()) sprite->sprite = Item::GetCustomizationSpriteIndex(worn);
}
