// The picture registry: the sprites of the shop's items and the character's skins, authored
// on one template ("UI/GameAssets/GameObject") that is cloned on first use.
#pragma once

#include "platform/Assets.h"
#include "platform/Component.h"

class GameAssets : public lh::Behaviour {
 public:
  lh::SpriteRef s_ExtraHealth_1, s_ExtraHealth_2, s_ExtraHealth_3, s_ExtraHealth_4;
  lh::SpriteRef s_ExtraMoney_1, s_ExtraMoney_2, s_ExtraMoney_3, s_ExtraMoney_4;
  lh::SpriteRef s_Speed, s_JumpCooldown, s_MoneyBag;
  lh::SpriteRef s_WhiteBoi, s_RedBoi, s_PurpleBoi, s_DarkBlueBoi, s_SkyBlueBoi, s_LimeBoi, s_LemonBoi, s_OrangeBoi,
      s_BrownBoi, s_BlackBoi;

  // The live registry; loads and clones the template when there is none (or it was destroyed).
  static GameAssets* i();

  void Authored(lh::Fields& f) override;

  static void ResetStatics() { _i.Reset(); }

 private:
  static inline lh::Ref<GameAssets> _i;
};
