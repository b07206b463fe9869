// The replay session's shelf, driven step by step as the frame drives it: in a window, a run's
// replay is kept once its end screen has shown for a while, as soon as the end screen is left,
// or when the program ends first; a headless run keeps nothing on the shelf.
#include "app/ReplaySession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "app/Options.h"
#include "app/ScriptedInput.h"
#include "gameflow/GameManager.h"
#include "support/GameFixture.h"
#include "support/Process.h"

namespace lhtest {
namespace {

using lh::app::ReplaySession;
using lh::app::ReplayShelf;
using lh::app::ReplayStart;

class AppReplaySession : public GameTest {
 protected:
  // Runs a session over steps 1 to `last`, a tap in each, with `gm` in its end screen in the
  // steps of `ends` ([from, to)) and in play in the others; the shelf in `dir`.
  void Run(ReplaySession& session, GameManager& gm, bool headless, const std::string& dir, int64_t last,
           const std::vector<std::pair<int64_t, int64_t>>& ends) {
    lh::app::Options options;
    options.headless = headless;
    const std::string assets = std::string(LH_SOURCE_DIR) + "/assets";
    session.Begin(world, options, 7, assets + "/level.json", assets, dir);
    for (int64_t step = 1; step <= last; ++step) {
      session.BeginStep(step);
      world.GetInput().ReleaseMouseButton(0);
      session.WorldStepped(step);
      bool ended = std::any_of(ends.begin(), ends.end(), [&](auto e) { return step >= e.first && step < e.second; });
      gm.gameStage = ended ? GameStages::STAGE_END : GameStages::STAGE_1;
      session.EndStep(step, world, /*switched=*/false);
    }
  }
  // The steps of each replay on the shelf in `dir`, oldest first, each checked to hold the
  // taps from the first step to its last, and no later one.
  std::vector<int64_t> Shelved(const std::string& dir) {
    std::vector<int64_t> steps;
    for (const std::string& path : ReplayShelf(dir).List()) {
      std::string text = ReadFile(path), error;
      ReplayStart start;
      lh::app::ScriptedInput script;
      EXPECT_TRUE(lh::app::ParseReplay(text, path, start, script, error)) << error;
      EXPECT_EQ(start.level, "level.json");
      const std::string lastTap = "\n" + std::to_string(start.steps) + " release 0\n# lanehop end ";
      EXPECT_NE(text.find(lastTap), std::string::npos) << text.substr(text.size() - 80);
      EXPECT_NE(text.find("\n1 release 0\n"), std::string::npos) << text.substr(0, 200);
      steps.push_back(start.steps);
    }
    return steps;
  }
};

TEST_F(AppReplaySession, AWindowedRunIsShelvedOnceItsEndScreenHasShownOrIsLeft) {
  struct Case {
    const char* name;
    bool headless;
    int64_t last;                                   // the step the program ends after
    std::vector<std::pair<int64_t, int64_t>> ends;  // the steps [from, to) the end screen shows
    std::vector<int64_t> kept;                      // the steps of the replays on the shelf
  };
  constexpr int64_t kNever = INT64_MAX;
  const Case cases[] = {
      {"kept a second after the end", false, 200, {{10, kNever}}, {70}},
      {"kept as play again is pressed", false, 200, {{10, 30}}, {30}},
      {"kept when the program ends first", false, 40, {{10, kNever}}, {40}},
      {"each run's end keeps the session so far", false, 300, {{10, 30}, {150, kNever}}, {30, 210}},
      {"a run that never ends keeps nothing", false, 200, {}, {}},
      {"headless keeps nothing", true, 200, {{10, kNever}}, {}},
  };
  GameManager& gm = StartGame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = (dataDir / c.name).string();
    ReplaySession session;
    Run(session, gm, c.headless, dir, c.last, c.ends);
    EXPECT_TRUE(session.Finish(c.last));
    world.GetInput().SetRecorder(nullptr);
    EXPECT_EQ(Shelved(dir), c.kept);
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
  }
}

}  // namespace
}  // namespace lhtest
