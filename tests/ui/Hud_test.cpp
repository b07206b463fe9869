// The HUD rewrite of every frame: the sound captions, the run time, score, hit points, rank,
// cash, high score, the invincibility labels and clock, and the lives icons; then the hit
// points bar, the lives panel, "Get ready!", and the end screen's "New best!" and cash earned.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/UiLevel.h"

#include "combat/InteractiveBody.h"
#include "platform/LevelLoader.h"
#include "player/Jump.h"

namespace lhtest {
namespace {

const lh::Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const lh::Color kGrey(0.5f, 0.5f, 0.5f, 1.0f);

TEST_F(UiTest, EveryHudLabelShowsItsValueInEachFrameEvenWhileHidden) {
  Build();  // the menu shows; the HUD is hidden
  Step();
  dt = 0.0f;  // the score clock and the run time stand still while the table runs
  struct Case {
    float gameTime;
    int32_t score, hitPoints, rank, cash, highscore, lives;
    bool sound;
    const char *time, *lifeIcons;  // lifeIcons: '1' for an icon shown, per icon
  };
  Case cases[] = {
      {0.0f, 0, 100, 0, 0, 0, 3, true, "000", "1110"},
      {7.9f, 12, 45, 2, 150, 30, 2, false, "007", "1100"},
      {42.99f, 321, 250, 7, 1500, 999, 0, true, "042", "0000"},
      {999.5f, 1, 1, 1, 99999, 123456, 4, true, "999", "1111"},
      {1234.9f, -5, -3, 11, -20, 5, 9, false, "1234", "1111"},  // more lives than icons: all shown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    gm->gameTime = c.gameTime;
    gm->gameScore = c.score;
    player->hitPoints = c.hitPoints;
    MainPlayer::rank = c.rank;
    MainPlayer::cash = c.cash;
    MainPlayer::highscore = c.highscore;
    player->numLives = c.lives;
    c.sound ? ui->SetSoundOn() : ui->SetSoundOff();
    Step();
    EXPECT_EQ(Widget<lh::TextLabel>("Settings/SoundOn").color, c.sound ? kWhite : kGrey);
    EXPECT_EQ(Widget<lh::TextLabel>("Settings/SoundOff").color, c.sound ? kGrey : kWhite);
    EXPECT_EQ(Widget<lh::TextLabel>("HUD/Time").text, c.time);
    EXPECT_EQ(Widget<lh::TextLabel>("HUD/Score").text, std::to_string(c.score));
    EXPECT_EQ(Widget<lh::TextLabel>("HUD/Health").text, std::to_string(c.hitPoints));
    EXPECT_EQ(Widget<lh::TextLabel>("HUD/Level").text, std::to_string(c.rank));
    std::string cash = "$" + std::to_string(c.cash);
    EXPECT_EQ(Widget<lh::TextLabel>("HUD/Cash").text, cash);
    EXPECT_EQ(Widget<lh::RichTextLabel>("Shop/Cash").text, cash);
    EXPECT_EQ(Widget<lh::RichTextLabel>("Skins/Cash").text, cash);
    EXPECT_EQ(Widget<lh::RichTextLabel>("HUD/Best").text, std::to_string(c.highscore));
    std::string icons;
    for (const char* life : {"Life1", "Life2", "Life3", "Life4"})
      icons += Screen(std::string("HUD/Lives/") + life).ActiveSelf() ? '1' : '0';
    EXPECT_EQ(icons, c.lifeIcons);
  }
}

TEST_F(UiTest, TheInvincibilityLabelsCountWholeSecondsAndTheClockEndsThePeriodOnTime) {
  struct Case {
    float maxTime;
    bool hud;
    // Per frame of 0.25 s from the start of the period: the seconds shown, '-' for empty labels.
    const char* shown;
  };
  Case cases[] = {
      {3.0f, true, "22221111000-"},
      {3.5f, true, "--22221111000-"},  // the first half second shows nothing: 3.25 and 3 truncate to 3
      {3.0f, false, "????????????"},  // no HUD: no labels written, the clock still runs
  };
  dt = 0.25f;
  Build();
  Step();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    if (!c.hud) ui->gameHUD.Reset();
    UIManager::SetMaxTime(c.maxTime);
    auto& caption = Widget<lh::RichTextLabel>("HUD/InvincibilityCaption");
    auto& seconds = Widget<lh::RichTextLabel>("HUD/InvincibilitySeconds");
    caption.text = seconds.text = "?";
    Step();  // no period: nothing to show
    if (c.hud) {
      EXPECT_EQ(caption.text, "");
      EXPECT_EQ(seconds.text, "");
    }
    caption.text = seconds.text = "?";
    InteractiveBody::SetInvincibleOn();
    std::string shown;
    for (size_t frame = 1; frame <= std::strlen(c.shown); ++frame) {
      Step();
      bool last = frame == std::strlen(c.shown);
      EXPECT_EQ(InteractiveBody::GetInvincible(), !last) << "frame " << frame;
      if (seconds.text.empty()) {
        EXPECT_EQ(caption.text, "");
        shown += '-';
      } else {
        if (c.hud) {
          EXPECT_EQ(caption.text, "Invincibility: ");
        }
        shown += seconds.text;
      }
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(UIManager::timer, 0.0f);
    EXPECT_FLOAT_EQ(UIManager::GetTimer(), c.maxTime);  // equal to maxTime: no period
  }
}

TEST_F(UiTest, TheHitPointsBarShowsTheShareOfTheMaximumAndTheMaximumItself) {
  Build();
  Step();
  struct Case {
    int32_t hitPoints, maxHitPoints;
    float fill;
    const char* max;
  };
  const Case cases[] = {
      {100, 100, 1.0f, "/ 100"}, {45, 100, 0.45f, "/ 100"},
      {100, 120, 100.0f / 120.0f, "/ 120"},  // a bought upgrade: the bar has room to grow
      {0, 100, 0.0f, "/ 100"},   {-5, 100, 0.0f, "/ 100"},  {130, 100, 1.0f, "/ 100"},
      {10, 0, 0.0f, "/ 0"},  // a broken maximum draws an empty bar, no division by zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hitPoints << " of " << c.maxHitPoints);
    player->hitPoints = c.hitPoints;
    player->SetMaxHitPoints(c.maxHitPoints);
    Step();
    EXPECT_NEAR(Widget<lh::Image>("HUD/HealthBar").FillAmount(), c.fill, 1e-5f);
    EXPECT_EQ(Widget<lh::TextLabel>("HUD/MaxHealth").text, c.max);
    EXPECT_EQ(Widget<lh::TextLabel>("HUD/Health").text, std::to_string(c.hitPoints));  // the number stays
  }
}

TEST_F(UiTest, WithoutLivesTheIconsPanelHidesAndTheIconsKeepTheirRule) {
  Build();
  Step();
  player->numLives = 2;
  Step();
  EXPECT_TRUE(Screen("HUD/Lives").ActiveSelf());  // the default: lives shown as before
  ui->showLives = false;
  Step();
  EXPECT_FALSE(Screen("HUD/Lives").ActiveSelf());
  EXPECT_TRUE(Screen("HUD/Lives/Life2").ActiveSelf());
  EXPECT_FALSE(Screen("HUD/Lives/Life3").ActiveSelf());
}

TEST_F(UiTest, GetReadyShowsAtTheStartOfEveryRunAndFadesOut) {
  dt = 0.25f;
  Build();
  Step();
  auto& caption = Widget<lh::TextLabel>("HUD/GetReady");
  EXPECT_EQ(caption.text, "");  // not on the menu
  for (const char* start : {"HandleStartGame", "RestartGame"}) {
    SCOPED_TRACE(start);
    Click(start);
    // Per frame of 0.25 s: shown at full strength, then fading over its last half second,
    // gone for good by two seconds into the run.
    std::vector<float> alphas;
    for (int frame = 0; frame < 8; ++frame) {
      Step();
      if (caption.text.empty()) continue;
      EXPECT_EQ(caption.text, "Get ready!");
      EXPECT_EQ(alphas.size(), static_cast<size_t>(frame)) << "shown again after it went";
      alphas.push_back(caption.color.a);
    }
    ASSERT_GE(alphas.size(), 5u);
    ASSERT_LE(alphas.size(), 6u);
    EXPECT_FLOAT_EQ(alphas.front(), 1.0f);
    EXPECT_FLOAT_EQ(alphas[2], 1.0f);
    EXPECT_GT(alphas.back(), 0.0f);
    EXPECT_LT(alphas.back(), 1.0f);
    gm->GameEnd(true);
    Step();
  }
}

TEST_F(UiTest, TheEndScreenSaysNewBestOnlyWhenTheRunBeatTheBestItStartedWithAndTheCashItEarned) {
  Build();
  Step();
  struct Case {
    int32_t bestBefore, score, cashBefore, cashAfter;
    const char *newBest, *cash;
  };
  const Case cases[] = {
      {50, 80, 10, 40, "New best!", "Cash earned: $30"},
      {100, 80, 0, 0, "", "Cash earned: $0"},
      {80, 80, 200, 350, "", "Cash earned: $150"},  // a tie is not a new best
      {0, 1, 70, 20, "New best!", "Cash earned: $0"},  // never negative
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bestBefore << " then " << c.score);
    MainPlayer::highscore = c.bestBefore;
    MainPlayer::cash = c.cashBefore;
    Click("RestartGame");
    gm->gameScore = c.score;
    MainPlayer::highscore = std::max(c.bestBefore, c.score);  // as a run's frames raise it
    MainPlayer::cash = c.cashAfter;
    ui->ShowGameOVer(true);
    EXPECT_EQ(Widget<lh::TextLabel>("EndMenu/NewBest").text, c.newBest);
    EXPECT_EQ(Widget<lh::TextLabel>("EndMenu/RunCash").text, c.cash);
    EXPECT_EQ(Widget<lh::TextLabel>("EndMenu/Result").text, "Congratulations. You won!");  // the lines before stay
  }
}

TEST(UiFormatTimeToString, ShowsAtLeastThreeDigitsAndLongRunsInFull) {
  struct Case {
    int time;
    const char* text;
  };
  for (Case c : {Case{0, "000"}, Case{7, "007"}, Case{9, "009"}, Case{10, "010"}, Case{42, "042"}, Case{99, "099"},
                 Case{100, "100"}, Case{999, "999"}, Case{1000, "1000"}, Case{5000, "5000"}})
    EXPECT_EQ(UIManager::FormatTimeToString(c.time), c.text) << c.time;
}

// The contrast of two colours as a reader sees it: 1 (none) to 21 (black on white).
double Contrast(const lh::Color& a, const lh::Color& b) {
  auto luminance = [](const lh::Color& c) {
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
  };
  double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The HUD as the game ships it.
class UiShippedHud : public GameTest {
 protected:
  UiShippedHud() { world.GetAssets().SetRoot(std::string(LH_SOURCE_DIR) + "/assets"); }
};

// A white cloud passing behind a panel must not wash its numbers out, while the panel stays
// see-through.
TEST_F(UiShippedHud, ItsPanelsKeepTheirNumbersLegibleOverAWhiteCloud) {
  lh::LoadResult r = LoadShippedLevel("level.json");
  ASSERT_TRUE(r.ok) << r.error;
  lh::Transform& hud = *world.Find("Canvas")->GetTransform().Find("HUD");
  struct Panel {
    const char* backing;
    std::vector<const char*> labels;  // what is written on it
  };
  const Panel panels[] = {
      {"ScorePanel", {"ScorePanel/Score", "ScorePanel/TimeCaption", "ScorePanel/Time"}},
      {"Health/Backing", {"Health/Label", "Health/Value", "Health/Max"}},
      {"Cash/Backing", {"Cash/Value", "Best/Label", "Best/Value"}},
  };
  const lh::Color cloud(1.0f, 1.0f, 1.0f, 1.0f);
  for (const Panel& p : panels) {
    SCOPED_TRACE(p.backing);
    lh::Transform* backing = hud.Find(p.backing);
    ASSERT_NE(backing, nullptr);
    lh::Color panel = backing->Object().GetComponent<lh::Image>()->color;
    EXPECT_LE(panel.a, 0.85f) << "see-through, not a block";
    lh::Color seen = panel * panel.a + cloud * (1.0f - panel.a);
    for (const char* path : p.labels) {
      lh::Transform* label = hud.Find(path);
      ASSERT_NE(label, nullptr) << path;
      // Four and a half to one: what text needs to be read with ease.
      EXPECT_GE(Contrast(label->Object().GetComponent<lh::TextLabel>()->color, seen), 4.5) << path;
    }
  }
}

// The super-jump button's cooldown as shipped: a see-through ring (not a pie) that empties as
// the jump comes back, over a faint whole ring shown only while it runs.
TEST_F(UiShippedHud, TheSuperJumpCooldownIsASeeThroughRingThatEmptiesOverItsTrack) {
  lh::LoadResult r = LoadShippedLevel("level.json");
  ASSERT_TRUE(r.ok) << r.error;
  lh::Transform& canvas = world.Find("Canvas")->GetTransform();
  lh::Transform* cooldown = canvas.Find("HUD/SuperJump/Cooldown");
  lh::Transform* shade = canvas.Find("HUD/SuperJump/CooldownTrack");
  ASSERT_TRUE(cooldown && shade) << "the ring and its track";
  auto& ring = *cooldown->Object().GetComponent<lh::Image>();
  lh::SceneObject& track = shade->Object();
  EXPECT_EQ(ring.fillMethod, lh::FillMethod::Radial);
  EXPECT_GT(ring.ringWidth, 0.0f);
  EXPECT_LT(ring.color.a, 1.0f);
  Step();
  canvas.Find("MainMenu/Play")->Object().GetComponent<lh::Button>()->Click();
  Step(200);  // past "Get ready!", the hero on the ground
  Jump& jump = *GameManager::MainPlayer()->GetComponent<Jump>();
  ASSERT_FALSE(jump.startSuperJumpCooldown);
  EXPECT_FALSE(track.ActiveSelf());
  canvas.Find("HUD/SuperJump")->Object().GetComponent<lh::Button>()->Click();
  ASSERT_TRUE(jump.startSuperJumpCooldown);
  std::vector<float> fills;
  Step();
  int frames = StepUntil(
      [&] {
        if (jump.startSuperJumpCooldown) {
          EXPECT_TRUE(track.ActiveSelf());
          fills.push_back(ring.FillAmount());
        }
        return !jump.startSuperJumpCooldown;
      },
      600);
  ASSERT_LT(frames, 600);
  Step();
  ASSERT_GT(fills.size(), 10u);
  EXPECT_TRUE(std::is_sorted(fills.rbegin(), fills.rend())) << "it only ever empties";
  EXPECT_GT(fills[0], 0.9f);
  EXPECT_FLOAT_EQ(ring.FillAmount(), 0.0f);
  EXPECT_FALSE(track.ActiveSelf()) << "ready: no ring at all";
}

}  // namespace
}  // namespace lhtest
