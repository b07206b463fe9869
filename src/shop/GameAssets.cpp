/*
 * Hands out one shared registry component: a live handle is returned at once, otherwise the
 * template is loaded and cloned into the current world. Callers get null when no world, template
 * or component is available.
 */
#include "shop/GameAssets.h"

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

GameAssets* GameAssets::i() {
  if (_i) return _i.Get();
  lh::World* world = lh::World::Current();
  if (!world) return nullptr;
  lh::Template registry = world->GetAssets().LoadTemplate("UI/GameAssets/GameObject");
  if (!registry) return nullptr;  // the catalogue logged it
  // A failed attempt leaves _i empty, so the next call tries again.
  if (lh::SceneObject* clone = world->Clone(registry, glm::vec3(0.0f))) _i = clone->GetComponent<GameAssets>();
  if (!_i) lh::Log::Error("The picture registry template carries no GameAssets");
  return _i.Get();
}

void GameAssets::Authored(lh::Fields& f) {
  LH_FIELDS(f, s_ExtraHealth_1, s_ExtraHealth_2, s_ExtraHealth_3, s_ExtraHealth_4, s_ExtraMoney_1, s_ExtraMoney_2,
            s_ExtraMoney_3, s_ExtraMoney_4, s_Speed, s_JumpCooldown, s_MoneyBag, s_WhiteBoi, s_RedBoi, s_PurpleBoi,
            s_DarkBlueBoi, s_SkyBlueBoi, s_LimeBoi, s_LemonBoi, s_OrangeBoi, s_BrownBoi, s_BlackBoi);
}
