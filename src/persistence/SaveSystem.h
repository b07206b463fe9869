// The save file, "player.fun" in the per-user data directory: one PlayerData record. This is
// the file's side; the game builds the record it saves (gameflow/GameRecord).
//
// A save never writes over progress the game has not seen: a file that cannot be read makes
// the session read-only, a damaged one is kept aside (never deleted), and the fields the game
// has not applied yet keep their stored values. Saving replaces the file atomically.
#pragma once

#include <cstddef>
#include <string>

#include "persistence/PlayerData.h"

struct LoadedRecord {
  PlayerData record;
  // No usable save was there (none, or a damaged one now kept aside): `record` is a new
  // game's, and it has been written as the new save when the session can write.
  bool fresh = false;
};

class SaveSystem {
 public:
  // A real save is a few hundred bytes; anything far larger is not ours.
  static constexpr size_t kMaxFileSize = 64 * 1024;

  // Replaces the file with `record`, except for the fields in `keepStored`: those keep the
  // values the file holds. When the file cannot be read to take them, nothing is written. In a
  // read-only session nothing is written and nothing more is said. A failure logs one line.
  // Returns whether the file now holds the record.
  static bool SavePlayer(const PlayerData& record, SaveFields keepStored = {});
  // The stored record, read afresh, every value brought into its range (one line for each
  // value changed). With no file, or a damaged one, `starting` becomes the new save. A file
  // that is there but cannot be read is left alone: the session turns read-only, and
  // `starting` is returned.
  static LoadedRecord LoadPlayer(const PlayerData& starting);
  // The save file's name in the data directory: the one place it is written.
  static constexpr const char* kFileName = "player.fun";
  // The save file in `dataDirectory`.
  static std::string SavePathIn(const std::string& dataDirectory);
  // The save file in this session's data directory (the current directory with none).
  static std::string SavePath();
  // Why nothing is saved this session (another copy of the game runs, the save could not be
  // read, ...), for a notice on the screens; empty while saving works.
  static std::string ReadOnlyReason();
};
