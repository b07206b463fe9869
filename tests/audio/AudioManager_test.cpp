// The audio manager: the start music from creation, the game music of a run, the wind-down and
// jingle at its end, the way back to the menu music, the slider's hold on the music volume,
// and the two ways a short sound plays.
#include "support/GameFixture.h"

#include "audio/AudioManager.h"
#include "gameflow/GameManager.h"
#include "platform/Ui.h"
#include "player/MainPlayer.h"
#include "ui/UIManager.h"

namespace lhtest {
namespace {

using lh::AudioChannel;
using lh::SceneObject;

// Builds audio managers in the test world, calls AudioManager's static functions as the game
// would, and reads the outcome from the channels: whether they play, at what position, pitch and
// volume, and what their history lists. The static calls act on the manager created first, even
// after a second one appears. Changes that follow the slider or the player's state show only after
// a Step, while starting, stopping and winding down are checked straight after the call.
class AudioManagerTest : public GameTest {
 protected:
  // An audio manager with its music, start-music and sound channels, as the level has it.
  AudioManager& MakeManager(const std::string& name = "Audio") {
    SceneObject& o = world.Create(name);
    // The object stays inactive until its channels and jingles are assigned, so they are in place
    // when SetActive(true) below brings the manager to life.
    o.SetActive(false);
    auto channel = [&](const char* child) -> AudioChannel& {
      AudioChannel& c = world.Create(child, &o.GetTransform()).AddComponent<AudioChannel>();
      // The clip's name joins the manager's and the channel's, such as "Audio2Start", so the clips
      // of two managers stay distinct.
      c.clip = lh::SoundClip::Make(name + child, 60.0f);
      c.loop = true;
      return c;
    };
    AudioManager& am = o.AddComponent<AudioManager>();
    am.gameMusicSource = channel("Music");
    am.startGameClip = channel("Start");
    am.gameSoundsSource = channel("Sounds");
    am.gameOverDeathClip = lost;
    am.gameOverVictoryClip = won;
    o.SetActive(true);
    return am;
  }
  // The names matter: a channel's history records a clip by name, and the jingle cases compare
  // against "lost" and "won".
  lh::SoundRef lost = lh::SoundClip::Make("lost", 1.0f), won = lh::SoundClip::Make("won", 1.0f);
};

TEST_F(AudioManagerTest, TheStartMusicPlaysFromCreationAndASecondManagerRestartsTheFirstOnes) {
  AudioManager& first = MakeManager();
  EXPECT_TRUE(first.startGameClip->IsPlaying());
  EXPECT_FALSE(first.gameMusicSource->IsPlaying());
  Step(30);
  // The position must have moved first, or finding it at zero after the second manager would prove
  // nothing.
  ASSERT_GT(first.startGameClip->PlaybackTime(), 0.0f);
  AudioManager& second = MakeManager("Audio2");
  EXPECT_EQ(AudioManager::Instance(), &first);
  EXPECT_EQ(first.startGameClip->PlaybackTime(), 0.0f);
  // Two entries: the start at creation and the restart that the second manager caused.
  EXPECT_EQ(first.startGameClip->History().size(), 2u);
  EXPECT_FALSE(second.startGameClip->IsPlaying());
}

TEST_F(AudioManagerTest, ARunPlaysTheGameMusicFromItsBeginningAndTheMenuTakesTheStartMusicBack) {
  AudioManager& am = MakeManager();
  AudioManager::GameStart();
  EXPECT_FALSE(am.startGameClip->IsPlaying());
  EXPECT_TRUE(am.gameMusicSource->IsPlaying());
  Step(30);
  AudioManager::GameStart();  // a restart: from the beginning again
  EXPECT_EQ(am.gameMusicSource->PlaybackTime(), 0.0f);
  EXPECT_EQ(am.gameMusicSource->History().size(), 2u);
  Step(30);
  AudioManager::BackToMenuMusic();
  EXPECT_FALSE(am.gameMusicSource->IsPlaying());
  EXPECT_TRUE(am.startGameClip->IsPlaying());
  EXPECT_EQ(am.startGameClip->PlaybackTime(), 0.0f);
}

// One manager serves every row, so each row sets the jingles, pitch and volume again before ending
// the run; otherwise it would start from the values the row before had wound down.
TEST_F(AudioManagerTest, TheEndOfARunWindsTheMusicDownAtOnceAndPlaysTheJingleThatMatches) {
  AudioManager& am = MakeManager();
  struct Case {
    const char* what;
    float pitch, volume;
    bool deathClip, victoryClip, victory;
    const char* jingle;  // "" for none
  };
  Case cases[] = {
      {"lost", 1.0f, 0.6f, true, true, false, "lost"},
      {"won", 1.0f, 0.6f, true, true, true, "won"},
      {"won without its jingle", 1.0f, 0.6f, true, false, true, ""},
      {"lost without its jingle", 1.0f, 0.6f, false, true, false, ""},
      {"pitch already low: volume kept too", 0.7f, 0.6f, true, true, false, "lost"},
      {"volume already low", 1.0f, 0.15f, true, true, false, "lost"},
      // Compared in double precision, 0.72f and 0.2f lie just above 0.72 and 0.2: one step more.
      {"pitch a hair above 0.72", 0.72f, 0.15f, true, true, false, "lost"},
      {"volume a hair above 0.2", 1.0f, 0.2f, true, true, false, "lost"},
  };
  AudioChannel& music = *am.gameMusicSource;
  AudioChannel& sounds = *am.gameSoundsSource;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    am.gameOverDeathClip = c.deathClip ? lost : lh::SoundRef();
    am.gameOverVictoryClip = c.victoryClip ? won : lh::SoundRef();
    music.SetPitch(c.pitch);
    music.SetVolume(c.volume);
    // The history grows from row to row, so a jingle shows as one entry more than this count.
    size_t played = sounds.History().size();
    AudioManager::GameEnd(c.victory);
    // The pitch decides for both values: at 0.7 nothing winds down and a volume of 0.6 stays,
    // while at 1.0 the same volume falls to about 0.2.
    bool windsDown = static_cast<double>(c.pitch) > 0.72;
    if (windsDown) {
      // The first single-precision step at or below 0.72; the volume's at or below 0.2.
      EXPECT_LE(static_cast<double>(music.Pitch()), 0.72);
      // The lower bound catches a wind-down that runs on too far: the pitch has to stop within
      // 0.00004 below 0.72.
      EXPECT_GE(music.Pitch(), 0.72f - 0.00004f);
    } else {
      EXPECT_EQ(music.Pitch(), c.pitch);
    }
    // The volume falls only along with the pitch and only from above 0.2: 0.6 must end between
    // 0.194 and 0.2, while 0.15 is left alone.
    if (windsDown && static_cast<double>(c.volume) > 0.2) {
      EXPECT_LE(static_cast<double>(music.Volume()), 0.2);
      EXPECT_GE(music.Volume(), 0.2f - 0.006f);
    } else {
      EXPECT_EQ(music.Volume(), c.volume);
    }
    if (*c.jingle) {
      // Fatal on purpose, since back() on an empty history would be undefined.
      ASSERT_EQ(sounds.History().size(), played + 1);
      EXPECT_EQ(sounds.History().back().clip, c.jingle);
    } else {
      EXPECT_EQ(sounds.History().size(), played);
    }
  }
}

TEST_F(AudioManagerTest, TheMusicFollowsTheSliderLiveExceptWhileThePlayerIsDead) {
  SceneObject& p = world.Create("Player");
  MainPlayer& player = p.AddComponent<MainPlayer>();
  StartGame(&p);
  AudioManager& am = MakeManager();
  SceneObject& settings = world.Create("Volume");
  lh::Slider& slider = settings.AddComponent<lh::Slider>();
  // The manager finds the slider through this static member, so it has to be set before the first
  // Step.
  UIManager::volume = slider;
  AudioChannel& music = *am.gameMusicSource;
  slider.SetValue(0.6f);
  Step();
  EXPECT_FLOAT_EQ(music.Volume(), 0.6f);
  slider.SetValue(0.3f);
  Step();
  EXPECT_FLOAT_EQ(music.Volume(), 0.3f);
  AudioManager::GameEnd(false);
  float slowed = music.Pitch(), quiet = music.Volume();
  // Set before the next Step: with the player alive, that step would put the slider's volume and
  // the normal pitch back over the wound-down values.
  player.isDead = true;
  slider.SetValue(0.9f);
  Step(5);
  EXPECT_EQ(music.Pitch(), slowed);
  EXPECT_EQ(music.Volume(), quiet);
  player.isDead = false;  // respawned
  Step();
  // The first step alive undoes the wind-down, with the pitch back at 1 and the volume at the 0.9
  // chosen while the player was dead.
  EXPECT_EQ(music.Pitch(), 1.0f);
  EXPECT_FLOAT_EQ(music.Volume(), 0.9f);
  // Under the pause screen the settings still set the music's volume.
  world.SetPaused(true);
  slider.SetValue(0.2f);
  Step();
  EXPECT_FLOAT_EQ(music.Volume(), 0.2f);
}

TEST_F(AudioManagerTest, AShortSoundPlaysOnTheGivenChannelWithinItsPitchBoundsOrNotAtAll) {
  SceneObject& o = world.Create("Source");
  AudioChannel& source = o.AddComponent<AudioChannel>();
  lh::SoundRef hop = lh::SoundClip::Make("hop", 0.2f);
  struct Case {
    float low, high;
  };
  for (Case c : {Case{1.0f, 1.0f}, Case{0.9f, 1.1f}}) {
    // Both start outside any pitch used here, so the first sound replaces them.
    float lowest = 10.0f, highest = -10.0f;
    for (int i = 0; i < 400; ++i) {
      AudioManager::PlayRandomSoundOnSource(&source, hop, c.low, c.high);
      ASSERT_EQ(source.History().back().clip, "hop");
      lowest = std::min(lowest, source.Pitch());
      highest = std::max(highest, source.Pitch());
    }
    EXPECT_GE(lowest, c.low);
    EXPECT_LE(highest, c.high);
    // Equal bounds give exactly that pitch; wider ones spread over nearly all of the range.
    EXPECT_LE(lowest, c.low + 0.2f * (c.high - c.low));
    EXPECT_GE(highest, c.high - 0.2f * (c.high - c.low));
  }
  size_t played = source.History().size();
  // An empty clip and a null channel are both accepted: the history stays as it was and no error
  // is logged.
  AudioManager::PlayRandomSoundOnSource(&source, lh::SoundRef(), 1.0f, 1.0f);
  AudioManager::PlayRandomSoundOnSource(nullptr, hop, 1.0f, 1.0f);
  EXPECT_EQ(source.History().size(), played);
  EXPECT_TRUE(log.Errors().empty());  // silently
}

TEST_F(AudioManagerTest, AGameSoundCutsOffTheOneBeforeOnTheManagersChannel) {
  AudioManager& am = MakeManager();
  AudioChannel& sounds = *am.gameSoundsSource;
  lh::SoundRef coin = lh::SoundClip::Make("coin", 2.0f), heal = lh::SoundClip::Make("heal", 2.0f);
  AudioManager::PlayGameSound(coin);
  Step(10);
  // The coin sound lasts two seconds and is only ten steps in, so position zero shows that the new
  // sound took over the channel instead of waiting.
  AudioManager::PlayGameSound(heal);
  EXPECT_EQ(sounds.clip, heal);
  EXPECT_EQ(sounds.PlaybackTime(), 0.0f);
  // An empty clip adds no entry, which keeps the history at coin and heal.
  AudioManager::PlayGameSound(lh::SoundRef());
  ASSERT_EQ(sounds.History().size(), 2u);
  EXPECT_EQ(sounds.History()[0].clip, "coin");
  EXPECT_EQ(sounds.History()[1].clip, "heal");
}

// Each call has to cope with there being no manager. How often the message is logged is left open;
// the test wants at least one error and no other text.
TEST_F(AudioManagerTest, WithoutAManagerNothingPlaysAndTheLookupSaysSo) {
  AudioManager::GameStart();
  AudioManager::GameEnd(true);
  AudioManager::BackToMenuMusic();
  AudioManager::PlayGameSound(won);
  EXPECT_EQ(AudioManager::Instance(), nullptr);
  ASSERT_FALSE(log.Errors().empty());
  for (const std::string& e : log.Errors()) EXPECT_EQ(e, "No Audio Manager Present !!!");
}

}  // namespace
}  // namespace lhtest
