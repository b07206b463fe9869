/*
 * Swaps the current save for the player's file only after every check has passed: storage
 * writable, size within bounds, then a full decode. The decoded data serves as proof and nothing
 * more, since the bytes themselves are written. Refusals share one helper, which logs the reason
 * and returns it as the message.
 */
#include "app/SaveImport.h"

#include "persistence/NrbfCodec.h"
#include "persistence/SaveSystem.h"
#include "platform/Log.h"
#include "platform/Storage.h"

namespace lh::app {

ImportResult ImportSave(Storage& storage, std::span<const uint8_t> bytes) {
  auto refuse = [](std::string why) {
    ImportResult result{false, Concat(why, ": your save is kept")};
    Log::Error(Concat("Save not imported: ", result.message));
    return result;
  };
  if (!storage.Writable()) return refuse(Concat("Saving is off this session (", storage.ReadOnlyReason(), ")"));
  if (bytes.empty()) return refuse("The file is empty");
  if (bytes.size() > SaveSystem::kMaxFileSize)
    return refuse(Concat("The file is ", bytes.size(), " bytes, too large for a Lanehop save"));
  PlayerDataReadResult decoded = DecodePlayerData(bytes);
  if (!decoded.data) return refuse(Concat("The file is not a Lanehop save (", decoded.error, ")"));
  // The file as it came, byte for byte: the same record the other copy of the game wrote.
  IoResult written = Storage::ReplaceAtomically(SaveSystem::SavePathIn(storage.DataDirectory()), bytes);
  // A write can report an error and still have replaced the file; that counts as imported, because
  // the new save is then in place.
  if (!written && !written.replaced) return refuse(Concat("The save cannot be replaced (", written.error, ")"));
  Log::Info("Save imported");
  return {true, "Save imported: the game starts again with it"};
}

}  // namespace lh::app
