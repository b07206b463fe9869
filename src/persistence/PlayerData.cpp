#include "persistence/PlayerData.h"

#include "platform/SceneObject.h"
#include "player/Jump.h"
#include "player/MainPlayer.h"
#include "shop/UI_Customizations.h"
#include "ui/UIManager.h"

PlayerData PlayerData::FromGame(const MainPlayer& player) {
  PlayerData data;
  data.level = MainPlayer::rank;
  data.money = MainPlayer::cash;
  data.extraMoneyMultiplier = MainPlayer::extraMoneyMultiplier;
  data.InvincibilityTime = UIManager::maxTime == 0.0f ? 3.0f : UIManager::maxTime;
  data.highScore = MainPlayer::highscore;
  data.maxHitPoints = player.maxHitPoints;
  data.superJumpCooldown = 1.3f;
  if (player.Attached() && !player.Object().IsDestroyed())
    if (const Jump* jump = player.Object().GetComponent<Jump>()) data.superJumpCooldown = jump->superJumpCooldown;

  // With no list (the screen not shown yet) nothing reads as bought: -1 first, zeros after.
  data.templatesBought.fill(0);
  data.templatesBought[0] = -1;
  const auto& bought = UI_Customizations::templatesBought;
  if (!bought.empty())
    for (int32_t i = 0; i < 10; ++i)
      data.templatesBought[i] = static_cast<size_t>(i) < bought.size() && bought[i] == i ? i : -1;
  data.templateEquipped = UI_Customizations::templateEquipped;
  data.volume = UIManager::GetVolume();
  data.sounds = UIManager::soundOnOff;
  data.fancyGraphics = false;
  return data;
}
