// The save file, "player.fun" in the per-user data directory: one PlayerData record.
// Saving replaces the file atomically; loading reads it afresh every time, and a missing or
// damaged file never stops the game (a damaged one is kept aside, never deleted).
#pragma once

#include <cstddef>
#include <string>

#include "persistence/PlayerData.h"

class MainPlayer;

class SaveSystem {
 public:
  // A real save is a few hundred bytes; anything far larger is not ours.
  static constexpr size_t kMaxFileSize = 64 * 1024;

  // Writes the game's progress with `player`. A failed write logs one line and keeps the old file.
  static void SavePlayer(const MainPlayer* player);
  // The stored record; a missing file is first created with the starting values.
  static PlayerData LoadPlayer();
  // The data directory's path followed by "/player.fun".
  static std::string SavePath();

 private:
  static PlayerData StartAfresh(const std::string& path, bool write);
  static void Write(PlayerData data, const std::string& path);
};
