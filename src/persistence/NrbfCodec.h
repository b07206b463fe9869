// The save file's bytes: one .NET binary serialization stream ([MS-NRBF]) holding one PlayerData.
// Pure code: no files, no logging. Callers read and write the file and log the errors.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/PlayerData.h"

// The code library our own saves name as the home of PlayerData. Reading accepts any name.
inline constexpr std::string_view kGameLibraryName =
    "Lanehop, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// The whole save file for `data`, ready to be written as is.
std::vector<uint8_t> EncodePlayerData(const PlayerData& data,
                                      std::string_view libraryName = kGameLibraryName);

// Exactly one of the two is set: `data` when the bytes held a record, `error` otherwise.
struct PlayerDataReadResult {
  std::optional<PlayerData> data;
  std::string error;  // short plain English, with the byte offset where that helps
};

// Reads a save file written by EncodePlayerData or by any other writer of the same class.
// The bytes come from disk and may be anything: damage gives an error, never a crash or a throw,
// and nothing is allocated beyond what the bytes themselves could hold.
PlayerDataReadResult DecodePlayerData(std::span<const uint8_t> bytes);
