// The game manager: the score clock, stages, the end of a run, restarts, pickups, quitting
// and the order in which the level's creation hooks apply the save.
#include "support/GameFixture.h"

#include "audio/AudioManager.h"
#include "registry/GameClasses.h"
#include "gameflow/GameManager.h"
#include "gameflow/GameRecord.h"
#include "persistence/NrbfCodec.h"
#include "platform/Storage.h"
#include "player/Jump.h"
#include "player/MainPlayer.h"
#include "spawning/EnemySpawner.h"
#include "ui/UIManager.h"

namespace lhtest {
namespace {

using lh::SceneObject;

// Player, game manager, UI and audio as a level has them; the player comes first.
std::string Level(const std::string& stage = "STAGE_1", const std::string& extra = "") {
  // `stage` replaces the manager's gameStage. `extra` is pasted in after the last property, so it
  // has to begin with a comma. It may repeat a key such as testPickUps, and the later value is
  // then the one relied on.
  return R"({
    "templates": [
      { "name": "PickA" }, { "name": "PickB" }, { "name": "PickC" }
    ],
    "objects": [
      { "name": "Player", "position": [-6.5, -1.03],
        "components": [ { "class": "SpriteDisplay" },
                        { "class": "MainPlayer", "hitPoints": 100, "acceptDamages": ["EnemyBody"] } ] },
      { "name": "Spawner", "components": [ { "class": "EnemySpawner" } ] },
      { "name": "Audio",
        "components": [ { "class": "AudioChannel" },
                        { "class": "AudioManager", "gameMusicSource": "Audio", "gameSoundsSource": "Audio",
                          "gameOverDeathClip": "sounds/beep.wav" } ] },
      { "name": "Canvas", "components": [ { "class": "Canvas" } ],
        "children": [
          { "name": "End", "active": false,
            "children": [ { "name": "Result", "components": [ { "class": "TextLabel" } ] },
                          { "name": "Score", "components": [ { "class": "TextLabel" } ] } ] },
          { "name": "Debug", "components": [ { "class": "TextLabel" } ] },
          { "name": "UI", "components": [ { "class": "UIManager", "endMenu": "Canvas/End",
                                            "resultText": "Canvas/End/Result", "finalScoreText": "Canvas/End/Score" } ] }
        ] },
      { "name": "Game",
        "components": [ { "class": "GameManager", "player": "Player", "enemySpawner": "Spawner",
                          "gameStage": ")" + stage + R"(", "debugText": "Canvas/Debug",
                          "pickUps": ["PickA", "PickB", "PickC"], "testPickUps": false )" + extra + R"( } ] }
    ] })";
}

// Loads the level above into the fixture's world and keeps its manager and player. Tests change
// fields directly, step frames and look at the manager, the labels, the sound history or the save.
class GameflowFlow : public GameTest {
 protected:
  void Build(const std::string& stage = "STAGE_1", const std::string& extra = "") {
    lh::LoadResult r = Load(Level(stage, extra));
    ASSERT_TRUE(r.ok) << r.error;
    gm = world.Find("Game")->GetComponent<GameManager>();
    // Taken from the manager's static accessor, which also shows that the level's "player"
    // reference was resolved.
    player = GameManager::MainPlayer();
    ASSERT_NE(player, nullptr);
  }
  int Count(std::string_view name) {
    std::vector<SceneObject*> roots;
    world.Roots(roots);
    // Counts root objects by exact name, so spawned "PickA(Clone)" objects are not mixed up with
    // their template "PickA".
    return static_cast<int>(std::count_if(roots.begin(), roots.end(), [&](SceneObject* o) { return o->Name() == name; }));
  }
  GameManager* gm = nullptr;
  MainPlayer* player = nullptr;
};

TEST_F(GameflowFlow, TheScoreClockAddsAPointEveryFifthOfASecondWithoutCatchingUp) {
  struct Case {
    float dt;
    int frames, score;
  };
  // 0.15 s frames: a point every second frame, the 0.1 s over the period dropped each time.
  for (Case c : {Case{0.1f, 20, 10}, Case{1.0f / 60.0f, 120, 10}, Case{0.25f, 10, 10}, Case{1.0f, 10, 10},
                 Case{0.15f, 8, 4}}) {
    SCOPED_TRACE(c.dt);
    // The game keeps state in statics that outlive a world, so they are cleared before each new
    // one is loaded.
    ResetGameStatics();
    lh::World w;  // a world of its own, as each run of the program has
    w.GetStorage().SetDataDirectory(dataDir.string());
    w.GetAssets().SetRoot(world.GetAssets().Root());
    ASSERT_TRUE(lh::LevelLoader::LoadText(w, Level(), "flow.json").ok);
    for (int i = 0; i < c.frames; ++i) w.Step(c.dt);
    EXPECT_EQ(w.Find("Game")->GetComponent<GameManager>()->GameScore(), c.score);
  }
}

TEST_F(GameflowFlow, ADeadPlayerHoldsTheClock) {
  dt = 0.1f;
  Build();
  Step(3);  // 0.3 s: one point, 0.1 s in the accumulator
  ASSERT_EQ(gm->GameScore(), 1);
  player->isDead = true;
  // A second of frames that would be worth five points to a living player.
  Step(10);
  EXPECT_EQ(gm->GameScore(), 1);
  player->isDead = false;
  // One frame of 0.1 s alone would not reach 0.2 s, so the point proves that the remainder was
  // held and not cleared by the death.
  Step(1);  // the kept 0.1 s plus this frame's 0.1 s
  EXPECT_EQ(gm->GameScore(), 2);
}

TEST_F(GameflowFlow, StagesInPlayAndOver) {
  Build();
  struct Case {
    GameStages stage;
    bool inPlay, over;
  };
  for (Case c : {Case{GameStages::STAGE_INIT, false, false}, Case{GameStages::STAGE_1, true, false},
                 Case{GameStages::STAGE_2, true, false}, Case{GameStages::STAGE_3, true, false},
                 Case{GameStages::STAGE_4, true, false}, Case{GameStages::STAGE_BOSS, true, false},
                 Case{GameStages::STAGE_END, false, true}}) {
    // Only the stage field changes and no frame is run, so both answers follow from the stage
    // alone.
    gm->gameStage = c.stage;
    EXPECT_EQ(GameManager::IsGameInPlay(), c.inPlay) << lh::EnumName(c.stage);
    EXPECT_EQ(GameManager::GameOver(), c.over) << lh::EnumName(c.stage);
  }
}

TEST_F(GameflowFlow, ARunEndsOnceWhenTheHitPointsReachZeroAndItIsALoss) {
  Build();
  Step(5);
  player->hitPoints = 0;
  Step();
  EXPECT_EQ(gm->GameStage(), GameStages::STAGE_END);
  EXPECT_EQ(world.Find("Result")->GetComponent<lh::TextLabel>()->text, "Sorry. You lost!");
  EXPECT_EQ(world.Find("Score")->GetComponent<lh::TextLabel>()->text, "Your final score is: " + std::to_string(gm->GameScore()));
  EXPECT_EQ(world.Find("Player")->GetComponent<lh::SpriteDisplay>()->color, lh::colors::kBlack);
  auto* sounds = world.Find("Audio")->GetComponent<lh::AudioChannel>();
  // ASSERT because the size taken below is the baseline for "no second end", which is meaningful
  // only once the jingle has played.
  ASSERT_EQ(sounds->History().back().clip, "beep");  // the death jingle
  EXPECT_LT(sounds->Pitch(), 0.73f);                 // the music wound down
  size_t played = sounds->History().size();
  // Lifts the hit points and drops them to zero again, so the condition becomes true a second
  // time. The ended stage has to keep the end from running twice.
  player->hitPoints = 50;
  Step();
  player->hitPoints = 0;
  Step(3);
  EXPECT_EQ(sounds->History().size(), played);  // no second end
}

TEST_F(GameflowFlow, HitPointsOfZeroEndTheGameEvenBeforeTheFirstRun) {
  // The end of the run is not tied to a stage in play: it is reached from STAGE_INIT too.
  Build("STAGE_INIT");
  player->SetHitPoints(0);  // (a save cannot give 0: loading brings maxHitPoints to at least 1)
  Step();
  EXPECT_EQ(gm->GameStage(), GameStages::STAGE_END);
}

TEST_F(GameflowFlow, RestartStartsANewRunFromScratchAndSavesFirst) {
  Build();
  Jump& jump = world.Find("Player")->AddComponent<Jump>();
  Step(30);
  EnemySpawner::enemy1 = world.Create("Leftover");
  // These values all differ from what a new run starts with, so each reset below is visible.
  player->numLives = 1;
  MainPlayer::cash = 321;
  // The static holds the cooldown the player owns and the member the one used in the run. They
  // differ here (1.0 and 0.8) so that the save shows which was written and the restart which was
  // copied back.
  Jump::s_superJunpCooldown = 1.0f;
  jump.superJumpCooldown = 0.8f;  // shrunk during the run; the player's restart undoes that
  gm->GameEnd(false);
  gm->GameRestart();
  EXPECT_EQ(gm->GameStage(), GameStages::STAGE_1);
  EXPECT_EQ(gm->GameScore(), 0);
  EXPECT_EQ(gm->GameTime(), 0.0f);
  // Read back through the record, so this checks what was stored and not what is in memory.
  PlayerData saved = GameRecord::Load();
  EXPECT_FLOAT_EQ(saved.superJumpCooldown, 1.0f);  // what the player owns, not the run's shrinks
  EXPECT_FLOAT_EQ(jump.superJumpCooldown, 1.0f);
  EXPECT_EQ(saved.money, 321);
  EXPECT_EQ(player->NumLives(), 3);  // the player's restart
  // The spawner's reference must be empty straight after the restart. The object itself is looked
  // up by name only after a frame has passed.
  EXPECT_FALSE(EnemySpawner::enemy1);               // the spawner's restart
  Step();
  EXPECT_EQ(world.Find("Leftover"), nullptr);
}

TEST_F(GameflowFlow, StartingFromTheMenuKeepsThePointsScoredThere) {
  dt = 0.1f;
  Build("STAGE_INIT");
  // 20 frames of 0.1 s at a point every 0.2 s give the 10 points.
  Step(20);  // two seconds on the main menu; the clock runs while the player lives
  ASSERT_EQ(gm->GameScore(), 10);
  EXPECT_EQ(world.Find("Player"), nullptr);  // hidden by the start hook
  // A value other than 0, so that the reset by the start can be seen.
  gm->currentStageTime = 5.0f;
  GameManager::MainMenuGameStart();
  GameManager::GameStart();
  EXPECT_EQ(gm->GameStage(), GameStages::STAGE_1);
  // Unlike GameRestart, which sets the score to 0, this way into a run leaves it as it was.
  EXPECT_EQ(gm->GameScore(), 10);
  EXPECT_EQ(gm->currentStageTime, 0.0f);
  EXPECT_NE(world.Find("Player"), nullptr);
}

TEST_F(GameflowFlow, TheScoreStopsAtTheIntLimits) {
  Build();
  Step();  // the start hook sets the score to 0
  // A frame of 1 s is longer than the clock's 0.2 s period, so one step is certain to try to add a
  // point.
  dt = 1.0f;
  gm->gameScore = INT32_MAX;
  Step();  // the score clock's point
  EXPECT_EQ(gm->GameScore(), INT32_MAX);
  struct Case {
    int32_t start, add, expected;
  };
  // Sums beyond either end of the int range stop at that end instead of wrapping. The last pair is
  // the widest apart, yet its sum of -1 fits and must come out exact.
  for (Case c : {Case{INT32_MAX - 1, 5, INT32_MAX}, Case{5, INT32_MAX, INT32_MAX}, Case{-5, INT32_MIN, INT32_MIN},
                 Case{INT32_MIN, -1, INT32_MIN}, Case{INT32_MIN, INT32_MAX, -1}}) {
    gm->gameScore = c.start;
    GameManager::AddScore(c.add);
    EXPECT_EQ(gm->GameScore(), c.expected) << c.start << " + " << c.add;
  }
}

TEST_F(GameflowFlow, IntervalPickupsComeOnTheSixthSecondAndFromEveryTemplate) {
  dt = 1.0f;
  // One-second frames against an interval of 5: the time must exceed it, so the fifth frame brings
  // nothing and the sixth brings the first pickup.
  Build("STAGE_1", R"(, "testPickUps": true, "testPickUpInterval": 5)");
  Step(5);
  EXPECT_EQ(Count("PickA(Clone)") + Count("PickB(Clone)") + Count("PickC(Clone)"), 0);  // 5 is not more than 5
  Step();
  EXPECT_EQ(Count("PickA(Clone)") + Count("PickB(Clone)") + Count("PickC(Clone)"), 1);
  // An even choice gives about 100 of each template, so the limit of 60 leaves wide room for
  // chance while still catching one that is hardly ever chosen.
  for (int i = 0; i < 300; ++i) GameManager::DropPickup({0, 0, 0});
  EXPECT_GT(Count("PickA(Clone)"), 60);
  EXPECT_GT(Count("PickB(Clone)"), 60);
  EXPECT_GT(Count("PickC(Clone)"), 60);
  // The 300 dropped here and the one from the interval.
  EXPECT_EQ(Count("PickA(Clone)") + Count("PickB(Clone)") + Count("PickC(Clone)"), 301);
}

TEST_F(GameflowFlow, TheDebugReadOutShowsTheStageOrSwitchesOff) {
  Build();
  Step();
  EXPECT_EQ(world.Find("Debug")->GetComponent<lh::TextLabel>()->text, "STAGE_1");
  GameManager::DebugMessage("hello");
  EXPECT_TRUE(log.Contains("hello"));
  gm->debugMessagesOn = false;
  // The label is hidden by the manager's frame, not by the change of the flag, so a step is needed
  // before looking.
  Step();
  EXPECT_EQ(world.Find("Debug"), nullptr);  // switched off
  // Cleared so that the check below concerns the message sent after the switch.
  log.Clear();
  GameManager::DebugMessage("quiet");
  EXPECT_FALSE(log.Contains("quiet"));
}

TEST_F(GameflowFlow, QuitAsksTheProgramToEndAndSaves) {
  Build();
  MainPlayer::cash = 77;
  GameManager::GameQuit();
  // Quitting is a request recorded in the world; the test program itself runs on.
  EXPECT_TRUE(world.QuitRequested());
  EXPECT_EQ(GameRecord::Load().money, 77);
}

TEST_F(GameflowFlow, TheSaveAppliedAfterThePlayersCreationSurvivesIt) {
  // Starts from what Load returns without a save, so the fields not set here keep their usual
  // values.
  PlayerData saved = GameRecord::Load();
  saved.extraMoneyMultiplier = 3;
  saved.maxHitPoints = 160;
  saved.money = 5000;
  saved.highScore = 999;
  // Has to be on disk before Build, because the save is applied while the level is being created.
  ASSERT_TRUE(lh::Storage::ReplaceAtomically(SavePath(), EncodePlayerData(saved)));
  Build();
  // The player's creation hook set the multiplier to 1 and copied its authored 100; the manager came later.
  EXPECT_EQ(MainPlayer::extraMoneyMultiplier, 3);
  EXPECT_EQ(player->GetMaxHitPoints(), 160);
  // The current hit points follow the saved maximum of 160, not the level's 100.
  EXPECT_EQ(player->HitPoints(), 160);
  EXPECT_EQ(MainPlayer::cash, 5000);
  EXPECT_EQ(MainPlayer::highscore, 999);
}

TEST_F(GameflowFlow, WithoutAPlayerTheManagerSkipsTheClockQuietly) {
  lh::LoadResult r = Load(R"({"objects": [ {"name": "Game", "components": [ {"class": "GameManager", "gameStage": "STAGE_1"} ]} ]})");
  ASSERT_TRUE(r.ok) << r.error;
  // A second of play, worth five points if there were a player.
  Step(60);
  EXPECT_EQ(world.Find("Game")->GetComponent<GameManager>()->GameScore(), 0);
  // Passes on an empty log as well; any other message, such as one about the missing player,
  // fails.
  for (const std::string& e : log.Errors()) EXPECT_EQ(e, "No Audio Manager Present !!!");  // GameStart's, once
}

}  // namespace
}  // namespace lhtest
