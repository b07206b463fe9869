/*
 * Gives access to a single shared set of sprites, created on demand. The accessor returns the
 * cached component while it lives, and otherwise clones the template and caches the component
 * found on the clone. Callers must handle null, which comes back when there is no current world,
 * no template or no such component.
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
  // On failure the cached reference stays empty, so the next call tries again.
  if (lh::SceneObject* clone = world->Clone(registry, glm::vec3(0.0f))) _i = clone->GetComponent<GameAssets>();
  if (!_i) lh::Log::Error("The picture registry template carries no GameAssets");
  return _i.Get();
}

// Each key repeats its field's name, so renaming a key also means changing the authored data.
void GameAssets::Authored(lh::Fields& f) {
  f("s_ExtraHealth_1", s_ExtraHealth_1);
  f("s_ExtraHealth_2", s_ExtraHealth_2);
  f("s_ExtraHealth_3", s_ExtraHealth_3);
  f("s_ExtraHealth_4", s_ExtraHealth_4);
  f("s_ExtraMoney_1", s_ExtraMoney_1);
  f("s_ExtraMoney_2", s_ExtraMoney_2);
  f("s_ExtraMoney_3", s_ExtraMoney_3);
  f("s_ExtraMoney_4", s_ExtraMoney_4);
  f("s_Speed", s_Speed);
  f("s_JumpCooldown", s_JumpCooldown);
  f("s_MoneyBag", s_MoneyBag);
  f("s_WhiteBoi", s_WhiteBoi);
  f("s_RedBoi", s_RedBoi);
  f("s_PurpleBoi", s_PurpleBoi);
  f("s_DarkBlueBoi", s_DarkBlueBoi);
  f("s_SkyBlueBoi", s_SkyBlueBoi);
  f("s_LimeBoi", s_LimeBoi);
  f("s_LemonBoi", s_LemonBoi);
  f("s_OrangeBoi", s_OrangeBoi);
  f("s_BrownBoi", s_BrownBoi);
  f("s_BlackBoi", s_BlackBoi);
}
