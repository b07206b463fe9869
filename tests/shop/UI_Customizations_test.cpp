// The skins screen: prices by button position, buying and wearing, the one "Equipped" caption,
// the skins read back from the save at the first showing, the skin worn from launch, the looks
// of the cards, and buttons it cannot use.
#include "shop/ShopFixture.h"

#include "platform/Audio.h"
#include "platform/Ui.h"
#include "shop/UI_Customizations.h"

namespace lhtest {
namespace {

using lh::SceneObject;

class ShopSkins : public ShopTest {
 protected:
  // The game and the skins screen after it, created (prices written, hidden).
  void Build() {
    StartPlayer();
    BuildScreen();
  }
  // The screen alone: ten cards with their caption, coin and "owned" mark, and the sounds.
  void BuildScreen() {
    SceneObject& screen = world.Create("Skins");
    screen.SetActive(false);
    SceneObject& container = world.Create("container", &screen.GetTransform());
    world.Create("shopItemTemplate", &container.GetTransform()).SetActive(false);
    skins = &screen.AddComponent<UI_Customizations>();
    channel = &screen.AddComponent<lh::AudioChannel>();
    skins->feedbackSource = *channel;
    skins->boughtSound = lh::SoundClip::Make("bought", 0.3f);
    skins->refusedSound = lh::SoundClip::Make("refused", 0.3f);
    for (int i = 0; i < 10; ++i) {
      SceneObject& button = world.Create("Skin" + std::to_string(i), &container.GetTransform());
      button.AddComponent<lh::Image>().color = {0.2f, 0.3f, 0.5f, 1.0f};
      SceneObject& caption = world.Create("costText", &button.GetTransform());
      caption.AddComponent<lh::UIRect>();
      caption.AddComponent<lh::RichTextLabel>();
      world.Create("coin", &button.GetTransform());
      world.Create("owned", &button.GetTransform()).SetActive(false);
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

  lh::RichTextLabel& CaptionLabel(int i) const {
    return *skins->customizeButtons[i]->Find("costText")->Object().GetComponent<lh::RichTextLabel>();
  }
  lh::UIRect& CaptionRect(int i) const {
    return *skins->customizeButtons[i]->Find("costText")->Object().GetComponent<lh::UIRect>();
  }
  // The clips played on the screen's channel, in order.
  std::vector<std::string> Sounds() const {
    std::vector<std::string> played;
    for (const auto& p : channel->History()) played.push_back(p.clip);
    return played;
  }

  UI_Customizations* skins = nullptr;
  lh::AudioChannel* channel = nullptr;
};

const char* const kPrices[10] = {"50000", "15000", "7000", "25000", "30000", "100000", "20000", "10000", "5000", "2000"};

TEST_F(ShopSkins, AFreshSaveShowsEveryPriceAndWearsNothing) {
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

TEST_F(ShopSkins, EachButtonSellsTheSkinAtItsPosition) {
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

TEST_F(ShopSkins, BuyingWearsAtOnceABoughtSkinIsWornForFreeAndOneCaptionReadsEquipped) {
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

TEST_F(ShopSkins, TheFirstShowingReadsTheSkinsBoughtAndWornFromTheSave) {
  Save([](PlayerData& d) {
    d.templatesBought.fill(-1);
    d.templatesBought[8] = 8;
    d.templatesBought[9] = 9;
    d.templatesBought[3] = 7;  // not its own position: not bought
    d.templateEquipped = 9;
  });
  Build();
  ShowScreen();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Caption(i), i == 9 ? "Equipped" : i == 8 ? "" : kPrices[i]) << i;
  EXPECT_EQ(Worn(), "s_BrownBoi");
  MainPlayer::cash = 0;
  skins->Buy(8);
  EXPECT_EQ(Worn(), "s_OrangeBoi");
  EXPECT_EQ(Caption(9), "");
}

TEST_F(ShopSkins, TheStoredSkinIsWornFromLaunchWhileASaveBeforeTheFirstShowingKeepsTheStoredSkins) {
  Save([](PlayerData& d) {
    d.templatesBought.fill(-1);
    d.templatesBought[8] = 8;
    d.templatesBought[9] = 9;
    d.templateEquipped = 9;
  });
  Build();  // the game manager's load comes first, as in the level
  EXPECT_EQ(Worn(), "s_BrownBoi");
  EXPECT_EQ(UI_Customizations::WornSkin(), 9);
  EXPECT_TRUE(UI_Customizations::templatesBought.empty());  // the screen has not read the save yet

  GameRecord::Save(player);  // as a restart before the screen's first showing saves
  PlayerData stored = GameRecord::Load();
  std::array<int32_t, 10> bought;
  bought.fill(-1);
  bought[8] = 8;
  bought[9] = 9;
  EXPECT_EQ(stored.templatesBought, bought);
  EXPECT_EQ(stored.templateEquipped, 9);

  ShowScreen();  // from here on the screen's statics say what is worn
  EXPECT_EQ(Caption(9), "Equipped");
  skins->Buy(8);
  EXPECT_EQ(Worn(), "s_OrangeBoi");
  EXPECT_EQ(UI_Customizations::WornSkin(), 8);
}

TEST_F(ShopSkins, AStoredSkinThatIsNotBoughtIsNotWorn) {
  Save([](PlayerData& d) {
    d.templatesBought.fill(-1);
    d.templateEquipped = 7;  // a hand-edited save
  });
  Build();
  EXPECT_EQ(Worn(), "hero");
  EXPECT_EQ(UI_Customizations::WornSkin(), -1);
}

TEST_F(ShopSkins, TheCardsShowWhatIsWornOwnedOrAffordableAndATooDearPressIsRefused) {
  Save([](PlayerData& d) { d.money = 9000; });
  Build();
  ShowScreen();
  skins->Buy(2);  // PurpleBoi, 7000: 2000 left
  skins->Buy(9);  // BrownBoi, 2000: nothing left
  ASSERT_EQ(MainPlayer::cash, 0);
  skins->Buy(2);  // worn again: 9 is owned now
  MainPlayer::cash = 5000;
  Step();
  const lh::Color card{0.2f, 0.3f, 0.5f, 1.0f};
  struct Look {
    int i;
    bool coin, owned;
    lh::Color card, caption;
  };
  for (Look l : {Look{2, false, false, skins->wornCardColor, skins->equippedColor},
                 Look{9, false, true, card, skins->equippedColor},  // "" shows nothing; the colour is unused
                 Look{8, true, false, card, skins->affordableColor},  // 5000
                 Look{7, true, false, card, skins->unaffordableColor}}) {  // 10000
    SCOPED_TRACE(l.i);
    lh::Transform& button = *skins->customizeButtons[l.i];
    EXPECT_EQ(button.Find("coin")->Object().ActiveSelf(), l.coin);
    EXPECT_EQ(button.Find("owned")->Object().ActiveSelf(), l.owned);
    EXPECT_EQ(button.Object().GetComponent<lh::Image>()->color, l.card);
    if (l.i != 9) {
      EXPECT_EQ(CaptionLabel(l.i).color, l.caption);
    }
  }
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"bought", "bought"}));

  MainPlayer::cash = 100;
  skins->Buy(7);
  Step();
  EXPECT_EQ(Sounds().back(), "refused");
  EXPECT_EQ(CaptionLabel(7).color, skins->refusedColor);
  EXPECT_NE(CaptionRect(7).position, glm::vec2(0.0f));  // shaking
  StepUntil([&] { return CaptionLabel(7).color != skins->refusedColor; }, 60);
  EXPECT_EQ(CaptionLabel(7).color, skins->unaffordableColor);
  EXPECT_EQ(CaptionRect(7).position, glm::vec2(0.0f));  // back where it rests
  EXPECT_EQ(Caption(7), "10000");
}

TEST_F(ShopSkins, AScreenMadeBeforeTheGameManagerBuysForThePlayerFromItsFirstShowing) {
  Save([](PlayerData& d) { d.money = 2500; });
  BuildScreen();  // no main player registered yet
  EXPECT_EQ(skins->ShopCustomer(), nullptr);
  StartPlayer();
  ShowScreen();
  skins->Buy(9);
  EXPECT_EQ(MainPlayer::cash, 500);
  EXPECT_EQ(Worn(), "s_BrownBoi");
}

TEST_F(ShopSkins, ButtonsItCannotUseAndAWornSkinThatIsNoneAreReportedAndChangeNothing) {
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
