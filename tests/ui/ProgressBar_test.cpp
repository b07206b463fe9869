// The rank bar: the one count after a death, the level-ups with their sound and the growing
// segments, the fill it draws, and a count of the largest score in one frame.
#include "support/GameFixture.h"

#include <cmath>
#include <limits>

#include "gameflow/GameManager.h"
#include "player/MainPlayer.h"
#include "ui/ProgressBar.h"

namespace lhtest {
namespace {

using lh::SceneObject;

class UiRankBar : public GameTest {
 protected:
  UiRankBar() {
    player = &MakeHero([](SceneObject& p) { p.AddComponent<lh::SpriteDisplay>(); });
    gm = &StartGame(&player->Object());
    Step();  // the manager's start hook, which zeroes the score

    SceneObject& b = world.Create("RankBar");
    channel = &b.AddComponent<lh::AudioChannel>();
    bar = &b.AddComponent<ProgressBar>();
    bar->player = player;
    bar->mask = world.Create("Mask", &b.GetTransform()).AddComponent<lh::Image>();
    bar->fill = world.Create("Fill", &b.GetTransform()).AddComponent<lh::Image>();
    bar->color = {0.2f, 0.8f, 0.3f, 1.0f};
    bar->barAudioSource = *channel;
    bar->barLevelUpSound = lh::SoundClip::Make("levelup", 0.4f);
    bar->maxinum = 10.0f;
  }
  // The run ends dead at `score` and the bar counts in the next frame.
  void Count(int32_t score) {
    gm->gameScore = score;
    player->isDead = true;
    Step();
  }
  int Sounds() const { return static_cast<int>(channel->History().size()); }

  MainPlayer* player = nullptr;
  GameManager* gm = nullptr;
  ProgressBar* bar = nullptr;
  lh::AudioChannel* channel = nullptr;
};

TEST_F(UiRankBar, ARunOf1250FromAFreshBarLevelsUpOnceAndFillsAQuarterOfTheNextSegment) {
  Count(1250);
  EXPECT_EQ(bar->GetProgress(), 12.0f);
  EXPECT_EQ(bar->minimum, 10.0f);
  EXPECT_EQ(bar->maxinum, 18.0f);
  EXPECT_EQ(MainPlayer::rank, 1);
  ASSERT_EQ(Sounds(), 1);
  EXPECT_EQ(channel->History()[0].clip, "levelup");
  EXPECT_EQ(channel->History()[0].pitch, 1.0f);
  EXPECT_EQ(bar->TempCount(), 1251);
  Step();  // the fill is drawn before the count, so it shows in the next frame
  EXPECT_FLOAT_EQ(bar->mask->FillAmount(), 0.25f);
  EXPECT_EQ(bar->fill->color, bar->color);

  // Spent: a later frame counts nothing, until the bar is re-armed; progress carries over.
  gm->gameScore = 5000;
  Step();
  EXPECT_EQ(bar->GetProgress(), 12.0f);
  bar->RestartBarCount();
  Count(1250);
  EXPECT_EQ(bar->GetProgress(), 24.0f);
  EXPECT_EQ(bar->minimum, 18.0f);
  EXPECT_EQ(bar->maxinum, 32.0f);
  EXPECT_EQ(MainPlayer::rank, 2);
  EXPECT_EQ(Sounds(), 2);
}

TEST_F(UiRankBar, WithoutADeadPlayerAndAPositiveScoreNothingIsCountedButTheBarIsSpent) {
  struct Case {
    int32_t score;
    bool dead;
    int64_t counted;  // tempCount after the frame
  };
  for (Case c : {Case{99, true, 100}, Case{0, true, 0}, Case{1250, false, 0}}) {
    bar->RestartBarCount();
    gm->gameScore = c.score;
    player->isDead = c.dead;
    GameManager::wait = -1e9f;  // the score clock held still while alive
    Step();
    EXPECT_EQ(bar->GetProgress(), 0.0f) << c.score;
    EXPECT_EQ(bar->TempCount(), c.counted) << c.score;
    EXPECT_TRUE(bar->Spent()) << c.score;
    // The chance is gone: dying with a score afterwards counts nothing.
    Count(1250);
    EXPECT_EQ(bar->GetProgress(), 0.0f) << c.score;
  }
  EXPECT_EQ(MainPlayer::rank, 0);
  EXPECT_EQ(Sounds(), 0);
}

TEST_F(UiRankBar, EachSegmentEndsAtTheLastTimesOnePointSevenFiveRoundedUpToAnEvenHalf) {
  struct Case {
    int32_t score;
    int32_t rank;
    float minimum, maxinum;
  };
  for (Case c : {Case{999, 0, 0.0f, 10.0f}, Case{1000, 1, 10.0f, 18.0f}, Case{1800, 2, 18.0f, 32.0f},
                 Case{3200, 3, 32.0f, 56.0f}, Case{5600, 4, 56.0f, 98.0f}, Case{9800, 5, 98.0f, 172.0f},
                 Case{17250, 6, 172.0f, 301.5f}}) {
    MainPlayer::rank = 0;
    bar->current = bar->minimum = 0.0f;
    bar->maxinum = 10.0f;
    bar->RestartBarCount();
    Count(c.score);
    EXPECT_EQ(MainPlayer::rank, c.rank) << c.score;
    EXPECT_EQ(bar->minimum, c.minimum) << c.score;
    EXPECT_EQ(bar->maxinum, c.maxinum) << c.score;
  }
}

// The count as the game defines it: every point from 0 to the score, one at a time.
struct Walked {
  float current, minimum, maxinum;
  int32_t levelUps;
};
Walked WalkPointByPoint(float current, float minimum, float maxinum, float percent, int64_t score) {
  Walked w{current, minimum, maxinum, 0};
  for (int64_t t = 0; t <= score; ++t) {
    if (t != 0 && t % 100 == 0) w.current += 1.0f;
    if (w.current >= w.maxinum) {
      w.minimum = w.maxinum;
      w.maxinum = w.maxinum * percent;
      if (std::fmod(w.maxinum, 2.0f) != 0.0f) w.maxinum += 0.5f;
      ++w.levelUps;
    }
  }
  return w;
}

TEST_F(UiRankBar, TheCountGivesWhatAWalkPointByPointGives) {
  struct Case {
    float current, minimum, maxinum, percent;
    int32_t score;
  };
  const Case cases[] = {
      {0.0f, 0.0f, 10.0f, 1.75f, 1'234'567},
      {0.3f, 0.0f, 10.0f, 1.75f, 345'678},          // every addition near a power of two rounds
      {-2.5f, -5.0f, 1.0f, 1.75f, 50'000},          // crossing zero
      {9.5f, 0.0f, 10.0f, 1.75f, 100},              // one addition past the end
      {40.0f, 0.0f, 10.0f, 1.75f, 150},             // already past the end: a level-up at every point
      {8388607.5f, 0.0f, 1e9f, 1.75f, 300},         // 2^23 - 0.5: the halves are lost there
      {16777000.0f, 0.0f, 16777100.0f, 1.5f, 90'000},  // levels once, then stops rising at 2^24
      {0.0f, 0.0f, 10.0f, 1.1f, 2'000'000},
      {5.0f, 0.0f, 4.0f, 1.0f, 250},                // a segment that never grows: levels at every point
  };
  for (const Case& c : cases) {
    MainPlayer::rank = 0;
    int soundsBefore = Sounds();
    bar->current = c.current;
    bar->minimum = c.minimum;
    bar->maxinum = c.maxinum;
    bar->nextMaxPercent = c.percent;
    bar->RestartBarCount();
    Count(c.score);
    Walked w = WalkPointByPoint(c.current, c.minimum, c.maxinum, c.percent, c.score);
    SCOPED_TRACE(testing::Message() << "from " << c.current << " to score " << c.score);
    EXPECT_EQ(bar->current, w.current);
    EXPECT_EQ(bar->minimum, w.minimum);
    EXPECT_EQ(bar->maxinum, w.maxinum);
    EXPECT_EQ(MainPlayer::rank, w.levelUps);
    EXPECT_EQ(Sounds() - soundsBefore, w.levelUps);
    EXPECT_EQ(bar->TempCount(), int64_t{c.score} + 1);
  }
}

TEST_F(UiRankBar, TheLargestScoreIsCountedInOneFrame) {
  MainPlayer::rank = std::numeric_limits<int32_t>::max() - 3;  // a rank that cannot take every level-up
  Count(std::numeric_limits<int32_t>::max());
  // Single-precision progress stops rising at 2^24 (21474836 units would be due).
  EXPECT_EQ(bar->current, 16777216.0f);
  EXPECT_EQ(bar->minimum, 12530520.0f);
  EXPECT_EQ(bar->maxinum, 21928410.0f);
  EXPECT_EQ(Sounds(), 26);
  EXPECT_EQ(MainPlayer::rank, std::numeric_limits<int32_t>::max());  // held at the largest int
  EXPECT_EQ(bar->TempCount(), int64_t{std::numeric_limits<int32_t>::max()} + 1);
}

}  // namespace
}  // namespace lhtest
