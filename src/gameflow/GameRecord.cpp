#include "gameflow/GameRecord.h"

#include <vector>

#include "persistence/SaveSystem.h"
#include "platform/Component.h"
#include "platform/Log.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "player/Jump.h"
#include "player/MainPlayer.h"
#include "shop/UI_Customizations.h"
#include "ui/UIManager.h"

namespace {

// Who has applied which fields of a loaded record. Handles: an owner that is gone (a level
// that ended, a test's world) no longer counts, so nothing needs resetting.
struct Applied {
  SaveFields fields;
  lh::Ref<lh::Behaviour> owner;
};

std::vector<Applied>& Appliers() {
  static std::vector<Applied> appliers;
  return appliers;
}

// Whether a live owner has applied `field` (`owner` itself, when given).
bool AppliedBy(SaveField field, const lh::Behaviour* owner = nullptr) {
  for (const Applied& a : Appliers())
    if (a.fields.Has(field) && a.owner && (!owner || a.owner.Get() == owner)) return true;
  return false;
}

const Jump* JumpOf(const MainPlayer& player) {
  if (!player.Attached() || player.Object().IsDestroyed()) return nullptr;
  return player.Object().GetComponent<Jump>();
}

PlayerData Build(const MainPlayer& player) {
  PlayerData data;
  data.level = MainPlayer::rank;
  data.money = MainPlayer::cash;
  data.extraMoneyMultiplier = MainPlayer::extraMoneyMultiplier;
  data.InvincibilityTime = UIManager::maxTime == 0.0f ? 3.0f : UIManager::maxTime;
  data.highScore = MainPlayer::highscore;
  data.maxHitPoints = player.maxHitPoints;
  const Jump* jump = JumpOf(player);
  // What the player owns, never the run's shrunk value: a restart's save would turn play into tiers.
  data.superJumpCooldown = jump ? jump->OwnedCooldown() : 1.3f;  // 1.3 on no live object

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

}  // namespace

GameSave GameRecord::Of(const MainPlayer& player) {
  GameSave save{Build(player), {}};
  for (SaveField f : {SaveField::InvincibilityTime, SaveField::sounds, SaveField::volume})
    if (!AppliedBy(f)) save.keepStored |= f;
  if (!UIManager::volume) save.keepStored |= SaveField::volume;  // no slider holds the player's volume
  const Jump* jump = JumpOf(player);
  if (!jump || !AppliedBy(SaveField::superJumpCooldown, jump)) save.keepStored |= SaveField::superJumpCooldown;
  // The skins screen fills its lists at its first showing; until then they say "nothing bought".
  if (!UI_Customizations::StaticsLoaded())
    save.keepStored |= SaveField::templatesBought | SaveField::templateEquipped;
  return save;
}

PlayerData GameRecord::Starting() {
  MainPlayer detached;  // on no scene object, so its cooldown reads 1.3
  detached.maxHitPoints = 100;
  PlayerData data = Build(detached);
  data.level = 0;
  data.money = 0;
  data.extraMoneyMultiplier = 1;
  return data;
}

void GameRecord::Save(const MainPlayer* player) {
  if (!player) {
    // Nothing to build a record from; writing defaults would wipe the player's progress.
    lh::Log::Error("Progress not saved: there is no main player");
    return;
  }
  GameSave save = Of(*player);
  SaveSystem::SavePlayer(save.record, save.keepStored);
}

PlayerData GameRecord::Load() {
  LoadedRecord loaded = SaveSystem::LoadPlayer(Starting());
  if (loaded.fresh) {
    // A new game: the running game's wallet starts over with it.
    MainPlayer::cash = 0;
    MainPlayer::rank = 0;
    MainPlayer::extraMoneyMultiplier = 1;
    MainPlayer::templateEquipped = -1;
    if (!MainPlayer::templatesBought.empty()) MainPlayer::templatesBought[0] = 0;
  }
  return loaded.record;
}

PlayerData GameRecord::Load(SaveFields fields, lh::Behaviour& owner) {
  PlayerData data = Load();
  auto& appliers = Appliers();
  std::erase_if(appliers, [](const Applied& a) { return !a.owner; });
  appliers.push_back({fields, &owner});
  return data;
}
