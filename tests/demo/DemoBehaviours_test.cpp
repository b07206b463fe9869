// The demo level's behaviours (assets/demo), the developer guide's worked example
// (docs/architecture.md): each loaded from level text by the names the demo level uses, then
// stepped by hand.

#include <gtest/gtest.h>

#include "demo/DemoBehaviours.h"
#include "platform/Ui.h"
#include "support/WorldFixture.h"

namespace lhtest {
namespace {

class DemoBehaviours : public WorldTest {
 protected:
  DemoBehaviours() { lh::demo::RegisterDemoClasses(); }
};

TEST_F(DemoBehaviours, ASpinnerTurnsByItsRateForEachSecondOfGameTime) {
  ASSERT_TRUE(Load(R"({ "objects": [
    { "name": "Star", "components": [ { "class": "DemoSpinner", "degreesPerSecond": 45 } ] } ] })"));
  lh::SceneObject* star = world.Find("Star");
  ASSERT_NE(star, nullptr);
  Step(60);  // one second at 1/60 s
  EXPECT_NEAR(star->GetTransform().RotationZ(), 45.0f, 0.01f);
  world.SetTimeScale(0.5f);  // game time, not frames: half the pace, half the turn
  Step(60);
  EXPECT_NEAR(star->GetTransform().RotationZ(), 67.5f, 0.01f);
}

TEST_F(DemoBehaviours, ATapOrJumpSpawnsASparkThatLivesItsTimeAndIsCounted) {
  ASSERT_TRUE(Load(R"({
    "templates": [ { "name": "Spark", "components": [ { "class": "DemoSpinner" } ] } ],
    "objects": [
      { "name": "Counter", "components": [ { "class": "TextLabel" } ] },
      { "name": "Spawner", "components": [
        { "class": "DemoSpawner", "spark": "Spark", "counter": "Counter", "sparkLife": 0.51 } ] } ] })"));
  auto sparks = [&] {
    size_t n = 0;
    world.ForEach<lh::demo::DemoSpinner>([&](lh::demo::DemoSpinner&) { ++n; });
    return n;
  };
  Step();
  EXPECT_EQ(sparks(), 0u);
  world.GetInput().ReleaseMouseButton(0);
  Step();
  EXPECT_EQ(sparks(), 1u);
  world.GetInput().PressButton("Jump");
  Step();
  EXPECT_EQ(sparks(), 2u);
  EXPECT_EQ(world.Find("Counter")->GetComponent<lh::TextLabel>()->text, "Sparks: <b>2</b>");
  Step(28);  // the first spark 29 frames old, the second 28: both still there
  EXPECT_EQ(sparks(), 2u);
  Step(2);  // 31 frames (0.517 s) and 30 (0.5 s): the first is gone, the second not yet
  EXPECT_EQ(sparks(), 1u);
  Step();
  EXPECT_EQ(sparks(), 0u);
  EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
}  // namespace lhtest
