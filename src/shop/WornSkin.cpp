/*
 * Polls the shared skin choice once a frame and changes the object's sprite only when that choice
 * differs from the last one applied, with the sprite found at start as fallback.
 */
#include "shop/WornSkin.h"

#include "platform/Log.h"
#include "platform/Rendering.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "shop/Item.h"
#include "shop/UI_Customizations.h"

void WornSkin::OnStart() {
  if (auto* image = GetComponent<lh::Image>())
    own_ = image->sprite;
  else if (auto* sprite = GetComponent<lh::SpriteDisplay>())
    own_ = sprite->sprite;
  else
    lh::Log::Error("The skin picture " + Object().Path() + " has no Image or SpriteDisplay to dress");
}

void WornSkin::OnFrame() {
  int32_t skin = UI_Customizations::WornSkin();
  if (skin != shown_) Wear(skin);
}

void WornSkin::Wear(int32_t skin) {
  // Noted before the lookup, so a skin without a picture costs one lookup per change, not one per
  // frame.
  shown_ = skin;
  bool valid = skin >= 0 && skin < UI_Customizations::kSkinCount;
  lh::SpriteRef picture = valid ? Item::GetCustomizationSpriteIndex(skin) : own_;
  if (!picture) picture = own_;  // a registry without that picture: the hero's own rather than none
  if (auto* image = GetComponent<lh::Image>())
    image->sprite = picture;
  else if (auto* sprite = GetComponent<lh::SpriteDisplay>())
    sprite->sprite = picture;
}
