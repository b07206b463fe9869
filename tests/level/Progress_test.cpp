// What the player sees of their progress in the real levels: the main menu's rank badge and the
// skin the hero wears on every picture of it, from launch, after a purchase, and in the level
// entered after it.
#include <functional>
#include <memory>

#include "support/GameFixture.h"

#include "registry/GameClasses.h"
#include "gameflow/GameManager.h"
#include "gameflow/GameRecord.h"
#include "persistence/NrbfCodec.h"
#include "platform/LevelSwitch.h"
#include "platform/Rendering.h"
#include "platform/Storage.h"
#include "platform/Ui.h"
#include "player/MainPlayer.h"
#include "shop/UI_Customizations.h"
#include "shop/WornSkin.h"
#include "ui/UIManager.h"

namespace lhtest {
namespace {

constexpr int kBrown = 9;  // Skin9 on the skins screen

class LevelProgress : public GameTest {
 protected:
  // A world of its own running `level`, as the program has one per level.
  std::unique_ptr<lh::World> Open(const std::string& level, const std::string& arrival = "") {
    auto w = std::make_unique<lh::World>();
    w->GetStorage().SetDataDirectory(dataDir.string());
    w->GetAssets().SetRoot(std::string(LH_SOURCE_DIR) + "/assets");
    w->SetArrival(arrival);
    lh::LoadResult r = lh::LevelLoader::LoadFile(*w, std::string(LH_SOURCE_DIR) + "/assets/" + level);
    EXPECT_TRUE(r.ok) << r.error;
    return w;
  }
  void Store(int rank, int money, bool wearingBrown) {
    PlayerData d = GameRecord::Starting();
    d.level = rank;
    d.money = money;
    if (wearingBrown) {
      d.templatesBought[kBrown] = kBrown;
      d.templateEquipped = kBrown;
    }
    ASSERT_TRUE(lh::Storage::ReplaceAtomically(SavePath(), EncodePlayerData(d)));
  }
  static lh::Transform* At(lh::World& w, std::string_view path) {
    lh::Transform* t = w.Find("Canvas")->GetTransform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t;
  }
  static std::string Badge(lh::World& w) {
    return At(w, "MainMenu/Rank/Badge/Value")->Object().GetComponent<lh::TextLabel>()->text;
  }
  static std::string MenuHero(lh::World& w) {
    return PictureName(At(w, "MainMenu/Hero")->Object().GetComponent<lh::Image>()->sprite);
  }
  static std::string PlayerPicture() {
    return PictureName(GameManager::MainPlayer()->GetComponent<lh::SpriteDisplay>()->sprite);
  }
  static std::string PictureName(const lh::SpriteRef& s) { return s ? s->Name() : "(none)"; }
  static void Click(lh::World& w, std::string_view path) {
    At(w, path)->Object().GetComponent<lh::Button>()->Click();
  }
};

TEST_F(LevelProgress, TheMenuShowsTheSavedRankAndTheWornSkinFromLaunchInBothLevels) {
  for (const char* level : {"level.json", "storm.json"}) {
    SCOPED_TRACE(level);
    ResetGameStatics();
    Store(5, 0, /*wearingBrown=*/true);
    auto w = Open(level);
    w->Step(dt);  // the first frame drawn
    EXPECT_EQ(Badge(*w), "5");
    EXPECT_EQ(MenuHero(*w), "skin_brown");
    EXPECT_EQ(PlayerPicture(), "skin_brown");
    // How to play's hero too, on its page.
    Click(*w, "MainMenu/HowToPlay");
    Click(*w, "HowToPlay/Tabs/DodgeAndCatch");
    w->Step(dt);
    int heroes = 0;
    std::function<void(const lh::Transform&)> visit = [&](const lh::Transform& t) {
      if (!t.Object().ActiveInHierarchy()) return;
      if (t.Object().GetComponent<WornSkin>()) {
        ++heroes;
        EXPECT_EQ(PictureName(t.Object().GetComponent<lh::Image>()->sprite), "skin_brown");
      }
      for (const lh::Transform* child : t.Children()) visit(*child);
    };
    visit(*At(*w, "HowToPlay"));
    EXPECT_EQ(heroes, 1);
    Click(*w, "HowToPlay/Back");
    w->Step(dt);

    // A rank gained shows the next time the menu does.
    Click(*w, "MainMenu/Play");
    for (int i = 0; i < 30; ++i) w->Step(dt);
    GameManager::MainPlayer()->SetRank(6);
    UIManager::Instance()->ShowMainMenuFromRun();
    w->Step(dt);
    if (w->RequestedLevel().empty()) {  // (Storm's menu is the first level's)
      EXPECT_EQ(Badge(*w), "6");
    }
    EXPECT_EQ(GameRecord::Load().level, 6);
  }
}

TEST_F(LevelProgress, ASkinBoughtInASessionShowsOnTheMenuAndInTheNextLevelAtOnce) {
  Store(0, 5000, /*wearingBrown=*/false);
  std::unique_ptr<lh::World> w = Open("level.json");
  w->Step(dt);
  EXPECT_EQ(MenuHero(*w), "hero");
  Click(*w, "MainMenu/Skins");
  w->Step(dt);
  Click(*w, "Skins/container/Skin9");  // Brown, 2000
  w->Step(dt);
  ASSERT_EQ(MainPlayer::cash, 3000);
  EXPECT_EQ(PlayerPicture(), "skin_brown");
  Click(*w, "Skins/Back");
  w->Step(dt);
  EXPECT_EQ(MenuHero(*w), "skin_brown");

  // Storm, from the menu's button: a new world with the same program-wide skins.
  Click(*w, "MainMenu/Storm");
  w->Step(dt);
  ASSERT_EQ(lh::SwitchLevel(w, [](lh::World& old) { old.FindFirst<GameManager>()->SavePlayer(); }),
            lh::LevelSwitch::kSwitched);
  w->Step(dt);
  ASSERT_TRUE(GameManager::IsGameInPlay());
  EXPECT_EQ(PlayerPicture(), "skin_brown");
  EXPECT_EQ(UI_Customizations::WornSkin(), kBrown);
  // Its skins screen, at its first showing, keeps the session's lists as they are.
  At(*w, "Skins")->Object().SetActive(true);
  w->Step(dt);
  EXPECT_EQ(UI_Customizations::templatesBought.size(), 10u);
  EXPECT_EQ(UI_Customizations::templatesBought[kBrown], kBrown);
}

// Every reader of the save (the game manager, the UI manager, the jump controller, the shop,
// the skins screen, the next level's) brings a value out of range into it; the log says so once.
TEST_F(LevelProgress, AValueOutOfRangeInTheSaveIsLoggedOncePerLaunch) {
  PlayerData d = GameRecord::Starting();
  d.maxHitPoints = 5000;
  d.volume = -0.25f;
  ASSERT_TRUE(lh::Storage::ReplaceAtomically(SavePath(), EncodePlayerData(d)));
  std::unique_ptr<lh::World> w = Open("level.json");
  w->Step(dt);
  for (const char* screen : {"MainMenu/Shop", "Shop/Back", "MainMenu/Skins", "Skins/Back", "MainMenu/Storm"}) {
    Click(*w, screen);
    w->Step(dt);
  }
  ASSERT_EQ(lh::SwitchLevel(w), lh::LevelSwitch::kSwitched);
  w->Step(dt);
  std::vector<std::string> ranges;
  for (const std::string& e : log.Errors())
    if (e.find("out of range") != std::string::npos) ranges.push_back(e);
  EXPECT_EQ(ranges, (std::vector<std::string>{"The save file's maxHitPoints of 5000 is out of range: using 999",
                                              "The save file's volume of -0.25 is out of range: using 0"}));
}

}  // namespace
}  // namespace lhtest
