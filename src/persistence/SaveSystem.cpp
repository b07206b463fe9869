#include "persistence/SaveSystem.h"

#include "persistence/NrbfCodec.h"
#include "platform/Log.h"
#include "platform/Storage.h"
#include "platform/World.h"

namespace {

// The session of the running game: its data directory, lock and read-only state.
lh::Storage* Session() {
  lh::World* world = lh::World::Current();
  return world ? &world->GetStorage() : nullptr;
}

enum class Found { Record, Missing, Damaged, Unreadable };

struct Stored {
  Found found;
  PlayerData data;
  std::string why;
};

// What the save path holds. Only a file read to its end that does not decode is damaged; an
// error on the way (or something that is not a regular file) says nothing about the file.
Stored ReadStored(const std::string& path) {
  lh::ReadResult file = lh::Storage::ReadFile(path, SaveSystem::kMaxFileSize);
  switch (file.status) {
    case lh::ReadStatus::Ok: {
      PlayerDataReadResult decoded = DecodePlayerData(file.bytes);
      if (decoded.data) return {Found::Record, *decoded.data, {}};
      return {Found::Damaged, {}, decoded.error};
    }
    case lh::ReadStatus::Missing:
      return {Found::Missing, {}, file.error};
    case lh::ReadStatus::TooLarge:  // no save is that long
      return {Found::Damaged, {}, file.error};
    case lh::ReadStatus::NotRegular:
    case lh::ReadStatus::Failed:
      break;
  }
  return {Found::Unreadable, {}, file.error};
}

bool Write(const std::string& path, const PlayerData& data) {
  std::vector<uint8_t> bytes = EncodePlayerData(data);
  lh::IoResult result = lh::Storage::ReplaceAtomically(path, bytes);
  if (result) return true;
  if (result.replaced)
    lh::Log::Error("The save may not survive a crash: " + result.error);
  else if (lh::Storage::Exists(path))
    lh::Log::Error("Progress not saved, the old save is kept: " + result.error);
  else
    lh::Log::Error("Progress not saved: " + result.error);
  return false;
}

// Moves a damaged save aside, never over an earlier one, and says so. When it cannot be moved
// it must never be written over: the session turns read-only.
bool KeepAside(lh::Storage& storage, const std::string& path, const std::string& why, const char* then) {
  std::string error;
  if (auto aside = lh::Storage::MoveAside(path, path + ".damaged", &error)) {
    lh::Log::Error(lh::Concat("The save file ", path, " cannot be read (", why, "); kept it as ", *aside, then));
    return true;
  }
  storage.EnterReadOnly(lh::Concat("The save file ", path, " cannot be read (", why, ") nor moved aside (", error,
                                   "): it is left as it is, and progress will not be saved this session"));
  return false;
}

}  // namespace

std::string SaveSystem::SavePathIn(const std::string& dataDirectory) { return dataDirectory + "/" + kFileName; }

std::string SaveSystem::SavePath() {
  lh::Storage* storage = Session();
  return SavePathIn(storage ? storage->DataDirectory() : std::string("."));
}

std::string SaveSystem::ReadOnlyReason() {
  lh::Storage* storage = Session();
  return storage ? storage->ReadOnlyReason() : std::string("There is no data directory");
}

bool SaveSystem::SavePlayer(const PlayerData& record, SaveFields keepStored) {
  lh::Storage* storage = Session();
  if (!storage) {
    lh::Log::Error("Progress not saved: there is no data directory");
    return false;
  }
  if (!storage->Writable()) return false;  // said once, when the session turned read-only
  const std::string path = SavePath();
  PlayerData data = record;
  if (!keepStored.Empty()) {
    Stored stored = ReadStored(path);
    switch (stored.found) {
      case Found::Record:
        BringIntoRange(stored.data, record);  // said when it was loaded
        CopyFields(data, stored.data, keepStored);
        break;
      case Found::Missing:
        break;  // nothing stored to keep
      case Found::Damaged:
        if (!KeepAside(*storage, path, stored.why, "")) return false;
        break;
      case Found::Unreadable:
        lh::Log::Error(lh::Concat("Progress not saved, the old save is kept: it cannot be read to keep what the game "
                                  "has not loaded yet (",
                                  stored.why, ")"));
        return false;
    }
  }
  return Write(path, data);
}

LoadedRecord SaveSystem::LoadPlayer(const PlayerData& starting) {
  lh::Storage* storage = Session();
  if (!storage) {
    lh::Log::Error("There is no data directory: playing from the starting values");
    return {starting, false};
  }
  const std::string path = SavePath();
  Stored stored = ReadStored(path);
  switch (stored.found) {
    case Found::Record:
      // Every reader of the save brings it into range alike; one line a launch says so.
      for (const OutOfRange& change : BringIntoRange(stored.data, starting))
        storage->ErrorOnce(lh::Concat("The save file's ", change.field, " of ", change.was, " is out of range: using ",
                                      change.now));
      return {stored.data, false};
    case Found::Missing:
      if (storage->Writable()) Write(path, starting);
      lh::Log::Error("Loading failed file not found in " + path);
      return {starting, true};
    case Found::Damaged:
      if (!storage->Writable()) break;
      if (!KeepAside(*storage, path, stored.why, " and started a new one")) return {starting, false};
      Write(path, starting);
      return {starting, true};
    case Found::Unreadable:
      if (storage->Writable()) {
        storage->EnterReadOnly(lh::Concat("The save file ", path, " cannot be read (", stored.why,
                                          "): it is left as it is, and progress will not be saved this session"));
        return {starting, false};
      }
      break;
  }
  // Already read-only: nothing may be moved or written, so the file stays as it is.
  if (storage->ReadOnlyReason().find(path) == std::string::npos)  // unless that line named it already
    storage->ErrorOnce(lh::Concat("The save file ", path, " cannot be read (", stored.why,
                                  "); it is left as it is, playing from the starting values"));
  return {starting, false};
}
