// The skins screen: prices by button position, buying and wearing, the one "Equipped" caption,
// the skins read back from the save at the first showing, and buttons it cannot use.
#include "shop/ShopFixture.h"

#include "platform/Ui.h"
#include "shop/UI_Customizations.h"

namespace lhtest {
namespace {

using lh::SceneObject;

class Skins : public ShopTest {
 protected:
  // The game and the skins screen after it, created (prices written, hidden).
  void Build() {
    StartPlayer();
    SceneObject& screen = world.Create("Skins");
    screen.SetActive(false);
    SceneObject& container = world.Create("container", &screen.GetTransform());
    world.Create("shopItemTemplate", &container.GetTransform()).SetActive(false);
    skins = &screen.AddComponent<UI_Customizations>();
    for (int i = 0; i < 10; ++i) {
      SceneObject& button = world.Create("Skin" + std::to_string(i), &container.GetTransform());
      world.Create("costText", &button.GetTransform()).AddComponent<lh::RichTextLabel>();
      skins->customizeButtons.push_back(button.GetTransform());
    }
    screen.SetActive(true);
  }
  // The first showing: the start hook runs.
  void ShowScreen() {
    skins->Object().SetActive(true);
    Step();
  }
  std::string Caption(int i) const {
    return skins->customizeButtons[i]->Find("costText")->Object().GetComponent<lh::RichTextLabel>()->text;
  }
  std::string Worn() const { return NameOf(hero->sprite); }
  int EquippedCaptions() const {
    int n = 0;
    for (int i = 0; i < 10; ++i) n += Caption(i) == "Equipped";
    return n;
  }

  UI_Customizations* skins = nullptr;
};

const char* const kPrices[10] = {"50000", "15000", "7000", "25000", "30000", "100000", "20000", "10000", "5000", "2000"};

TEST_F(Skins, AFreshSaveShowsEveryPriceAndWearsNothing) {
  Build();
  EXPECT_FALSE(skins->Object().ActiveSelf());  // hidden at creation
  EXPECT_TRUE(UI_Customizations::templatesBought.empty());
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Caption(i), kPrices[i]) << i;
  ShowScreen();
  EXPECT_EQ(UI_Customizations::templatesBought, std::vector<int32_t>(10, -1));
  EXPECT_EQ(UI_Customizations::templateEquipped, -1);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Caption(i), kPrices[i]) << i;
  EXPECT_EQ(Worn(), "hero");
  EXPECT_TRUE(skins->customizeItemTemplate->Object().ActiveSelf());
}

TEST_F(Skins, EachButtonSellsTheSkinAtItsPosition) {
  Build();
  ShowScreen();
  const char* worn[10] = {"s_WhiteBoi", "s_RedBoi",  "s_PurpleBoi", "s_DarkBlueBoi", "s_SkyBlueBoi",
                          "s_BlackBoi", "s_LimeBoi", "s_LemonBoi",  "s_OrangeBoi",   "s_BrownBoi"};
  for (int i = 0; i < 10; ++i) {
    MainPlayer::cash = std::stoi(kPrices[i]);
    skins->Buy(i);
    EXPECT_EQ(MainPlayer::cash, 0) << i;
    EXPECT_EQ(Worn(), worn[i]) << i;
    EXPECT_EQ(Caption(i), "Equipped") << i;
    EXPECT_EQ(EquippedCaptions(), 1) << i;
  }
}

TEST_F(Skins, BuyingWearsAtOnceABoughtSkinIsWornForFreeAndOneCaptionReadsEquipped) {
  Save([](PlayerData& d) { d.money = 2500; });
  Build();
  ShowScreen();
  skins->Buy(9);  // BrownBoi, 2000
  EXPECT_EQ(MainPlayer::cash, 500);
  EXPECT_EQ(Caption(9), "Equipped");
  EXPECT_EQ(Worn(), "s_BrownBoi");

  skins->Buy(8);  // OrangeBoi, 5000: too dear
  EXPECT_EQ(MainPlayer::cash, 500);
  EXPECT_EQ(Caption(8), "5000");
  EXPECT_EQ(Caption(9), "Equipped");
  EXPECT_EQ(Worn(), "s_BrownBoi");
  skins->EquipItem(8);  // not bought: nothing to wear
  EXPECT_EQ(Worn(), "s_BrownBoi");

  MainPlayer::cash = 5000;
  skins->Buy(8);
  EXPECT_EQ(MainPlayer::cash, 0);
  EXPECT_EQ(Caption(8), "Equipped");
  EXPECT_EQ(Caption(9), "");
  EXPECT_EQ(Worn(), "s_OrangeBoi");

  MainPlayer::cash = 100;
  skins->Buy(9);  // bought before: worn again for nothing
  EXPECT_EQ(Caption(9), "Equipped");
  EXPECT_EQ(Caption(8), "");
  EXPECT_EQ(Worn(), "s_BrownBoi");
  skins->Buy(9);  // already worn: no change
  EXPECT_EQ(MainPlayer::cash, 100);
  EXPECT_EQ(Caption(9), "Equipped");
  EXPECT_EQ(EquippedCaptions(), 1);
  std::vector<int32_t> bought(10, -1);
  bought[8] = 8;
  bought[9] = 9;
  EXPECT_EQ(UI_Customizations::templatesBought, bought);
  EXPECT_EQ(UI_Customizations::templateEquipped, 9);
}

TEST_F(Skins, TheFirstShowingReadsTheSkinsBoughtAndWornFromTheSave) {
  Save([](PlayerData& d) {
    d.templatesBought.fill(-1);
    d.templatesBought[8] = 8;
    d.templatesBought[9] = 9;
    d.templatesBought[3] = 7;  // not its own position: not bought
    d.templateEquipped = 9;
  });
  Build();
  EXPECT_EQ(Worn(), "hero");  // worn from the first showing on
  ShowScreen();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Caption(i), i == 9 ? "Equipped" : i == 8 ? "" : kPrices[i]) << i;
  EXPECT_EQ(Worn(), "s_BrownBoi");
  MainPlayer::cash = 0;
  skins->Buy(8);
  EXPECT_EQ(Worn(), "s_OrangeBoi");
  EXPECT_EQ(Caption(9), "");
}

TEST_F(Skins, ButtonsItCannotUseAndAWornSkinThatIsNoneAreReportedAndChangeNothing) {
  Save([](PlayerData& d) { d.templateEquipped = 12; });
  Build();
  MainPlayer::cash = 100000;
  skins->Buy(9);  // before the first showing
  EXPECT_TRUE(log.Contains("before its first showing"));
  ShowScreen();
  // The loader already brings a worn skin that is none back to "none worn", with its line.
  EXPECT_TRUE(log.Contains("templateEquipped of 12 is out of range"));
  EXPECT_EQ(UI_Customizations::templateEquipped, -1);
  EXPECT_EQ(Worn(), "hero");
  for (int index : {10, -1}) {
    skins->Buy(index);
    skins->EquipItem(index);
  }
  EXPECT_TRUE(log.Contains("Skin button 10 does not exist"));
  EXPECT_TRUE(log.Contains("Skin button -1 does not exist"));
  EXPECT_EQ(MainPlayer::cash, 100000);
  EXPECT_EQ(EquippedCaptions(), 0);
}

}  // namespace
}  // namespace lhtest
