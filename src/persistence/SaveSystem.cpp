#include "persistence/SaveSystem.h"

#include "persistence/NrbfCodec.h"
#include "platform/Log.h"
#include "platform/Storage.h"
#include "platform/World.h"
#include "player/MainPlayer.h"
#include "shop/UI_Customizations.h"

namespace {

std::optional<PlayerData> ReadRecord(const std::string& path, std::string* why) {
  std::string error;
  auto bytes = lh::Storage::Read(path, SaveSystem::kMaxFileSize, &error);
  if (!bytes) {
    if (why) *why = error;
    return std::nullopt;
  }
  PlayerDataReadResult result = DecodePlayerData(*bytes);
  if (!result.data && why) *why = result.error;
  return result.data;
}

}  // namespace

std::string SaveSystem::SavePath() {
  lh::World* world = lh::World::Current();
  std::string dir = world ? world->GetStorage().DataDirectory() : std::string(".");
  return dir + "/player.fun";
}

void SaveSystem::Write(PlayerData data, const std::string& path) {
  // Until the customization screen has been shown its lists are empty: keep the skins
  // already stored rather than writing "nothing bought" over them.
  if (!UI_Customizations::StaticsLoaded() && lh::Storage::Exists(path)) {
    if (auto stored = ReadRecord(path, nullptr)) {
      data.templatesBought = stored->templatesBought;
      data.templateEquipped = stored->templateEquipped;
    }
  }
  std::vector<uint8_t> bytes = EncodePlayerData(data);
  lh::IoResult result = lh::Storage::ReplaceAtomically(path, bytes);
  if (!result) lh::Log::Error("Progress not saved, the old save is kept: " + result.error);
}

void SaveSystem::SavePlayer(const MainPlayer* player) {
  if (!player) {
    // Nothing to build a record from; writing defaults would wipe the player's progress.
    lh::Log::Error("Progress not saved: there is no main player");
    return;
  }
  Write(PlayerData::FromGame(*player), SavePath());
}

PlayerData SaveSystem::StartAfresh(const std::string& path, bool write) {
  // A player with the starting values, on no scene object (so its cooldown reads 1.3).
  MainPlayer detached;
  detached.SetCash(0);
  detached.SetRank(0);
  detached.SetExtraMoneyMultiplier(1);
  detached.maxHitPoints = 100;
  detached.SetTemplateEquipped(-1);
  detached.SetTempArray(0);
  PlayerData data = PlayerData::FromGame(detached);
  if (write) Write(data, path);
  return data;
}

PlayerData SaveSystem::LoadPlayer() {
  std::string path = SavePath();
  if (!lh::Storage::Exists(path)) {
    PlayerData data = StartAfresh(path, true);
    lh::Log::Error("Loading failed file not found in " + path);
    return data;
  }
  std::string why;
  if (auto data = ReadRecord(path, &why)) return *data;
  // Unreadable: keep it aside (never over an earlier one) and start a new save.
  std::string moveError;
  auto aside = lh::Storage::MoveAside(path, path + ".damaged", &moveError);
  if (aside)
    lh::Log::Error(lh::Concat("The save file ", path, " cannot be read (", why, "); kept it as ", *aside,
                              " and started a new one"));
  else
    lh::Log::Error(lh::Concat("The save file ", path, " cannot be read (", why, ") nor moved aside (", moveError,
                              "); playing from the starting values"));
  // When it could not be moved, the unreadable file is still in place: never write over it.
  return StartAfresh(path, aside.has_value());
}
