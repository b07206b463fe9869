// Importing a save brought from another copy of the game: taken byte for byte when the game's
// reader accepts it, refused with the save in place kept otherwise.
#include <filesystem>


#include <gtest/gtest.h>

#include "app/SaveImport.h"
#include "persistence/NrbfCodec.h"
#include "persistence/SaveSystem.h"
#include "platform/Log.h"
#include "platform/Storage.h"
#include "support/Process.h"

namespace lhtest {
namespace {

namespace fs = std::filesystem;

// Each test begins with a readable save of 120 money on disk and its exact bytes in `kept`, so
// comparing Stored() with `kept` shows whether an import touched the file.
class AppSaveImportTest : public ::testing::Test {
 protected:
  AppSaveImportTest() {
    storage.SetDataDirectory(dir.Path().string());
    PlayerData mine;
    mine.money = 120;
    kept = EncodePlayerData(mine);
    EXPECT_TRUE(lh::Storage::ReplaceAtomically(SavePath(), kept));
  }
  std::string SavePath() const { return (dir / "player.fun").string(); }
  // A file that is missing or cannot be read comes back as an empty vector, which matches no save
  // and so fails the comparison.
  std::vector<uint8_t> Stored() const { return lh::Storage::Read(SavePath(), 1 << 20).value_or(std::vector<uint8_t>{}); }

  lh::LogCapture log;
  ScratchDir dir{"import"};
  lh::Storage storage;
  std::vector<uint8_t> kept;
};

TEST_F(AppSaveImportTest, AReadableSaveReplacesTheOldOneByteForByte) {
  PlayerData other;
  other.money = 9000;
  other.highScore = 77;
  // Written by another writer of the same record: a different library name, read all the same.
  std::vector<uint8_t> bytes = EncodePlayerData(other, "Lanehop-Desktop, Version=1.0.0.0");
  lh::app::ImportResult result = lh::app::ImportSave(storage, bytes);
  EXPECT_TRUE(result.imported) << result.message;
  // Decoding and encoding again would write the default library name in place of this one, so
  // equal bytes show that the import stored what it was given.
  EXPECT_EQ(Stored(), bytes);
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(AppSaveImportTest, WhatTheReaderRefusesLeavesTheSaveAsItWas) {
  std::vector<uint8_t> truncated(kept.begin(), kept.begin() + static_cast<long>(kept.size() / 2));
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* says;
  };
  // The oversized case is one byte above the limit and all zeros, which is no save either; the
  // answer "too large" shows that size is judged before content.
  const Case cases[] = {
      {"empty", {}, "empty"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "not a Lanehop save"},
      {"cut short", truncated, "not a Lanehop save"},
      {"too large", std::vector<uint8_t>(SaveSystem::kMaxFileSize + 1, 0), "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture lives through all the cases, so without this the count of one error below would
    // include those of earlier cases.
    log.Clear();
    lh::app::ImportResult result = lh::app::ImportSave(storage, c.bytes);
    EXPECT_FALSE(result.imported);
    EXPECT_NE(result.message.find(c.says), std::string::npos) << result.message;
    EXPECT_NE(result.message.find("your save is kept"), std::string::npos) << result.message;
    EXPECT_EQ(Stored(), kept);
    EXPECT_EQ(log.Errors().size(), 1u);
  }
}

TEST_F(AppSaveImportTest, AReadOnlySessionImportsNothing) {
  // The save offered below is a readable one, so the refusal comes from the session alone, and the
  // message must repeat the reason given here.
  storage.EnterReadOnly("Another copy of the game is running");
  PlayerData other;
  other.money = 5;
  lh::app::ImportResult result = lh::app::ImportSave(storage, EncodePlayerData(other));
  EXPECT_FALSE(result.imported);
  EXPECT_NE(result.message.find("Another copy"), std::string::npos) << result.message;
  EXPECT_EQ(Stored(), kept);
}

}  // namespace
}  // namespace lhtest
