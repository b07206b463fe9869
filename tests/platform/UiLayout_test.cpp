// Where widgets sit and which control a click reaches.
#include "support/WorldFixture.h"

#include "platform/Ui.h"
#include "platform/UiLayout.h"

namespace lhtest {
namespace {

using lh::SceneObject;

// Places widgets through anchors, pivots and offsets, then checks the resulting boxes and which
// control a point hits. Each test builds a tree under a Canvas, calls Build on the world, and then
// queries the layout. After a change to the tree or to a flag, Build runs again before the next
// check. Box gives a default box for an object without a node, so a widget left out of the layout
// fails on its numbers and not on a null pointer.
class PlatformLayout : public WorldTest {
 protected:
  SceneObject& Widget(const char* name, SceneObject& parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                      glm::vec2 position, glm::vec2 size) {
    SceneObject& o = world.Create(name, &parent.GetTransform());
    auto& r = o.AddComponent<lh::UIRect>();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.pivot = pivot;
    r.position = position;
    r.size = size;
    return o;
  }
  lh::UiBox Box(const SceneObject& o) {
    const lh::UiNode* n = layout.NodeOf(o);
    return n ? n->box : lh::UiBox{};
  }
  lh::UiLayout layout;
};

TEST_F(PlatformLayout, AnchorsPivotsAndOffsetsInReferencePixels) {
  SceneObject& canvas = world.Create("Canvas");
  canvas.AddComponent<lh::Canvas>();
  // Both anchors sit at the top right, (1920, 1080). The offset moves that point to (1910, 1060),
  // and pivot (1, 1) makes it the box's maximum, so 100 by 50 reaches back to (1810, 1010).
  SceneObject& corner = Widget("Corner", canvas, {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50});
  // With anchors apart in x, the size is added to the anchored span: 1920 - 40 = 1880, centred on
  // 960.
  SceneObject& bar = Widget("Bar", canvas, {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {-40, 80});
  // The parent here is the bar, whose centre is (960, 70); half of 20 off each axis gives (950,
  // 60).
  SceneObject& inner = Widget("Inner", bar, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {20, 20});
  layout.Build(world);
  EXPECT_EQ(Box(corner).min, glm::vec2(1810, 1010));
  EXPECT_EQ(Box(corner).max, glm::vec2(1910, 1060));
  EXPECT_EQ(Box(bar).min, glm::vec2(20, 30));  // stretched across, 40 narrower
  EXPECT_EQ(Box(bar).max, glm::vec2(1900, 110));
  EXPECT_EQ(Box(inner).min, glm::vec2(950, 60));
  canvas.SetActive(false);
  layout.Build(world);
  EXPECT_TRUE(layout.Nodes().empty());
}

TEST_F(PlatformLayout, ClicksReachTheTopmostControlThroughItsLabelButNotThroughAPanel) {
  SceneObject& canvas = world.Create("Canvas");
  canvas.AddComponent<lh::Canvas>();
  SceneObject& button = Widget("Button", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 100});
  button.AddComponent<lh::Image>();
  auto& b = button.AddComponent<lh::Button>();
  SceneObject& label = Widget("Label", button, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  label.AddComponent<lh::TextLabel>().text = "Play";
  glm::vec2 centre(960, 540);
  layout.Build(world);
  ASSERT_NE(layout.ControlAt(centre), nullptr);
  EXPECT_EQ(layout.ControlAt(centre)->object, &button);
  EXPECT_EQ(layout.ControlAt({100, 100}), nullptr);  // nothing there: the tap is the game's

  b.interactable = false;
  layout.Build(world);
  EXPECT_EQ(layout.ControlAt(centre), nullptr);
  b.interactable = true;

  // The fade group goes on the button's own object, so a group also blocks the control it sits on.
  SceneObject& fader = button;
  auto& fade = fader.AddComponent<lh::FadeGroup>();
  fade.interactable = false;
  layout.Build(world);
  EXPECT_EQ(layout.ControlAt(centre), nullptr);
  fade.interactable = true;

  SceneObject& panel = Widget("Panel", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  panel.AddComponent<lh::Image>();
  layout.Build(world);
  EXPECT_EQ(layout.ControlAt(centre), nullptr);  // drawn over the button, so it takes the click
  panel.SetActive(false);
  layout.Build(world);
  EXPECT_EQ(layout.ControlAt(centre)->object, &button);
}

}  // namespace
}  // namespace lhtest
