// Replacing the level at the end of a frame: nothing of the old scene stays, handles to it go
// empty, the services carry over, and a level that cannot load leaves the current one as it was.
#include "platform/LevelSwitch.h"

#include <memory>

#include <gtest/gtest.h>

#include "platform/Routine.h"
#include "support/Process.h"
#include "support/WorldFixture.h"

namespace lhtest {
namespace {

using lh::LevelSwitch;

// Loads a small level from a scratch directory, asks its world for another level or to quit, and
// checks what lh::SwitchLevel makes of the request. A test records the request on the world,
// Switch() acts on it once, and a successful switch puts a new World into the same `world`
// pointer, so raw pointers taken before it are no longer good. Probes report their hooks through a
// static pointer to `events`, which the constructor sets before it loads the level and the
// destructor clears.
class PlatformLevelSwitching : public ::testing::Test {
 protected:
  PlatformLevelSwitching() : scratch("level-switch") {
    // Must precede the load, which looks up the components of a level file by class name;
    // broken.json below shows that an unknown name fails the load.
    lh::RegisterEngineClasses(lh::ClassRegistry::Global());
    lh::ClassRegistry::Global().Add<Probe>("Probe");
    Probe::events = &events;
    WriteFile(scratch / "a.json",
              R"({ "objects": [ { "name": "A", "components": [ { "class": "Probe" }, { "class": "Collider2D" } ] } ] })");
    WriteFile(scratch / "b.json", R"({ "objects": [ { "name": "B", "components": [ { "class": "Probe" } ] } ],
                                       "templates": [ { "name": "BT", "components": [ { "class": "Probe" } ] } ] })");
    world = std::make_unique<lh::World>();
    world->GetAssets().SetRoot(scratch.Path().string());
    world->GetStorage().SetDataDirectory((scratch / "data").string());
    // EXPECT, since gtest's ASSERT macros return from the function and so cannot be used in a
    // constructor.
    EXPECT_TRUE(lh::LevelLoader::LoadFile(*world, (scratch / "a.json").string()));
  }
  // Runs before the members are destroyed, so Probes that go with the world no longer reach
  // `events`.
  ~PlatformLevelSwitching() override { Probe::events = nullptr; }

  LevelSwitch Switch() {
    return lh::SwitchLevel(
        world,
        [this](lh::World& old) {
          ++leaving;
          leftFrom = old.LevelFile();
        },
        usable);
  }

  ScratchDir scratch;
  lh::LogCapture log;
  std::vector<std::string> events;
  std::unique_ptr<lh::World> world;
  int leaving = 0;
  std::string leftFrom;
  lh::LevelLoader::Usable usable;  // the program's check of a level, if any
};

TEST_F(PlatformLevelSwitching, TheNewLevelReplacesEverythingOfTheOldAndKeepsTheServices) {
  lh::World* old = world.get();
  Probe* a = world->FindFirst<Probe>();
  ASSERT_TRUE(a);
  lh::Ref<Probe> handle(a);  // as a static of the game would hold it
  bool routineEnded = false;
  auto forever = [&]() -> lh::Routine {
    // The loop never ends by itself, so the flag is set only when the coroutine's frame is
    // destroyed, which shows that the switch freed the routine.
    struct Flag {
      bool& set;
      ~Flag() { set = true; }
    } flag{routineEnded};
    for (;;) co_await lh::NextFrame();
  };
  a->StartRoutine(forever());
  world->Step(1.0f / 60.0f);
  world->SetPaused(true);
  // A copy, so drawing from it later does not advance the world's own generator; equal next
  // numbers then mean the state was carried over.
  lh::Random expected = world->GetRandom();
  events.clear();

  EXPECT_EQ(Switch(), LevelSwitch::kNone);  // nothing asked yet
  world->RequestLevel("b.json", "play");
  EXPECT_EQ(Switch(), LevelSwitch::kSwitched);

  EXPECT_NE(world.get(), old);
  EXPECT_EQ(lh::World::Current(), world.get());
  EXPECT_FALSE(handle);
  EXPECT_TRUE(routineEnded);
  EXPECT_EQ(world->Find("A"), nullptr);
  ASSERT_NE(world->Find("B"), nullptr);
  // b.json's template BT is not counted as an object, and its Probe records no create event below.
  EXPECT_EQ(world->ObjectCount(), 1u);
  EXPECT_EQ(events, std::vector<std::string>{"B.create"});  // no hook of the old scene ran
  EXPECT_EQ(leaving, 1);
  EXPECT_EQ(leftFrom, (scratch / "a.json").string());
  EXPECT_EQ(world->LevelFile(), (scratch / "b.json").string());
  EXPECT_EQ(world->Arrival(), "play");
  EXPECT_TRUE(world->RequestedLevel().empty());
  EXPECT_FALSE(world->Paused());
  EXPECT_EQ(world->GetAssets().Root(), scratch.Path().string());
  EXPECT_EQ(world->GetStorage().DataDirectory(), (scratch / "data").string());
  EXPECT_TRUE(world->GetStorage().Writable());
  EXPECT_EQ(world->GetRandom().NextU32(), expected.NextU32());  // the numbers go on
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();

  world->Step(1.0f / 60.0f);
  EXPECT_EQ(events.back(), "B.frame");
}

TEST_F(PlatformLevelSwitching, ALevelThatCannotLoadIsRefusedAndTheCurrentOneRunsOn) {
  WriteFile(scratch / "broken.json", R"({ "objects": [ { "name": "X", "components": [ { "class": "Nope" } ] } ] })");
  WriteFile(scratch / "bad.json", "{ \"objects\": [ ");
  world->Step(1.0f / 60.0f);  // started
  // The program's check sees the level built, fields set, and may find it wanting.
  auto wanting = [](const std::vector<lh::SceneObject*>& roots) {
    // b.json holds one object and one template, so a size of 1 means that templates are not among
    // the roots.
    bool built = roots.size() == 1 && roots[0]->Name() == "B" && roots[0]->GetComponent<Probe>();
    return std::string(built ? "not what this program needs" : "not even built");
  };
  for (const char* request : {"missing.json", "broken.json", "bad.json", "b.json"}) {
    SCOPED_TRACE(request);
    // The first three fail in the loader itself and get no check; b.json loads, so only the check
    // can refuse it.
    usable = std::string_view(request) == "b.json" ? lh::LevelLoader::Usable(wanting) : nullptr;
    lh::World* old = world.get();
    lh::Ref<Probe> handle;
    handle = world->FindFirst<Probe>();
    log.Clear();
    events.clear();
    world->RequestLevel(request, "play");
    EXPECT_EQ(Switch(), LevelSwitch::kRefused);
    EXPECT_EQ(world.get(), old);
    EXPECT_TRUE(handle);
    EXPECT_TRUE(events.empty());  // a check builds nothing that runs
    EXPECT_EQ(leaving, 0);
    // A refused request is dropped too, otherwise it would be tried again at the next switch.
    EXPECT_TRUE(world->RequestedLevel().empty());
    EXPECT_EQ(world->LevelFile(), (scratch / "a.json").string());
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find(request), std::string::npos) << log.Errors()[0];
    EXPECT_NE(log.Errors()[0].find("staying in"), std::string::npos) << log.Errors()[0];
    if (usable) {
      EXPECT_TRUE(log.Errors()[0].ends_with("b.json: not what this program needs")) << log.Errors()[0];
    }
    world->Step(1.0f / 60.0f);
    // Only the frame hook: the scene went on and was not created or started anew.
    EXPECT_EQ(events, std::vector<std::string>{"A.frame"});
  }
  // The same level, found fit, is switched to.
  usable = [](const std::vector<lh::SceneObject*>&) { return std::string(); };
  world->RequestLevel("b.json");
  EXPECT_EQ(Switch(), LevelSwitch::kSwitched);
}

TEST_F(PlatformLevelSwitching, AQuitInTheSameFrameWins) {
  world->RequestLevel("b.json");
  world->RequestQuit();
  // b.json can load, so it is the quit that holds the switch back.
  EXPECT_EQ(Switch(), LevelSwitch::kNone);
  EXPECT_NE(world->Find("A"), nullptr);
}

TEST_F(PlatformLevelSwitching, IncludesOfEmptyListsLoadInTemplatesAndObjects) {
  WriteFile(scratch / "empty.json", "// nothing here yet\n[]\n");
  // An include of an empty list must add nothing, whether it comes first or last: only C counts as
  // an object.
  WriteFile(scratch / "c.json", R"({ "templates": [ { "include": "empty.json" }, { "name": "T" } ],
                                     "objects": [ { "include": "empty.json" }, { "name": "C" }, { "include": "empty.json" } ] })");
  world->RequestLevel("c.json");
  EXPECT_EQ(Switch(), LevelSwitch::kSwitched);
  EXPECT_NE(world->Find("C"), nullptr);
  EXPECT_EQ(world->ObjectCount(), 1u);
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

}  // namespace
}  // namespace lhtest
