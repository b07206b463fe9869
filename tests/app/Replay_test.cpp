// The replay file: its header and closing line, what it refuses, the level it may name, the
// recorder that writes it down from the world's input, and the shelf the desktop keeps its
// runs' replays on.
#include "app/Replay.h"

#include <filesystem>
#include <fstream>

#include "app/ScriptedInput.h"
#include "platform/KeyBindings.h"
#include "platform/PointerRouter.h"
#include "platform/Ui.h"
#include "platform/UiLayout.h"
#include "support/Process.h"
#include "support/WorldFixture.h"

namespace lhtest {
namespace {

using lh::app::ParseReplay;
using lh::app::ReplayStart;
using lh::app::ReplayText;
using lh::app::ScriptedInput;

// A header of version 1, as replays were written before they had a closing line.
constexpr const char* kVersion1 = "# lanehop replay 1 seed=7 steps=60 dt=0.0166666675 save=Zm8= level=level.json";

TEST(AppReplayFile, TheHeaderReadsBackWhatWasWritten) {
  ReplayStart start;
  start.seed = UINT64_MAX;
  start.steps = 3600;
  start.dt = 0.01f;
  start.level = "my levels/a #1.json";  // spaces and a hash are the level's own
  EXPECT_EQ(start.game, lh::app::GameVersion()) << "a recording names the game that made it";
  // A name unlike this build's own, since a new ReplayStart already holds GameVersion(): if the
  // parser skipped the field, `read` would keep that default and fail the check below.
  start.game = "0.9.1-rc2";
  // Base64 packs three bytes into four characters, so 1, 2 and 3 bytes meet each padding (two
  // signs, one, none) and 4 starts a second group. Size 0 is a save that exists but is empty,
  // unlike the missing one further down.
  for (size_t size : {0, 1, 2, 3, 4, 256}) {
    std::vector<uint8_t> save(size);
    for (size_t i = 0; i < size; ++i) save[i] = static_cast<uint8_t>(255 - i);
    start.save = save;
    ReplayStart read;
    ScriptedInput script;
    std::string error;
    ASSERT_TRUE(ParseReplay(ReplayText(start, "5 release 0\n"), "r", read, script, error)) << error;
    EXPECT_EQ(read.seed, start.seed);
    EXPECT_EQ(read.steps, 3600);
    EXPECT_EQ(read.dt, 0.01f);
    EXPECT_EQ(read.save, start.save) << size << " bytes";
    EXPECT_EQ(read.level, start.level);
    EXPECT_EQ(read.game, "0.9.1-rc2");
    EXPECT_EQ(read.format, ReplayStart::kVersion);
  }
  start.save.reset();  // a run that began without a save
  ReplayStart read;
  ScriptedInput script;
  std::string error;
  ASSERT_TRUE(ParseReplay(ReplayText(start, ""), "r", read, script, error)) << error;
  EXPECT_FALSE(read.save.has_value());
  EXPECT_EQ(lh::app::Base64Encode(std::vector<uint8_t>{'f', 'o', 'o', 'b', 'a', 'r'}), "Zm9vYmFy");
  EXPECT_EQ(lh::app::Base64Decode("Zm8="), (std::vector<uint8_t>{'f', 'o'}));
}

// The expected messages also pin the order of the checks: header first, then closing line, events
// last. A version 1 text has no closing line, so a bad event is reported by its line number. In
// version 2 an edited event is a mismatch with the closing line, unless that line was made for it,
// as in the last case.
TEST(AppReplayFile, RefusesAnythingButAWholeReplayWithOneLine) {
  ReplayStart recorded;
  recorded.seed = 7;
  recorded.steps = 60;
  recorded.save = std::vector<uint8_t>{'f', 'o'};
  recorded.level = "level.json";
  const std::string whole = ReplayText(recorded, "10 click Canvas/MainMenu/Play\n20 release 0\n30 release 1\n");
  const std::string header = whole.substr(0, whole.find('\n'));
  // Searching from size() - 2 steps over the final newline to the one before the last line: in
  // "a\nend\n", 6 characters, the search from 4 finds 1 and the rest is "end\n". The newline
  // stays, so `whole + closing` has the line twice.
  const std::string closing = whole.substr(whole.rfind('\n', whole.size() - 2) + 1);
  // Edits a fresh copy of `whole` at the first match and returns it by value, as `auto` drops the
  // reference replace() gives. `from` must occur in the text, or replace() gets npos and throws
  // std::out_of_range.
  auto replaced = [&](std::string_view from, std::string_view to) {
    std::string text = whole;
    return text.replace(text.find(from), from.size(), to);
  };
  const std::string v1 = kVersion1;
  struct Case {
    std::string text;
    const char* says;
  };
  const Case cases[] = {
      {"", "not a Lanehop replay"},
      {"10 click Canvas/MainMenu/Play\n", "not a Lanehop replay"},
      {"# lanehop replay\n", "not a Lanehop replay"},
      {"# lanehop replay one seed=7\n", "no version"},
      {"# lanehop replay 3 seed=7 steps=60 dt=0.01 save=- level=level.json", "version 3"},
      {"# lanehop replay 0 seed=7 steps=60 dt=0.01 save=- level=level.json", "version 0"},
      {"# lanehop replay 1 seed=7 dt=0.01 save=- level=level.json", "a header without"},
      {"# lanehop replay 1 seed=-7 steps=60 dt=0.01 save=- level=level.json", "a header without"},
      {"# lanehop replay 1 seed=7 steps=60 dt=0 save=- level=level.json", "a header without"},
      {"# lanehop replay 1 seed=7 steps=60 dt=0.01 save=Zm9=v level=level.json", "a header without"},
      {"# lanehop replay 1 seed=7 steps=60 dt=0.01 save=- level=", "a header without"},
      {"# lanehop replay 1 seed=7 steps=60 dt=0.01 save=- level=a\tb.json", "a header without"},
      {"# lanehop replay 1 seed=7 steps=60 dt=0.01 colour=red save=- level=a", "unknown header word"},
      {"# lanehop replay 1 seed=7 steps=60 dt=0.01 game=1.0.0 save=- level=a", "unknown header word"},
      {"# lanehop replay 1 seed=7  steps=60", "unknown header word"},
      {v1 + "\n10 jump\n", "line 2"},
      {v1 + "\n10 release 7\n", "line 2"},
      // Version 2: the game that recorded it, and the closing line.
      {replaced(" game=" + recorded.game, ""), "a header without"},
      {replaced(" game=" + recorded.game, " game=1.0/0"), "a header without"},
      {header + "\n", "does not end in its closing line"},
      {whole.substr(0, whole.size() - closing.size()), "does not end in its closing line"},  // cut at a line
      {replaced("30 release 1\n", ""), "do not match its closing line"},
      {whole.substr(0, whole.size() - 4), "do not match its closing line"},  // cut in the closing line
      {whole + "40 release 0\n", "does not end in its closing line"},
      {whole + closing, "do not match its closing line"},
      {replaced("20 release 0\n", ""), "do not match its closing line"},
      {replaced("20 release 0", "20 release 1"), "do not match its closing line"},
      {replaced("20 release 0", "21 release 0"), "do not match its closing line"},
      {replaced("seed=7", "seed=8"), "do not match its closing line"},
      {replaced("end steps=60", "end steps=61"), "do not match its closing line"},
      {replaced(" hash=", " hash=0"), "do not match its closing line"},
      {replaced("10 click Canvas", "10 jump Canvas"), "do not match its closing line"},
      {ReplayText(recorded, "10 jump\n"), "line 2"},
  };
  for (const Case& c : cases) {
    ReplayStart start;
    // A marker that no case's text holds, so a parser that filled in the start before it found the
    // fault would show in the last check.
    start.seed = 99;
    ScriptedInput script;
    std::string error;
    EXPECT_FALSE(ParseReplay(c.text, "run.replay", start, script, error)) << c.text;
    EXPECT_NE(error.find("run.replay: "), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(start.seed, 99u) << "a refused file leaves the start as it was";
  }
}

TEST(AppReplayFile, PlaysWhatItCannotCheckOrAnotherVersionRecordedWithOneWarning) {
  ReplayStart recorded;
  recorded.steps = 60;
  recorded.level = "level.json";
  const std::string events = "10 click Canvas/MainMenu/Play\n20 release 0\n";
  std::string crlf;  // a copy made on another system
  // The header and the closing line get the new line ends too. The copy is expected to load
  // without a warning, so the closing line's check must not count the added carriage returns.
  for (char c : ReplayText(recorded, events)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  ReplayStart older = recorded;
  older.game = "0.9.0";
  struct Case {
    std::string text;
    const char* warns;  // nothing for a checked replay of this game
  };
  // In the last case the second event is gone, as in a copy cut short. Version 1 has nothing to
  // show the loss, so the text is played and only the warning hints at it.
  const Case cases[] = {
      {ReplayText(recorded, events), nullptr},
      {ReplayText(recorded, events) + "\n  \n", nullptr},  // blank lines after the closing line
      {crlf, nullptr},
      {ReplayText(older, events), "recorded by Lanehop 0.9.0, played by Lanehop "},
      {std::string(kVersion1) + "\n" + events, "cannot be checked"},
      {std::string(kVersion1) + "\n" + events.substr(0, events.find('\n') + 1), "cannot be checked"},
  };
  for (const Case& c : cases) {
    ReplayStart start;
    ScriptedInput script;
    std::string error;
    ASSERT_TRUE(ParseReplay(c.text, "run.replay", start, script, error)) << c.text << " -> " << error;
    EXPECT_EQ(start.steps, 60);
    std::string warning = lh::app::ReplayWarning(start, "run.replay");
    if (!c.warns) {
      EXPECT_EQ(warning, "") << c.text;
      continue;
    }
    EXPECT_NE(warning.find(c.warns), std::string::npos) << c.text << " -> " << warning;
    EXPECT_TRUE(warning.starts_with("run.replay: ")) << warning;
    EXPECT_EQ(warning.find('\n'), std::string::npos) << warning;
  }
}

TEST(AppReplayFile, NamesOnlyALevelInsideTheAssetsDirectory) {
  ScratchDir scratch("replay-level");
  const std::filesystem::path assets = scratch / "assets";
  std::filesystem::create_directories(assets / "levels");
  WriteFile(assets / "level.json", "{}");
  WriteFile(assets / "levels/hard.json", "{}");
  WriteFile(scratch / "secret.json", "the secret line\n");
  std::filesystem::create_symlink(scratch / "secret.json", assets / "out.json");
  std::filesystem::create_symlink("levels/hard.json", assets / "in.json");
  // Leads to the directory above assets, so up/secret.json gets outside without any ".." in its
  // text; only following the link shows it.
  std::filesystem::create_symlink(scratch.Path(), assets / "up");
  struct Case {
    std::string level;
    const char* says;  // nothing: it plays
  };
  // The rules on the text hold even where the file itself is permitted: the absolute path of
  // assets/level.json and levels/../level.json both lead to a level that may be played, and both
  // are refused.
  const Case cases[] = {
      {"level.json", nullptr},
      {"levels/hard.json", nullptr},
      {"in.json", nullptr},  // a link that stays inside
      {(scratch / "secret.json").string(), "is not a relative path"},
      {(assets / "level.json").string(), "is not a relative path"},
      {"../secret.json", "leads out of the assets directory (\"..\")"},
      {"levels/../level.json", "leads out of the assets directory (\"..\")"},
      {"out.json", "through a link"},
      {"up/secret.json", "through a link"},
      {"missing.json", "cannot be found"},
      {"level.json\x1b[2J", "cannot be found"},
  };
  const std::string root = assets.string();
  for (const Case& c : cases) {
    std::string error;
    std::string path = lh::app::ReplayLevelPath(root, c.level, error);
    if (!c.says) {
      // The path comes back as it was named, not resolved: in.json gives root/in.json, not the
      // file its link leads to.
      EXPECT_EQ(path, root + "/" + c.level) << error;
      continue;
    }
    EXPECT_EQ(path, "") << c.level;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.level << " -> " << error;
    EXPECT_EQ(error.find("secret line"), std::string::npos) << error;
    // The level name's escape character must not reach the message raw, where a terminal would
    // obey it.
    EXPECT_EQ(error.find_first_of("\n\x1b"), std::string::npos) << error;
  }
}

// A button and a slider, and a probe the button pokes.
constexpr const char* kScreen = R"({"objects": [
  {"name": "Clicks", "components": [ {"class": "Probe"} ]},
  {"name": "Canvas", "components": [ {"class": "Canvas"} ], "children": [
    {"name": "Menu", "children": [
      {"name": "Play", "components": [
         {"class": "UIRect", "position": [0, 300], "size": [400, 100]},
         {"class": "Image"},
         {"class": "Button", "onClick": [ {"target": "Clicks", "call": "Probe.Poke"} ]} ]} ]},
    {"name": "Volume", "components": [
       {"class": "UIRect", "position": [0, -300], "size": [800, 60]},
       {"class": "Slider", "minValue": 0, "maxValue": 10, "value": 5} ]} ]}
]})";

// Input reaches the world in two ways here: Pointer() sends it through the router and the built
// layout, where the button or slider can take it, and the tests also call the world's input
// directly. The recorder files both under the step last given to SetStep().
class AppRecording : public WorldTest {
 protected:
  AppRecording() {
    lh::LoadResult loaded = Load(kScreen);
    EXPECT_TRUE(loaded.ok) << loaded.error;
    slider = world.Find("Volume")->GetComponent<lh::Slider>();
    layout.Build(world);
    recorder.Attach(world);
    TakeEvents();
  }
  void Pointer(lh::PointerEvent::Phase phase, glm::vec2 at, int64_t id = 0) {
    router.Handle({phase, lh::PointerEvent::Device::Mouse, id, at, 0}, layout, world.GetInput());
  }
  // The events of steps 1 to `steps` as the file writes them, header and closing line left out.
  std::string Lines(int64_t steps) {
    // The step count is more than a header value: events of later steps are left out of the text,
    // so Lines(8) drops a release made in step 9.
    ReplayStart start;
    start.steps = steps;
    std::string text = recorder.Text(start);
    // The closing line goes first, then the header up to its newline. With no events the header's
    // newline is the last character left, and the result is an empty string.
    text.erase(text.rfind('\n', text.size() - 2) + 1);
    return text.substr(text.find('\n') + 1);
  }

  lh::Slider* slider = nullptr;
  lh::UiLayout layout;
  lh::PointerRouter router;
  lh::app::ReplayRecorder recorder;
};

TEST_F(AppRecording, WritesWhatTheWorldReceivesByStepAndPlaysItBack) {
  using Phase = lh::PointerEvent::Phase;
  recorder.SetStep(1);
  // The canvas centre is at (960, 540), so the button's position [0, 300] puts its middle at (960,
  // 840). The button takes the click: the file gets its path, with neither the point nor a mouse
  // release.
  Pointer(Phase::Down, {960, 840});  // a click on the button
  Pointer(Phase::Up, {960, 840});
  world.GetInput().SetAxis("Vertical", 0.0f);
  recorder.SetStep(2);
  world.GetInput().SetAxis("Vertical", 0.0f);  // set again, unchanged: nothing new
  // The slider is 800 wide around x = 960, so it runs from 560 to 1360: x = 760 is a quarter
  // along, 2.5 of 10, and x = 1160 three quarters, 7.5. The second move and the release change
  // nothing and write nothing.
  Pointer(Phase::Down, {760, 240});            // the slider dragged to 2.5, then 7.5
  Pointer(Phase::Move, {1160, 240});
  Pointer(Phase::Move, {1160, 240});
  Pointer(Phase::Up, {1160, 240});
  recorder.SetStep(4);
  // This point lies left of both widgets, the slider beginning at x = 560 and the button at 760,
  // so the click goes on to the game and is written as a release of button 1.
  Pointer(Phase::Down, {200, 540}, 1);  // a right click into the game: a super jump
  Pointer(Phase::Up, {200, 540}, 1);
  world.GetInput().SetAxis("Vertical", 3.0f);  // held at 1, as the input keeps it
  lh::ApplyKey("Space", world.GetInput());     // a key as the world gets it: its presses
  recorder.SetStep(9);
  world.GetInput().ReleaseMouseButton(0);  // in a step the run never reached
  EXPECT_EQ(Lines(8),
            "1 click Canvas/Menu/Play\n"
            "1 axis Vertical 0\n"
            "2 slide Canvas/Volume 2.5\n"
            "2 slide Canvas/Volume 7.5\n"
            "4 release 1\n"
            "4 axis Vertical 1\n"
            "4 press Jump\n"
            "4 press MenuPress\n");
  // Taking the events also empties the list, so the single poke expected after playback can only
  // come from the script.
  EXPECT_EQ(TakeEvents(), "Clicks.poke");

  // Played back from the file into the same screen, reset: the same click and the same slider value.
  slider->SetValue(5.0f);
  ReplayStart start, read;
  start.steps = 8;
  start.level = "level.json";
  ScriptedInput script;
  std::string error;
  ASSERT_TRUE(ParseReplay(recorder.Text(start), "replay", read, script, error)) << error;
  // Step 4 holds the last event. The script needs neither router nor layout, and the two slides of
  // step 2 run in file order, so the slider ends at 7.5.
  for (int64_t step = 1; step <= 4; ++step) script.Apply(step, world);
  EXPECT_EQ(TakeEvents(), "Clicks.poke");
  EXPECT_EQ(slider->Value(), 7.5f);
  EXPECT_EQ(world.GetInput().Axis("Vertical"), 1.0f);
}

// Within one world an unchanged axis value is written once. Here the same 0 is set in two worlds
// and both lines are needed: without the second, playback would leave the new world's axis unset.
TEST_F(AppRecording, ANewWorldWritesItsFirstAxisValueAgain) {
  recorder.SetStep(1);
  world.GetInput().SetAxis("Vertical", 0.0f);
  lh::World next;  // a level switch: the new world's axes start unset
  recorder.Attach(next);
  recorder.SetStep(2);
  next.GetInput().SetAxis("Vertical", 0.0f);
  world.GetInput().SetRecorder(nullptr);
  EXPECT_EQ(Lines(2), "1 axis Vertical 0\n2 axis Vertical 0\n");
  next.GetInput().SetRecorder(nullptr);
}

TEST(AppReplayShelf, KeepsTheLastTwentyInTheOrderTheyWereMade) {
  ScratchDir scratch("shelf");
  lh::app::ReplayShelf shelf(scratch.Path().string());
  std::filesystem::create_directories(scratch / "replays");
  WriteFile(scratch / "replays/notes.txt", "mine");  // not a replay: left alone
  std::vector<std::string> made;
  const std::time_t start = 1'766'500'000;
  // Integer division gives runs 0, 1 and 2 the same second, runs 3 to 5 the next, and run 24 the
  // ninth, start + 8, alone.
  for (int i = 0; i < 25; ++i) {
    std::string error;
    // Three runs end in each second: the names of one second still sort in order.
    auto path = shelf.Put("run " + std::to_string(i), start + i / 3, error);
    ASSERT_TRUE(path) << error;
    made.push_back(*path);
  }
  std::vector<std::string> kept = shelf.List();
  // Runs 5 to 24 remain, compared by path and in order. The check is an ASSERT because back()
  // below needs a list that is not empty.
  ASSERT_EQ(kept, std::vector<std::string>(made.begin() + 5, made.end()));
  EXPECT_EQ(ReadFile(kept.back()), "run 24");
  // Run 4 is the newest one dropped: its file must be gone from the disk, not just left out of
  // List().
  EXPECT_FALSE(std::filesystem::exists(made[4]));
  EXPECT_EQ(ReadFile(scratch / "replays/notes.txt"), "mine");
  EXPECT_NE(made[0].find("2025-12-23T14-"), std::string::npos) << made[0];  // UTC in the name
}

}  // namespace
}  // namespace lhtest
