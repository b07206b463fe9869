// Importing a save file a player brings from another copy of the game (the web page's Import
// button): the bytes replace player.fun only when the game's own reader takes them, so a
// wrong or damaged file is refused and the save in place is kept.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace lh {
class Storage;
}

namespace lh::app {

struct ImportResult {
  bool imported = false;
  std::string message;  // one line for the player: what happened to their save
};

ImportResult ImportSave(Storage& storage, std::span<const uint8_t> bytes);

}  // namespace lh::app
