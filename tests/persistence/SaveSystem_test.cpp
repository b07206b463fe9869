// The save file as the game uses it: the default record, what a save holds, the stored fields
// a save keeps until the game has applied them, values out of range, damaged files and
// failed writes.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>

#include "support/GameFixture.h"

#include "gameflow/GameManager.h"
#include "gameflow/GameRecord.h"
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

// A record unlike a new game's in every field.
PlayerData Progress() {
  return PlayerData{.level = 7,
                    .money = 4321,
                    .extraMoneyMultiplier = 4,
                    .InvincibilityTime = 6.0f,
                    .highScore = 900,
                    .maxHitPoints = 220,
                    .superJumpCooldown = 0.45f,
                    .templatesBought = {-1, -1, -1, 3, -1, -1, -1, -1, 8, -1},
                    .templateEquipped = 8,
                    .volume = 0.35f,
                    .sounds = false};
}

class PersistenceSaving : public GameTest {
 protected:
  ~PersistenceSaving() override { lh::Storage::SetFaultHook(nullptr); }
  std::vector<uint8_t> FileBytes() { return *lh::Storage::Read(SavePath(), 1 << 20); }
  void Store(const PlayerData& data) { ASSERT_TRUE(lh::Storage::ReplaceAtomically(SavePath(), EncodePlayerData(data))); }
  PlayerData Stored() { return *DecodePlayerData(FileBytes()).data; }
  int32_t Int32At(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
  }
  float FloatAt(const std::vector<uint8_t>& b, size_t at) {
    int32_t bits = Int32At(b, at);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  // The game as the level has it: a player with a jump controller, the UI manager with its
  // volume slider, a manager waiting in the main menu and a quit button.
  void LoadLevel() {
    lh::LoadResult r = lh::LevelLoader::LoadFile(world, std::string(LH_SOURCE_DIR) + "/tests/data/levels/quit.json");
    ASSERT_TRUE(r.ok) << r.error;
    player = GameManager::MainPlayer();
    ASSERT_NE(player, nullptr);
    jump = player->GetComponent<Jump>();
    slider = world.Find("Canvas")->GetTransform().Find("Volume")->Object().GetComponent<lh::Slider>();
  }
  MainPlayer* player = nullptr;
  Jump* jump = nullptr;
  lh::Slider* slider = nullptr;
  static constexpr size_t kClass = 23 + 62;  // where the class record starts with our library name
};

TEST_F(PersistenceSaving, AFirstStartCreatesTheDefaultFile) {
  MainPlayer::cash = 77;
  MainPlayer::rank = 5;
  MainPlayer::extraMoneyMultiplier = 3;
  PlayerData data = GameRecord::Load();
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
  EXPECT_EQ(GameRecord::Load(), data);  // read back from the file now
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(PersistenceSaving, ASaveHoldsTheGamesStateAndReadsBackTheSame) {
  LoadLevel();
  Step();  // the start hooks apply the new save's settings and cooldown
  Jump::s_superJunpCooldown = 0.45f;  // owned (as purchases leave it)
  jump->superJumpCooldown = 0.3f;     // this run's, shrunk: not the player's to keep
  player->maxHitPoints = 220;
  MainPlayer::rank = 7;
  MainPlayer::cash = INT32_MAX;
  MainPlayer::highscore = 123456;
  MainPlayer::extraMoneyMultiplier = 4;
  UIManager::maxTime = 6.0f;
  UIManager::soundOnOff = false;
  slider->SetValue(0.35f);
  UI_Customizations::templatesBought = {-1, -1, -1, 3, -1, -1, -1, -1, 8, -1};
  UI_Customizations::templateEquipped = 8;

  log.Clear();
  GameRecord::Save(player);
  PlayerData data = GameRecord::Load();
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

  // An invincibility length of 0 is saved as 3.
  UIManager::maxTime = 0.0f;
  GameRecord::Save(player);
  EXPECT_FLOAT_EQ(Stored().InvincibilityTime, 3.0f);
}

// A quit, a restart or a menu's save before the start hooks (or before the skins screen has
// been shown) must not write the UI manager's, the jump controller's or the skins screen's
// defaults over the player's own.
TEST_F(PersistenceSaving, ASaveKeepsEachStoredFieldUntilItsOwnerHasAppliedIt) {
  Store(Progress());
  const std::vector<uint8_t> before = FileBytes();
  LoadLevel();  // the manager's creation hook applies the wallet at once
  GameManager::GameQuit();  // in the first frame, before any start hook
  EXPECT_EQ(FileBytes(), before);
  Step();  // the UI manager and the jump controller apply theirs
  ASSERT_FLOAT_EQ(jump->superJumpCooldown, 0.45f);
  GameManager::GameQuit();
  EXPECT_EQ(FileBytes(), before);  // what they applied is what was stored

  // From now on those fields are saved from the game; the skins are kept until their screen shows.
  UIManager::soundOnOff = true;
  UIManager::maxTime = 5.0f;
  Jump::s_superJunpCooldown = 0.8f;
  slider->SetValue(0.9f);
  GameRecord::Save(player);
  PlayerData saved = Stored();
  EXPECT_TRUE(saved.sounds);
  EXPECT_FLOAT_EQ(saved.InvincibilityTime, 5.0f);
  EXPECT_FLOAT_EQ(saved.superJumpCooldown, 0.8f);
  EXPECT_FLOAT_EQ(saved.volume, 0.9f);
  EXPECT_EQ(saved.templatesBought, Progress().templatesBought);
  EXPECT_EQ(saved.templateEquipped, 8);
  // Once shown, the screen's lists are the truth, even when they say nothing is bought.
  UI_Customizations::templatesBought.assign(10, -1);
  UI_Customizations::templateEquipped = -1;
  GameRecord::Save(player);
  EXPECT_EQ(Stored().templateEquipped, -1);

  // A player with no jump controller (or none that applied the save) keeps the stored cooldown.
  MainPlayer detached;
  GameRecord::Save(&detached);
  EXPECT_FLOAT_EQ(Stored().superJumpCooldown, 0.8f);
}

TEST_F(PersistenceSaving, EachValueOutOfRangeIsBroughtIntoItWithOneLine) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::function<void(PlayerData&)> damage;
    std::function<bool(const PlayerData&)> loaded;  // holds the value brought into range
    const char* line;  // after "The save file's "
  };
  const Case cases[] = {
      {[](PlayerData& d) { d.level = -3; }, [](const PlayerData& d) { return d.level == 0; }, "level of -3 is out of range: using 0"},
      {[](PlayerData& d) { d.money = -50; }, [](const PlayerData& d) { return d.money == 0; }, "money of -50 is out of range: using 0"},
      {[](PlayerData& d) { d.highScore = INT32_MIN; }, [](const PlayerData& d) { return d.highScore == 0; },
       "highScore of -2147483648 is out of range: using 0"},
      // Rank and best score only grow with play: beyond a lifetime of it is damage.
      {[](PlayerData& d) { d.level = 1 << 30; }, [](const PlayerData& d) { return d.level == 999999; },
       "level of 1073741824 is out of range: using 999999"},
      {[](PlayerData& d) { d.highScore = INT32_MAX; }, [](const PlayerData& d) { return d.highScore == 99999999; },
       "highScore of 2147483647 is out of range: using 99999999"},
      // A bought skin's entry holds its own index; the game writes -1 or 0 for one not bought.
      {[](PlayerData& d) { d.templatesBought[5] = 77; }, [](const PlayerData& d) { return d.templatesBought[5] == -1; },
       "templatesBought[5] of 77 is out of range: using -1"},
      {[](PlayerData& d) { d.templatesBought[2] = INT32_MIN; },
       [](const PlayerData& d) { return d.templatesBought[2] == -1; },
       "templatesBought[2] of -2147483648 is out of range: using -1"},
      {[](PlayerData& d) { d.extraMoneyMultiplier = INT32_MAX; },
       [](const PlayerData& d) { return d.extraMoneyMultiplier == 5; },
       "extraMoneyMultiplier of 2147483647 is out of range: using 5"},
      {[](PlayerData& d) { d.extraMoneyMultiplier = 0; }, [](const PlayerData& d) { return d.extraMoneyMultiplier == 1; },
       "extraMoneyMultiplier of 0 is out of range: using 1"},
      {[](PlayerData& d) { d.maxHitPoints = 0; }, [](const PlayerData& d) { return d.maxHitPoints == 1; },
       "maxHitPoints of 0 is out of range: using 1"},
      {[](PlayerData& d) { d.maxHitPoints = 5000; }, [](const PlayerData& d) { return d.maxHitPoints == 999; },
       "maxHitPoints of 5000 is out of range: using 999"},
      // Floats: finite ones to the nearest bound, the others to a new game's value.
      {[=](PlayerData& d) { d.InvincibilityTime = nan; }, [](const PlayerData& d) { return d.InvincibilityTime == 3.0f; },
       "InvincibilityTime of nan is out of range: using 3"},
      {[](PlayerData& d) { d.InvincibilityTime = 1e30f; }, [](const PlayerData& d) { return d.InvincibilityTime == 7.0f; },
       "InvincibilityTime of 1e+30 is out of range: using 7"},
      {[](PlayerData& d) { d.InvincibilityTime = 0.5f; }, [](const PlayerData& d) { return d.InvincibilityTime == 3.0f; },
       "InvincibilityTime of 0.5 is out of range: using 3"},
      {[=](PlayerData& d) { d.superJumpCooldown = inf; }, [](const PlayerData& d) { return d.superJumpCooldown == 1.3f; },
       "superJumpCooldown of inf is out of range: using 1.3"},
      {[](PlayerData& d) { d.superJumpCooldown = 0.0f; }, [](const PlayerData& d) { return d.superJumpCooldown == 1.3f; },
       "superJumpCooldown of 0 is out of range: using 1.3"},
      {[](PlayerData& d) { d.superJumpCooldown = 2.0f; }, [](const PlayerData& d) { return d.superJumpCooldown == 1.3f; },
       "superJumpCooldown of 2 is out of range: using 1.3"},
      {[=](PlayerData& d) { d.volume = nan; }, [](const PlayerData& d) { return d.volume == 1.0f; },
       "volume of nan is out of range: using 1"},  // a new game's: no slider here, full volume
      {[](PlayerData& d) { d.volume = -0.25f; }, [](const PlayerData& d) { return d.volume == 0.0f; },
       "volume of -0.25 is out of range: using 0"},
      {[](PlayerData& d) { d.templateEquipped = 7; }, [](const PlayerData& d) { return d.templateEquipped == -1; },
       "templateEquipped of 7 is out of range: using -1"},  // slot 7 is not bought
      {[](PlayerData& d) { d.templateEquipped = 10; }, [](const PlayerData& d) { return d.templateEquipped == -1; },
       "templateEquipped of 10 is out of range: using -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PlayerData damaged = Progress();
    c.damage(damaged);
    Store(damaged);
    const std::vector<uint8_t> before = FileBytes();
    log.Clear();
    PlayerData loaded = GameRecord::Load();
    EXPECT_TRUE(c.loaded(loaded));
    EXPECT_EQ(log.Errors(), std::vector<std::string>{std::string("The save file's ") + c.line});
    // Everything else is kept, and loading writes nothing.
    c.damage(loaded);
    EXPECT_EQ(EncodePlayerData(loaded), before);
    EXPECT_EQ(FileBytes(), before);
  }
  // Values at the edges of their ranges are the player's own.
  PlayerData edges = Progress();
  edges.maxHitPoints = 1;
  edges.extraMoneyMultiplier = 5;
  edges.InvincibilityTime = 7.0f;
  edges.superJumpCooldown = 1.3f;
  edges.volume = 0.0f;
  edges.templateEquipped = 3;
  edges.level = 999999;
  edges.highScore = 99999999;
  edges.templatesBought = {0, 0, 2, 3, -1, 0, 0, 0, 0, -1};  // skins 0, 2 and 3 bought
  Store(edges);
  log.Clear();
  EXPECT_EQ(GameRecord::Load(), edges);
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(PersistenceSaving, ARecordOutOfEveryRangePlaysAndSavesValidValues) {
  PlayerData damaged = Progress();
  damaged.maxHitPoints = 0;  // would end every run in its first frame
  damaged.extraMoneyMultiplier = INT32_MAX;
  damaged.money = -5;
  damaged.InvincibilityTime = std::numeric_limits<float>::quiet_NaN();
  damaged.superJumpCooldown = std::numeric_limits<float>::infinity();
  damaged.volume = std::numeric_limits<float>::quiet_NaN();
  damaged.templateEquipped = 5;
  Store(damaged);
  LoadLevel();
  Step(30);
  EXPECT_NE(GameManager::Instance()->GameStage(), GameStages::STAGE_END);
  EXPECT_EQ(player->HitPoints(), 1);
  GameManager::GameQuit();
  PlayerData saved = Stored();
  PlayerData checked = saved;
  EXPECT_TRUE(BringIntoRange(checked, GameRecord::Starting()).empty());
  EXPECT_EQ(saved.maxHitPoints, 1);
  EXPECT_EQ(saved.extraMoneyMultiplier, 5);
  EXPECT_EQ(saved.money, 0);
  EXPECT_FLOAT_EQ(saved.InvincibilityTime, 3.0f);
  EXPECT_FLOAT_EQ(saved.volume, 0.6f);  // the level's slider: what a new game of this level plays at
  EXPECT_EQ(saved.templateEquipped, -1);
  EXPECT_EQ(saved.templatesBought, damaged.templatesBought);
}

TEST_F(PersistenceSaving, DamagedFilesAreKeptAsideAndTheGameCarriesOn) {
  std::vector<uint8_t> good = EncodePlayerData(Progress());
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + 200)},
      {"empty", {}},
      {"someone else's file", std::vector<uint8_t>{'P', 'K', 3, 4, 0, 0, 0, 0}},
      {"far too long for a save", std::vector<uint8_t>(SaveSystem::kMaxFileSize + 1, 0)},
  };
  int n = 0;
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(lh::Storage::ReplaceAtomically(SavePath(), bytes));
    log.Clear();
    PlayerData data = GameRecord::Load();
    EXPECT_EQ(data.maxHitPoints, 100);  // the starting values
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find(SavePath()), std::string::npos);
    // Kept aside, never over an earlier one.
    std::string aside = n == 0 ? lh::Concat(SavePath(), ".damaged") : lh::Concat(SavePath(), ".damaged.", n);
    EXPECT_EQ(*lh::Storage::Read(aside, 1 << 20), bytes);
    EXPECT_EQ(GameRecord::Load().maxHitPoints, 100);  // a fresh, readable save is in place
    EXPECT_EQ(SaveSystem::ReadOnlyReason(), "");
    ++n;
  }
}

TEST_F(PersistenceSaving, AFailedWriteKeepsTheOldFileAndSaysWhatIsLeft) {
  // A full disk at the first start: there is no old save to keep, and the line does not claim one.
  lh::Storage::SetFaultHook([](lh::FsCall call, const std::string&) { return call == lh::FsCall::Write ? ENOSPC : 0; });
  GameRecord::Load();
  ASSERT_EQ(log.Errors().size(), 2u);
  EXPECT_EQ(log.Errors()[0].rfind("Progress not saved: cannot write ", 0), 0u) << log.Errors()[0];
  EXPECT_NE(log.Errors()[0].find(std::strerror(ENOSPC)), std::string::npos);
  EXPECT_FALSE(fs::exists(SavePath()));

  lh::Storage::SetFaultHook(nullptr);
  LoadLevel();
  MainPlayer::cash = 4242;
  GameRecord::Save(player);
  lh::Storage::SetFaultHook([](lh::FsCall call, const std::string&) { return call == lh::FsCall::Write ? ENOSPC : 0; });
  MainPlayer::cash = 1;
  log.Clear();
  GameRecord::Save(player);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("old save is kept"), std::string::npos);
  lh::Storage::SetFaultHook(nullptr);
  EXPECT_EQ(Stored().money, 4242);
  EXPECT_EQ(SaveSystem::ReadOnlyReason(), "");  // a failed write does not stop the next one
  // Without a player there is nothing to save; the file stays as it is.
  log.Clear();
  GameRecord::Save(nullptr);
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(Stored().money, 4242);
}

}  // namespace
}  // namespace lhtest
