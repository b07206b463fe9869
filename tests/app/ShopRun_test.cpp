// The shop, the skins screen and the rank bar driven by scripts through the
// real level's menus, checked by the state report and by the save file each
// launch leaves.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/ScriptedRun.h"

namespace lhtest {
namespace {

using nlohmann::json;

class AppShopRun : public ::testing::Test {
 protected:
  AppShopRun() : scratch(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

  // The report after `frames` frames (or until the script quits) on the scratch data directory.
  json Report(int frames, const std::string& script = "") { return ScriptedReport(scratch, frames, script); }
  PlayerData Saved() {
    PlayerDataReadResult r = ReadSave(scratch);
    EXPECT_TRUE(r.data) << r.error;
    return r.data.value_or(PlayerData{});
  }
  // A first launch writes the starting save; `edit` then changes it as a
  // player's progress would.
  template <class Edit>
  void StartFrom(Edit edit) {
    std::filesystem::remove_all(scratch / "data");
    Report(2);
    PlayerData d = Saved();
    edit(d);
    std::vector<uint8_t> bytes = EncodePlayerData(d);
    WriteFile(scratch / "data/player.fun", std::string(bytes.begin(), bytes.end()));
  }

  ScratchDir scratch;
};

TEST_F(AppShopRun, HealthBoughtToItsLastTierAndQuitFromTheMenuIsWhatTheSaveHolds) {
  StartFrom([](PlayerData& d) {
    d.money = 123456;
    d.maxHitPoints = 220;
  });
  json opened = Report(15, "10 click Canvas/MainMenu/Shop\n");
  EXPECT_EQ(opened["screens"], json::array({"Shop", "ShopBackdrop"}));
  EXPECT_EQ(opened["shopTiers"][0], 3);

  json quit = Report(1000,
                     "10 click Canvas/MainMenu/Shop\n"
                     "20 click Canvas/Shop/container/Row0\n"
                     "30 click Canvas/Shop/container/Row0\n"  // bought out: charges nothing
                     "40 click Canvas/Shop/Back\n"
                     "50 click Canvas/MainMenu/Quit\n");
  EXPECT_EQ(quit["frames"], 50) << "Quit ends the program in its frame";
  EXPECT_EQ(quit["maxHitPoints"], 300);
  EXPECT_EQ(quit["cash"], 109456);
  EXPECT_EQ(quit["shopTiers"][0], 4);
  EXPECT_EQ(quit["screens"], json::array({"MainMenu"}));
  PlayerData saved = Saved();
  EXPECT_EQ(saved.maxHitPoints, 300);
  EXPECT_EQ(saved.money, 109456);
}

TEST_F(AppShopRun, MenuShopBuyBackSkinsBuyPlayEndAndTheRankBarThenASecondLaunchWearsTheSkin) {
  StartFrom([](PlayerData& d) { d.money = 4500; });
  const int over = 200 + 90 * 60;  // a run left alone has ended by then
  const std::string script =
      "10 click Canvas/MainMenu/Shop\n"
      "20 click Canvas/Shop/container/Row0\n"  // 2000: 2500 left
      "30 click Canvas/Shop/Back\n"
      "40 click Canvas/MainMenu/Skins\n"
      "50 click Canvas/Skins/container/Skin9\n"  // BrownBoi, 2000: 500 left
      "60 click Canvas/Skins/container/Skin8\n"  // 5000: refused
      "70 click Canvas/Skins/Back\n"
      "200 click Canvas/MainMenu/Play\n";
  json end = Report(over, script);
  EXPECT_EQ(end["stage"], "STAGE_END");
  EXPECT_EQ(end["screens"], json::array({"EndMenu"}));
  EXPECT_EQ(end["equippedSkin"], 9);
  // The run's shrinks of the super-jump cooldown are no purchase.
  EXPECT_EQ(end["shopTiers"], json::array({1, 0, 0, 0}));
  EXPECT_EQ(end["maxHitPoints"], 120);
  EXPECT_GE(end["cash"].get<int>(), 500);
  // The rank bar counted the run: the first rank takes 1000 points, the second
  // 2800.
  int score = end["highScore"].get<int>();
  ASSERT_GT(score, 0);
  ASSERT_LT(score, 2800);
  EXPECT_EQ(end["rank"], score >= 1000 ? 1 : 0);
  EXPECT_EQ(end["errors"], json::array());

  // Back to the main menu saves what the run earned.
  json menu = Report(over + 1, script + std::to_string(over + 1) + " click Canvas/EndMenu/Panel/MainMenu\n");
  EXPECT_EQ(menu["screens"], json::array({"MainMenu"}));
  PlayerData saved = Saved();
  EXPECT_EQ(saved.templateEquipped, 9);
  EXPECT_EQ(saved.templatesBought[9], 9);
  EXPECT_NE(saved.templatesBought[8], 8);
  EXPECT_EQ(saved.maxHitPoints, 120);
  EXPECT_FLOAT_EQ(saved.superJumpCooldown, 1.3f);
  EXPECT_EQ(saved.level, end["rank"].get<int>());
  EXPECT_EQ(saved.money, end["cash"].get<int>());

  json next = Report(5);
  EXPECT_EQ(next["equippedSkin"], 9);
  EXPECT_EQ(next["rank"], end["rank"]);
  EXPECT_EQ(next["cash"], end["cash"]);
}

}  // namespace
}  // namespace lhtest
