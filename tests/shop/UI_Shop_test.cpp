// The upgrade shop: the tiers it sells from the player's values, what a purchase charges and
// shows, the values it refuses, and the rows it restores from the player and the save.
#include "shop/ShopFixture.h"

#include <array>
#include <cctype>
#include <functional>
#include <tuple>

#include "platform/LevelLoader.h"
#include "platform/Ui.h"
#include "shop/UI_Shop.h"
#include "ui/UIManager.h"

namespace lhtest {
namespace {

using lh::SceneObject;

// BuildShop sets `shop`, and the row readers below dereference it without a check, so a test must
// build the shop before it reads a row. Building again moves `shop` to the newest screen, and the
// readers follow it.
class Shop : public ShopTest {
 protected:
  // The shop screen with its four rows, named as given; started in the next frame.
  UI_Shop& BuildShop(std::array<std::string, 4> names = {"Extra Health", "Extra Money", "Invincibility++",
                                                         "SJumpCooldown--"}) {
    // The screen stays inactive until its rows are filled in and listed in shopButtons, so the
    // component first becomes active with a complete set.
    SceneObject& screen = world.Create("Shop");
    screen.SetActive(false);
    SceneObject& container = world.Create("container", &screen.GetTransform());
    world.Create("shopItemTemplate", &container.GetTransform()).SetActive(false);
    shop = &screen.AddComponent<UI_Shop>();
    for (int i = 0; i < 4; ++i) {
      SceneObject& row = world.Create("Row" + std::to_string(i), &container.GetTransform());
      auto child = [&](const char* name) -> SceneObject& { return world.Create(name, &row.GetTransform()); };
      // This text is the key by which the shop recognises a row. A row with another name is
      // neither restored nor sold, although it still gets a price.
      child("itemName").AddComponent<lh::RichTextLabel>().text = names[i];
      // The placeholder is no price, so a price read later must have been written by the shop.
      child("costText").AddComponent<lh::RichTextLabel>().text = "?";
      child("itemImage").AddComponent<lh::Image>();
      child("nextTier").AddComponent<lh::TextLabel>();
      for (const char* mark : {"Teir1", "Teir2", "Teir3", "Teir4"}) child(mark).AddComponent<lh::Image>();
      shop->shopButtons.push_back(row.GetTransform());
    }
    screen.SetActive(true);
    return *shop;
  }
  // The game, and the shop started (restored and hidden) and opened.
  void Open() {
    // The order matters: the player's values must exist before the shop's start hook reads them,
    // Step runs that hook, and Show comes last because the hook hides the screen and because
    // buying needs the customer that Show brings.
    StartPlayer();
    BuildShop();
    Step();
    shop->Show();
  }

  lh::Transform& Row(int row) const { return *shop->shopButtons[row]; }
  std::string Cost(int row) const { return Row(row).Find("costText")->Object().GetComponent<lh::RichTextLabel>()->text; }
  // This hides the static Picture(name) inherited from ShopTest, so inside this class an
  // unqualified Picture takes a row number and gives the name of the sprite shown there.
  std::string Picture(int row) const {
    return NameOf(Row(row).Find("itemImage")->Object().GetComponent<lh::Image>()->sprite);
  }
  std::string NextTier(int row) const {
    return Row(row).Find("nextTier")->Object().GetComponent<lh::TextLabel>()->text;
  }
  // The marks as "GG.." (green, not green).
  std::string Marks(int row) const {
    // The colour must equal opaque green exactly to count as a mark. With two tiers bought the
    // result is "GG..".
    std::string marks;
    for (const char* mark : {"Teir1", "Teir2", "Teir3", "Teir4"})
      marks += Row(row).Find(mark)->Object().GetComponent<lh::Image>()->color == lh::Color(0, 1, 0, 1) ? 'G' : '.';
    return marks;
  }

  UI_Shop* shop = nullptr;
};

using Buy = void (UI_Shop::*)();

TEST_F(Shop, AFreshPlayerIsOfferedEveryFirstTierWithNoMarksAndTheScreenStartsHidden) {
  Open();
  SceneObject& screen = shop->Object();
  EXPECT_TRUE(screen.ActiveSelf());  // Show opened it after the start hook hid it
  shop->Hide();
  EXPECT_FALSE(screen.ActiveSelf());
  EXPECT_TRUE(shop->shopItemTemplate->Object().ActiveSelf());
  // These are the first-tier prices for the starting values: 100 hit points, multiplier 1, 3
  // seconds and a cooldown of 1.3.
  const char* prices[] = {"2000", "3000", "10000", "1000"};
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(Cost(row), prices[row]) << row;
    EXPECT_EQ(Marks(row), "....") << row;
  }
  EXPECT_EQ(shop->ShopCustomer(), static_cast<IShopCustomer*>(player));
}

TEST_F(Shop, EachFamilySellsItsFourTiersInOrderThenNothing) {
  Open();
  // Index `tier` in charged, shown and picture describes one purchase: what it costs, then the
  // price and picture the row moves on to. The last entry of shown repeats the price just paid
  // because no tier follows. values has one more entry, since values[0] is the value before
  // anything is bought. For health, the first purchase costs 2000, raises 100 to 120 and leaves
  // 6000 on the row.
  struct Family {
    Buy buy;
    int row;
    int charged[4];
    const char* shown[4];
    const char* picture[4];
    // Integer and float values are both widened to double, which loses nothing, so EXPECT_EQ
    // compares exactly. That is why the cooldowns are spelled 1.1500001f and 1.1000001f: 1.15f is
    // a different float and would not match.
    std::function<double()> value;
    double values[5];
  };
  const Family families[] = {
      {&UI_Shop::BuyHealth, 0, {2000, 6000, 10000, 14000}, {"6000", "10000", "14000", "14000"},
       {"s_ExtraHealth_2", "s_ExtraHealth_3", "s_ExtraHealth_4", "s_ExtraHealth_4"},
       [&] { return player->GetMaxHitPoints(); }, {100, 120, 160, 220, 300}},
      {&UI_Shop::BuyExtraMoney, 1, {3000, 9000, 12000, 30000}, {"9000", "12000", "30000", "30000"},
       {"s_ExtraMoney_2", "s_ExtraMoney_3", "s_ExtraMoney_4", "s_ExtraMoney_4"},
       [] { return MainPlayer::extraMoneyMultiplier; }, {1, 2, 3, 4, 5}},
      {&UI_Shop::ButInvincibility, 2, {10000, 12000, 14000, 16000}, {"12000", "14000", "16000", "16000"},
       {"s_Speed", "s_Speed", "s_Speed", "s_Speed"}, [] { return UIManager::maxTime; }, {3, 4, 5, 6, 7}},
      {&UI_Shop::ButSuperJumpCooldown, 3, {1000, 1500, 2000, 2500}, {"1500", "2000", "2500", "2500"},
       {"s_JumpCooldown", "s_JumpCooldown", "s_JumpCooldown", "s_JumpCooldown"},
       [&] { return jump->superJumpCooldown; }, {1.3f, 1.25f, 1.2f, 1.1500001f, 1.1000001f}},
  };
  for (const Family& f : families) {
    SCOPED_TRACE(f.row);
    MainPlayer::cash = 100000;
    EXPECT_EQ(f.value(), f.values[0]);
    for (int tier = 0; tier < 4; ++tier) {
      std::invoke(f.buy, shop);
      EXPECT_EQ(MainPlayer::cash, 100000 - f.charged[tier]) << tier;
      // Refilling the cash keeps each check independent of the tiers before it. Without this, the
      // second health tier would leave 100000 - 2000 - 6000 = 92000 instead of the expected 94000.
      MainPlayer::cash = 100000;
      EXPECT_EQ(f.value(), f.values[tier + 1]) << tier;
      EXPECT_EQ(Cost(f.row), f.shown[tier]) << tier;
      EXPECT_EQ(Picture(f.row), f.picture[tier]) << tier;
      EXPECT_EQ(Marks(f.row), std::string(tier + 1, 'G') + std::string(3 - tier, '.')) << tier;
    }
    std::invoke(f.buy, shop);  // bought out
    EXPECT_EQ(MainPlayer::cash, 100000);
    EXPECT_EQ(f.value(), f.values[4]);
  }
  EXPECT_EQ(player->HitPoints(), 300);  // each health tier fills the hit points
}

// The numbers a text shows, in order ("+20 max HP: 100 → 120" gives 20, 100, 120).
std::vector<double> NumbersIn(const std::string& text) {
  std::vector<double> numbers;
  // The header has no increment because the body advances by one character or by the whole length
  // of a number.
  for (size_t i = 0; i < text.size();) {
    // The cast is needed because the texts hold multi-byte characters such as the arrow, whose
    // bytes can be negative as plain char, and isdigit is undefined for those. Signs are skipped
    // too, so "+20" gives 20.
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    size_t used = 0;
    // stod reads the longest number from here and reports its length in `used`. "1.30 s" gives 1.3
    // and moves on four characters, so the decimals are not read as a second number.
    numbers.push_back(std::stod(text.substr(i), &used));
    i += used;
  }
  return numbers;
}

// Whether a text reads as words: a capital, then lower-case words one space apart.
bool ReadsAsWords(const std::string& text) {
  // The empty check must come first, since text[0] is read right after it.
  if (text.empty() || !std::isupper(static_cast<unsigned char>(text[0]))) return false;
  for (size_t i = 1; i < text.size(); ++i) {
    bool space = text[i] == ' ';
    // A space fails after another space or at the end; any other character fails unless it is a
    // lower-case letter. "Max health" passes, while "Max Health", "Max  health" and "Max health "
    // do not. Starting at 1 keeps text[i - 1] in range.
    if (space ? (text[i - 1] == ' ' || i + 1 == text.size()) : !std::islower(static_cast<unsigned char>(text[i])))
      return false;
  }
  return true;
}

// What a row says its next tier gives is what buying it then does: the value before and after,
// read back from the player once bought; and once bought out, that it is, with the value reached.
TEST_F(Shop, EachRowSaysWhatItsNextTierGivesAndBuyingItGivesExactlyThat) {
  Open();
  jump->superJumpCooldown = 0.9f;  // a run's shrinks: the shop sells the cooldown owned, 1.3
  struct Family {
    Buy buy;
    int row;
    std::function<double()> value;
    // Zero asks for an exact match. The cooldown is shown with two decimals, so 1.1500001 may
    // differ from the 1.15 in the text by up to half of the last digit.
    double precision;  // what the text rounds to
    const char* boughtOut;
  };
  const Family families[] = {
      {&UI_Shop::BuyHealth, 0, [&] { return player->GetMaxHitPoints(); }, 0.0, "Fully upgraded: 300 max HP"},
      {&UI_Shop::BuyExtraMoney, 1, [] { return MainPlayer::extraMoneyMultiplier; }, 0.0,
       "Fully upgraded: enemies pay \u00d75"},
      {&UI_Shop::ButInvincibility, 2, [] { return UIManager::maxTime; }, 0.0, "Fully upgraded: shield lasts 7 s"},
      {&UI_Shop::ButSuperJumpCooldown, 3, [&] { return jump->OwnedCooldown(); }, 0.005,
       "Fully upgraded: cooldown 1.10 s"},
  };
  for (const Family& f : families) {
    for (int tier = 0; tier < 4; ++tier) {
      std::string said = NextTier(f.row);
      SCOPED_TRACE(said);
      std::vector<double> n = NumbersIn(said);
      // This guards the n.size() - 2 below, which would wrap around for an unsigned size under 2.
      ASSERT_GE(n.size(), 2u);
      // The pair is taken from the end because the health text puts the amount added first: {20,
      // 100, 120} gives before 100 and after 120.
      double before = n[n.size() - 2], after = n.back();
      EXPECT_NEAR(before, f.value(), f.precision) << "the row's value now, tier " << tier;
      if (f.row == 0) {
        EXPECT_EQ(n[0], after - before) << "the hit points added";
      }
      MainPlayer::cash = 100000;
      std::invoke(f.buy, shop);
      EXPECT_NEAR(f.value(), after, f.precision) << "what buying gave, tier " << tier;
    }
    // Between tiers the text is read right after the purchase, with no frame in between, so buying
    // itself must rewrite it. The final text must also hold after a frame has run.
    Step();
    EXPECT_EQ(NextTier(f.row), f.boughtOut);
  }
}

TEST_F(Shop, ABuyerShortOfThePriceGetsNothingAndPaysNothing) {
  Open();
  for (auto [buy, row, price] : {std::tuple{&UI_Shop::BuyHealth, 0, 2000}, std::tuple{&UI_Shop::BuyExtraMoney, 1, 3000},
                                 std::tuple{&UI_Shop::ButInvincibility, 2, 10000},
                                 std::tuple{&UI_Shop::ButSuperJumpCooldown, 3, 1000}}) {
    // One coin short is the nearest failing amount, so a comparison that is off by one would show
    // here.
    MainPlayer::cash = price - 1;
    std::invoke(buy, shop);
    EXPECT_EQ(MainPlayer::cash, price - 1) << row;
    EXPECT_EQ(Cost(row), std::to_string(price)) << row;
    EXPECT_EQ(Marks(row), "....") << row;
  }
  EXPECT_EQ(player->GetMaxHitPoints(), 100);
  EXPECT_EQ(MainPlayer::extraMoneyMultiplier, 1);
  EXPECT_EQ(UIManager::maxTime, 3.0f);
  EXPECT_EQ(jump->superJumpCooldown, 1.3f);
}

TEST_F(Shop, TheTierBoughtFollowsTheValueReadAndAValueBetweenTiersBuysNothing) {
  Open();
  struct Case {
    Buy buy;
    std::function<void()> set;
    int charged;  // 0: nothing bought
  };
  // Each helper returns a setter to be run later, in the loop, so the value is captured by copy:
  // the parameter is gone by then.
  auto hp = [&](int v) { return [this, v] { player->maxHitPoints = v; }; };
  auto money = [](int v) { return [v] { MainPlayer::extraMoneyMultiplier = v; }; };
  auto seconds = [](float v) { return [v] { UIManager::maxTime = v; }; };
  auto cooldown = [](float v) { return [v] { Jump::s_superJunpCooldown = v; }; };  // owned
  // The health cases sit on both sides of each change of tier: 119 still buys the first, 120 and
  // 139 the second, 140 and 169 the third, 170 and 299 the fourth, and 300 nothing. Invincibility
  // needs an exact tier value, so 3.5 buys nothing.
  const Case cases[] = {
      {&UI_Shop::BuyHealth, hp(119), 2000},     {&UI_Shop::BuyHealth, hp(120), 6000},
      {&UI_Shop::BuyHealth, hp(139), 6000},     {&UI_Shop::BuyHealth, hp(140), 10000},
      {&UI_Shop::BuyHealth, hp(169), 10000},    {&UI_Shop::BuyHealth, hp(170), 14000},
      {&UI_Shop::BuyHealth, hp(299), 14000},    {&UI_Shop::BuyHealth, hp(300), 0},
      {&UI_Shop::BuyExtraMoney, money(0), 3000}, {&UI_Shop::BuyExtraMoney, money(7), 0},
      {&UI_Shop::ButInvincibility, seconds(3.5f), 0}, {&UI_Shop::ButInvincibility, seconds(7.0f), 0},
      {&UI_Shop::ButInvincibility, seconds(6.0f), 16000},
      // Single-precision equality for the first three tiers, a double-precision range for the last.
      {&UI_Shop::ButSuperJumpCooldown, cooldown(1.3000001f), 0},
      {&UI_Shop::ButSuperJumpCooldown, cooldown(1.2f), 2000},
      {&UI_Shop::ButSuperJumpCooldown, cooldown(1.16f), 2500},  // 1.15999997 as a double
      {&UI_Shop::ButSuperJumpCooldown, cooldown(1.14f), 0},     // 1.13999999 as a double
      {&UI_Shop::ButSuperJumpCooldown, cooldown(1.0f), 0},
  };
  int i = 0;
  for (const Case& c : cases) {
    // Purchases carry over from case to case on the same shop, so each case first overwrites the
    // value its own family is judged by.
    c.set();
    MainPlayer::cash = 100000;
    std::invoke(c.buy, shop);
    EXPECT_EQ(100000 - MainPlayer::cash, c.charged) << "case " << i++;
  }
}

TEST_F(Shop, ARowNamedOtherwiseIsNeitherRestoredNorSold) {
  // With 220 hit points a recognised health row would show three marks, so the empty marks below
  // prove that the name decides.
  Save([](PlayerData& d) { d.maxHitPoints = 220; });
  StartPlayer();
  BuildShop({"Extra Hearts", "Extra Money", "Invincibility++", "SJumpCooldown--"});
  Step();
  shop->Show();
  MainPlayer::cash = 100000;
  shop->BuyHealth();
  EXPECT_EQ(MainPlayer::cash, 100000);
  EXPECT_EQ(player->GetMaxHitPoints(), 220);
  EXPECT_EQ(Cost(0), "2000");  // the start hook's price goes into every row
  EXPECT_EQ(Marks(0), "....");
  shop->BuyExtraMoney();  // the other rows still sell
  // The first money tier costs 3000, and the refused health purchase took nothing.
  EXPECT_EQ(MainPlayer::cash, 97000);
}

TEST_F(Shop, TheRestoreMarksTheTiersThePlayerAndTheSaveShow) {
  StartPlayer();
  struct Case {
    // The defaults are a fresh player's values, so a case names just what differs, and the other
    // three rows should stay unmarked. The designated initialisers must follow the order of these
    // fields.
    int32_t maxHitPoints = 100, multiplier = 1;
    float savedInvincibility = 3.0f, ownedCooldown = 1.3f, runCooldown = 1.3f, savedCooldown = 1.3f;
    int row;
    const char* marks;
    const char* price;
  };
  const Case cases[] = {
      {.maxHitPoints = 220, .row = 0, .marks = "GGG.", .price = "14000"},
      {.maxHitPoints = 130, .row = 0, .marks = "GG..", .price = "10000"},
      {.maxHitPoints = 300, .row = 0, .marks = "GGGG", .price = "14000"},
      {.multiplier = 5, .row = 1, .marks = "GGGG", .price = "30000"},
      {.multiplier = 2, .row = 1, .marks = "G...", .price = "9000"},
      {.savedInvincibility = 5.0f, .row = 2, .marks = "GG..", .price = "14000"},
      {.savedInvincibility = 7.0f, .row = 2, .marks = "GGGG", .price = "16000"},
      {.savedCooldown = 1.1500001f, .row = 3, .marks = "GGG.", .price = "2500"},
      {.savedCooldown = 1.1000001f, .row = 3, .marks = "GGGG", .price = "2500"},
      {.ownedCooldown = 1.2f, .runCooldown = 1.2f, .row = 3, .marks = "GG..", .price = "2000"},  // owned counts too
      {.runCooldown = 1.1000001f, .row = 3, .marks = "....", .price = "1000"},  // a run's shrinks buy nothing
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << i++);
    // The file must be rewritten before BuildShop and Step, because the shop's start hook restores
    // from it. The player started before the loop and does not take these values from the save, so
    // the live ones are set directly below.
    Save([&](PlayerData& d) {
      d.InvincibilityTime = c.savedInvincibility;
      d.superJumpCooldown = c.savedCooldown;
    });
    player->maxHitPoints = c.maxHitPoints;
    MainPlayer::extraMoneyMultiplier = c.multiplier;
    Jump::s_superJunpCooldown = c.ownedCooldown;
    jump->superJumpCooldown = c.runCooldown;
    // A new screen is built for each case, because the restore belongs to the start hook. Earlier
    // screens stay in the world, but `shop` and the readers now refer to this one.
    BuildShop();
    Step();
    EXPECT_EQ(Cost(c.row), c.price);
    for (int other = 0; other < 4; ++other) EXPECT_EQ(Marks(other), other == c.row ? c.marks : "....") << other;
  }
  // Bought out: the money row offers nothing more.
  shop->Show();
  MainPlayer::cash = 100000;
  MainPlayer::extraMoneyMultiplier = 5;
  shop->BuyExtraMoney();
  EXPECT_EQ(MainPlayer::cash, 100000);
}

TEST_F(Shop, ASaveWithTwoHealthTiersLeftBuysTheLastForItsPriceAndThenNothing) {
  Save([](PlayerData& d) {
    d.money = 123456;
    d.maxHitPoints = 220;
  });
  StartPlayer();
  BuildShop();
  Step();
  // The health tiers reach 120, 160, 220 and 300, so 220 means three are owned and the fourth, at
  // 14000, is on offer.
  EXPECT_EQ(Marks(0), "GGG.");
  EXPECT_EQ(Cost(0), "14000");
  // Not opened through Show: there is no buyer yet.
  shop->BuyHealth();
  EXPECT_EQ(MainPlayer::cash, 123456);
  EXPECT_TRUE(log.Contains("must call UI_Shop.Show"));

  shop->Show();
  shop->BuyHealth();
  EXPECT_EQ(player->GetMaxHitPoints(), 300);
  EXPECT_EQ(player->HitPoints(), 300);
  // 123456 - 14000 = 109456, which also shows that the attempt before Show cost nothing.
  EXPECT_EQ(MainPlayer::cash, 109456);
  EXPECT_EQ(Marks(0), "GGGG");
  EXPECT_EQ(Cost(0), "14000");
  shop->BuyHealth();
  EXPECT_EQ(MainPlayer::cash, 109456);
  EXPECT_TRUE(log.Contains("Bought Item: ExtraHealth_4"));
}

// The shop as the game ships it, over a save with some tiers bought and one family bought out.
class ShopShippedShop : public ShopTest {
 protected:
  // The root is set here so that it is in place before Open loads the level. StartPlayer is not
  // used in this fixture, so the inherited player, jump and gm pointers stay null and the test
  // goes through GameManager::MainPlayer() instead.
  ShopShippedShop() { world.GetAssets().SetRoot(std::string(LH_SOURCE_DIR) + "/assets"); }
  void Open() {
    // The save has to be on disk before the level loads, since the level's own game manager
    // applies it.
    Save([](PlayerData& d) {
      d.money = 100000;
      d.maxHitPoints = 220;
      d.extraMoneyMultiplier = 5;
    });
    lh::LoadResult r = LoadShippedLevel("level.json");
    ASSERT_TRUE(r.ok) << r.error;
    Step();
    Press("MainMenu/Shop");
  }
  // The component of the object at `path` under the canvas, or null.
  template <class T>
  T* Part(const std::string& path) {
    // The canvas must exist, so a level has to be loaded first. An unknown path below it gives
    // null, as does an object without the component.
    lh::Transform* t = world.Find("Canvas")->GetTransform().Find(path);
    return t ? t->Object().GetComponent<T>() : nullptr;
  }
  template <class T>
  T* RowPart(int row, const char* part) {
    return Part<T>("Shop/container/Row" + std::to_string(row) + "/" + part);
  }
  void Press(const std::string& path) {
    // A path without a button is passed over silently and just a frame runs, so a wrong path shows
    // up in the checks that follow. The frame after the click lets its effects settle before
    // anything is read.
    if (auto* button = Part<lh::Button>(path)) button->Click();
    Step();
  }
  std::string Said(int row) {
    auto* label = RowPart<lh::TextLabel>(row, "nextTier");
    // The fallback text makes a comparison fail with a readable message instead of dereferencing
    // null.
    return label ? label->text : "(no nextTier)";
  }
};

TEST_F(ShopShippedShop, EachRowShowsATitleInWordsWhileTheShopStillKnowsItByItsName) {
  Open();
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    auto* key = RowPart<lh::RichTextLabel>(row, "itemName");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->text, UI_Shop::kRowNames[row]);
    // The key's object is inactive, yet its text can still be read, which is all the shop needs to
    // match the row.
    EXPECT_FALSE(key->Object().ActiveInHierarchy()) << "the shop's key is not for the player";
    auto* title = RowPart<lh::TextLabel>(row, "title");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->Object().ActiveInHierarchy());
    EXPECT_TRUE(ReadsAsWords(title->text)) << title->text;
  }
  // The save holds 220 hit points, so the last tier adds 300 - 220 = 80.
  EXPECT_EQ(Said(0), "+80 max HP: 220 \u2192 300");
  EXPECT_EQ(Said(1), "Fully upgraded: enemies pay \u00d75");

  // Every row still sells: the shop matched it by its name.
  for (int row = 0; row < 4; ++row) Press("Shop/container/Row" + std::to_string(row));
  EXPECT_EQ(GameManager::MainPlayer()->GetMaxHitPoints(), 300);
  EXPECT_EQ(UIManager::maxTime, 4.0f);
  EXPECT_FLOAT_EQ(GameManager::MainPlayer()->GetComponent<Jump>()->OwnedCooldown(), 1.25f);
  // Health's last tier costs 14000, the first invincibility tier 10000 and the first cooldown tier
  // 1000. The money row was pressed too but is bought out, so it adds nothing and 75000 is left.
  EXPECT_EQ(MainPlayer::cash, 100000 - 14000 - 10000 - 1000);
  EXPECT_EQ(Said(0), "Fully upgraded: 300 max HP");
}

}  // namespace
}  // namespace lhtest
