// The save file as the game uses it: the default record, what a save holds, damaged files
// and failed writes.
#include <cstring>
#include <filesystem>

#include "support/GameFixture.h"

#include "persistence/NrbfCodec.h"
#include "persistence/SaveSystem.h"
#include "platform/Storage.h"
#include "platform/Ui.h"
#include "player/Jump.h"
#include "player/MainPlayer.h"
#include "shop/UI_Customizations.h"
#include "ui/UIManager.h"

namespace lhtest {
namespace {

namespace fs = std::filesystem;

class Saving : public GameTest {
 protected:
  std::vector<uint8_t> FileBytes() { return *lh::Storage::Read(SavePath(), 1 << 20); }
  int32_t Int32At(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
  }
  float FloatAt(const std::vector<uint8_t>& b, size_t at) {
    int32_t bits = Int32At(b, at);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  // A player on a live object, with a jump controller, as the game has it.
  MainPlayer& Player() {
    lh::SceneObject& o = world.Create("Player");
    o.AddComponent<Jump>();
    return o.AddComponent<MainPlayer>();
  }
  static constexpr size_t kClass = 23 + 62;  // where the class record starts with our library name
};

TEST_F(Saving, AFirstStartCreatesTheDefaultFile) {
  MainPlayer::cash = 77;
  MainPlayer::rank = 5;
  MainPlayer::extraMoneyMultiplier = 3;
  PlayerData data = SaveSystem::LoadPlayer();
  // A missing file resets the running game's wallet too.
  EXPECT_EQ(MainPlayer::cash, 0);
  EXPECT_EQ(MainPlayer::rank, 0);
  EXPECT_EQ(MainPlayer::extraMoneyMultiplier, 1);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"Loading failed file not found in " + SavePath()});
  EXPECT_EQ(data.level, 0);
  EXPECT_EQ(data.money, 0);
  EXPECT_EQ(data.extraMoneyMultiplier, 1);
  EXPECT_EQ(data.maxHitPoints, 100);
  EXPECT_FLOAT_EQ(data.superJumpCooldown, 1.3f);
  EXPECT_EQ(data.templateEquipped, -1);
  EXPECT_FLOAT_EQ(data.InvincibilityTime, 3.0f);
  EXPECT_FLOAT_EQ(data.volume, 1.0f);  // no volume slider: full volume
  EXPECT_TRUE(data.sounds);
  EXPECT_FALSE(data.fancyGraphics);

  std::vector<uint8_t> bytes = FileBytes();
  ASSERT_EQ(bytes.size(), 23u + 62u + 295u);
  EXPECT_EQ(Int32At(bytes, kClass + 209), 1);                // extraMoneyMultiplier
  EXPECT_FLOAT_EQ(FloatAt(bytes, kClass + 225), 1.3f);       // superJumpCooldown
  EXPECT_EQ(Int32At(bytes, kClass + 221), 100);              // maxHitPoints
  EXPECT_EQ(Int32At(bytes, kClass + 254), -1);               // templatesBought[0]
  for (int i = 1; i < 10; ++i) EXPECT_EQ(Int32At(bytes, kClass + 254 + 4 * i), 0);
  EXPECT_EQ(Int32At(bytes, kClass + 234), -1);               // templateEquipped
  EXPECT_EQ(bytes.back(), 11);                               // message end

  log.Clear();
  EXPECT_EQ(SaveSystem::LoadPlayer(), data);  // read back from the file now
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(Saving, ASaveHoldsTheGamesStateAndReadsBackTheSame) {
  MainPlayer& player = Player();
  player.GetComponent<Jump>()->superJumpCooldown = 0.45f;
  player.maxHitPoints = 220;
  MainPlayer::rank = 7;
  MainPlayer::cash = INT32_MAX;
  MainPlayer::highscore = 123456;
  MainPlayer::extraMoneyMultiplier = 4;
  UIManager::maxTime = 6.0f;
  UIManager::soundOnOff = false;
  lh::Slider& slider = world.Create("Volume").AddComponent<lh::Slider>();
  slider.SetValue(0.35f);
  UIManager::volume = slider;
  UI_Customizations::templatesBought = {-1, -1, -1, 3, -1, -1, -1, -1, 8, -1};
  UI_Customizations::templateEquipped = 8;

  SaveSystem::SavePlayer(&player);
  PlayerData data = SaveSystem::LoadPlayer();
  EXPECT_EQ(data.level, 7);
  EXPECT_EQ(data.money, INT32_MAX);
  EXPECT_EQ(data.highScore, 123456);
  EXPECT_EQ(data.extraMoneyMultiplier, 4);
  EXPECT_EQ(data.maxHitPoints, 220);
  EXPECT_FLOAT_EQ(data.superJumpCooldown, 0.45f);
  EXPECT_FLOAT_EQ(data.InvincibilityTime, 6.0f);
  EXPECT_FALSE(data.sounds);
  EXPECT_FLOAT_EQ(data.volume, 0.35f);
  EXPECT_EQ(data.templatesBought, (std::array<int32_t, 10>{-1, -1, -1, 3, -1, -1, -1, -1, 8, -1}));
  EXPECT_EQ(data.templateEquipped, 8);
  EXPECT_TRUE(log.Errors().empty());

  // An invincibility length of 0 is saved as 3; a player on no object saves a cooldown of 1.3.
  UIManager::maxTime = 0.0f;
  MainPlayer detached;
  SaveSystem::SavePlayer(&detached);
  EXPECT_FLOAT_EQ(SaveSystem::LoadPlayer().InvincibilityTime, 3.0f);
  EXPECT_FLOAT_EQ(SaveSystem::LoadPlayer().superJumpCooldown, 1.3f);
}

TEST_F(Saving, BeforeTheSkinsScreenIsShownASaveKeepsTheStoredSkins) {
  MainPlayer& player = Player();
  PlayerData stored = SaveSystem::LoadPlayer();
  stored.templatesBought = {-1, -1, -1, -1, -1, -1, -1, -1, 8, 9};
  stored.templateEquipped = 9;
  ASSERT_TRUE(lh::Storage::ReplaceAtomically(SavePath(), EncodePlayerData(stored)));
  MainPlayer::cash = 500;
  SaveSystem::SavePlayer(&player);  // the customization statics are still empty
  PlayerData data = SaveSystem::LoadPlayer();
  EXPECT_EQ(data.money, 500);
  EXPECT_EQ(data.templatesBought, stored.templatesBought);
  EXPECT_EQ(data.templateEquipped, 9);
  // Once shown, the screen's statics are the truth, even when they say nothing is bought.
  UI_Customizations::templatesBought.assign(10, -1);
  UI_Customizations::templateEquipped = -1;
  SaveSystem::SavePlayer(&player);
  EXPECT_EQ(SaveSystem::LoadPlayer().templateEquipped, -1);
}

TEST_F(Saving, DamagedFilesAreKeptAsideAndTheGameCarriesOn) {
  std::vector<uint8_t> good = EncodePlayerData(PlayerData{.level = 3, .money = 900, .maxHitPoints = 120});
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + 200)},
      {"empty", {}},
      {"someone else's file", std::vector<uint8_t>{'P', 'K', 3, 4, 0, 0, 0, 0}},
  };
  int n = 0;
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(lh::Storage::ReplaceAtomically(SavePath(), bytes));
    log.Clear();
    PlayerData data = SaveSystem::LoadPlayer();
    EXPECT_EQ(data.maxHitPoints, 100);  // the starting values
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find(SavePath()), std::string::npos);
    // Kept aside, never over an earlier one.
    std::string aside = n == 0 ? lh::Concat(SavePath(), ".damaged") : lh::Concat(SavePath(), ".damaged.", n);
    EXPECT_EQ(*lh::Storage::Read(aside, 1 << 20), bytes);
    EXPECT_EQ(SaveSystem::LoadPlayer().maxHitPoints, 100);  // a fresh, readable save is in place
    ++n;
  }
}

TEST_F(Saving, AFailedWriteKeepsTheOldFileAndLogsOneLine) {
  MainPlayer& player = Player();
  MainPlayer::cash = 4242;
  SaveSystem::SavePlayer(&player);
  fs::create_directory(SavePath() + ".tmp");  // the temporary file cannot be made
  MainPlayer::cash = 1;
  log.Clear();
  SaveSystem::SavePlayer(&player);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("old save is kept"), std::string::npos);
  EXPECT_EQ(SaveSystem::LoadPlayer().money, 4242);
  // Without a player there is nothing to save; the file stays as it is.
  log.Clear();
  SaveSystem::SavePlayer(nullptr);
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(SaveSystem::LoadPlayer().money, 4242);
}

}  // namespace
}  // namespace lhtest
