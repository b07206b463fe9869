// The scenery behaviours: the two background scrollers (in play only, from the running clock,
// wrapping both ways), the spinner and the ship that follows the vertical axis.
#include "gameflow/GameManager.h"
#include "platform/Input.h"
#include "platform/Rendering.h"
#include "scenery/Rotate.h"
#include "scenery/ScrollOffsets.h"
#include "scenery/ScrollQuad.h"
#include "scenery/ShipMovement.h"
#include "support/GameFixture.h"

namespace lhtest {
namespace {

using lh::SceneObject;

// Each test builds its objects through Quad, Picture or Make, then steps the world and compares
// positions, texture offsets or rotations with values worked out from the clock. The game is
// started and the log cleared before the test body, so logged errors come from the behaviours
// under test and the frames stepped there. The tests share the world, the frame length dt and the
// stage held by the game manager. dt has to be set before the first step, because the expected
// numbers depend on it.
class Scenery : public GameTest {
 protected:
  Scenery() {
    gm = &StartGame();
    log.Clear();
  }
  // Steps whole frames of `dt` until the running clock reads `seconds`.
  void StepToClock(float seconds) {
    while (world.GetTime().Clock() < seconds - dt * 0.5f) Step();
  }
  // An object at `at` carrying a behaviour B, set up by `setup` before it goes live.
  template <class B, class Setup>
  B& Make(const char* name, glm::vec3 at, Setup setup) {
    SceneObject& o = world.Create(name);
    // Held inactive until the position, the fields and any further component are in place, so the
    // behaviour goes live with its final start values.
    o.SetActive(false);
    o.GetTransform().SetPosition(at);
    B& b = o.AddComponent<B>();
    setup(o, b);
    o.SetActive(true);
    return b;
  }
  ScrollQuad& Quad(const char* name, float speed, float tile) {
    // Three different coordinates let a test tell a slide along x from a change to y or z.
    return Make<ScrollQuad>(name, {1, 2, 3}, [&](SceneObject&, ScrollQuad& q) {
      q.scrollSpeed = speed;
      q.tileSizeX = tile;
    });
  }
  lh::SpriteDisplay& Picture(const char* name, float speed, glm::vec2 offset) {
    // Filled in by the setup lambda, which Make runs before it returns, so the dereference at the
    // end is valid.
    lh::SpriteDisplay* sprite = nullptr;
    Make<ScrollOffsets>(name, {0, 0, 0}, [&](SceneObject& o, ScrollOffsets& s) {
      s.scrollSpeed = speed;
      sprite = &o.AddComponent<lh::SpriteDisplay>();
      // Set before activation, so this is the offset the behaviour starts from and later restores.
      sprite->SetTextureOffset("_MainTex", offset);
    });
    return *sprite;
  }
  // What the scrollers logged (a game manager alone also misses its audio manager).
  std::vector<std::string> ScrollerErrors() const {
    std::vector<std::string> mine;
    for (const std::string& e : log.Errors())
      if (e.find("Scroll") != std::string::npos) mine.push_back(e);
    return mine;
  }
  GameManager* gm;
};

TEST_F(Scenery, ScrollQuadSlidesRightOfItsStartAndWrapsEveryTileWidthBothWays) {
  dt = 0.25f;  // the clock lands on whole seconds
  ScrollQuad& forwards = Quad("Forwards", 5, 20);
  ScrollQuad& backwards = Quad("Backwards", -5, 20);
  // At 4.5 s the forward product is 5 * 4.5 = 22.5, which is 2.5 past one tile of 20. Backwards it
  // is -22.5, which wraps up to 17.5 and not to -2.5.
  struct Case {
    float clock, forwards, backwards;  // displacement right of the start
  };
  // Forwards: 15 right at 3 s, back at the start at 4 s, 5 right at 5 s. Backwards the
  // displacement falls over time but stays inside 0..20.
  for (Case c : {Case{1, 5, 15}, Case{3, 15, 5}, Case{4, 0, 0}, Case{4.5f, 2.5f, 17.5f}, Case{5, 5, 15}}) {
    StepToClock(c.clock);
    // The quad starts at x = 1, so taking 1 away leaves the displacement.
    EXPECT_NEAR(forwards.GetTransform().Position().x - 1.0f, c.forwards, 1e-4f) << "forwards at " << c.clock << " s";
    EXPECT_NEAR(backwards.GetTransform().Position().x - 1.0f, c.backwards, 1e-4f) << "backwards at " << c.clock << " s";
    EXPECT_EQ(forwards.GetTransform().Position().y, 2.0f);
    EXPECT_EQ(forwards.GetTransform().Position().z, 3.0f);
  }
  EXPECT_TRUE(ScrollerErrors().empty());
}

TEST_F(Scenery, ScrollersStandStillOutOfPlayAndJumpToTheClockWhenPlayResumes) {
  dt = 0.25f;
  ScrollQuad& quad = Quad("Hills", 5, 20);
  lh::SpriteDisplay& sky = Picture("Sky", 0.25f, {0.5f, 0.0f});
  StepToClock(1);
  EXPECT_NEAR(quad.GetTransform().Position().x, 1.0f + 5.0f, 1e-4f);
  gm->gameStage = GameStages::STAGE_END;
  StepToClock(3);
  EXPECT_NEAR(quad.GetTransform().Position().x, 1.0f + 5.0f, 1e-4f) << "stays where the last frame in play put it";
  // 0.25 a second for 1 s gives 0.25, and it is unchanged at 3 s.
  EXPECT_EQ(sky.TextureOffset("_MainTex"), glm::vec2(0.5f, 0.25f));
  gm->gameStage = GameStages::STAGE_BOSS;
  // Exactly one frame back in play. A scroller that added up its own steps would stand at 5 + 1.25
  // = 6.25; taken from the clock it is 5 * 3.25 = 16.25, and the sky 0.25 * 3.25 = 0.8125.
  StepToClock(3.25f);
  EXPECT_NEAR(quad.GetTransform().Position().x, 1.0f + 16.25f, 1e-4f) << "the clock ran on meanwhile";
  EXPECT_NEAR(sky.TextureOffset("_MainTex").y, 0.8125f, 1e-5f);
}

TEST_F(Scenery, ScrollOffsetsScrollsOnlyTheVerticalCoordinateAndRestoresItWhenDisabled) {
  dt = 0.25f;
  lh::SpriteDisplay& forwards = Picture("Forwards", 0.25f, {0.3f, 0.6f});
  lh::SpriteDisplay& backwards = Picture("Backwards", -0.25f, {0.3f, 0.6f});
  // The start value 0.6 does not enter the scrolled coordinate: at 1 s it is 0.25, not 0.85. At 4
  // s the product reaches 1 and wraps to 0.
  struct Case {
    float clock, forwards, backwards;
  };
  for (Case c : {Case{1, 0.25f, 0.75f}, Case{3, 0.75f, 0.25f}, Case{4, 0, 0}, Case{5, 0.25f, 0.75f}}) {
    StepToClock(c.clock);
    EXPECT_NEAR(forwards.TextureOffset("_MainTex").y, c.forwards, 1e-5f) << "at " << c.clock << " s";
    EXPECT_NEAR(backwards.TextureOffset("_MainTex").y, c.backwards, 1e-5f) << "at " << c.clock << " s";
    EXPECT_EQ(forwards.TextureOffset("_MainTex").x, 0.3f) << "the first coordinate keeps its start value";
  }
  // Disabling restores the start offset at once, before any frame; the step after it shows that
  // nothing writes the offset again.
  forwards.Object().GetComponent<ScrollOffsets>()->SetEnabled(false);
  EXPECT_EQ(forwards.TextureOffset("_MainTex"), glm::vec2(0.3f, 0.6f));
  Step();
  EXPECT_EQ(forwards.TextureOffset("_MainTex"), glm::vec2(0.3f, 0.6f));
  EXPECT_TRUE(ScrollerErrors().empty());
}

TEST_F(Scenery, ScrollQuadWithoutAPositiveTileWidthStaysPutAndSaysSoOnce) {
  dt = 0.25f;
  for (float tile : {0.0f, -3.0f}) {
    std::string name = "Ground" + std::to_string(static_cast<int>(tile));
    ScrollQuad& quad = Quad(name.c_str(), 5, tile);
    // Twelve frames, so a message logged per frame would show up as twelve errors.
    Step(12);
    EXPECT_EQ(quad.GetTransform().Position(), glm::vec3(1, 2, 3)) << "tileSizeX " << tile;
    std::vector<std::string> errors = ScrollerErrors();
    ASSERT_EQ(errors.size(), 1u) << "tileSizeX " << tile;
    EXPECT_NE(errors[0].find("\"" + name + "\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("tileSizeX"), std::string::npos) << errors[0];
    // The first quad stays in the world during the second pass, so a count of one there also shows
    // that it does not complain again.
    log.Clear();
  }
}

TEST_F(Scenery, ScrollOffsetsWithoutARenderPartSaysSoAndDoesNothing) {
  Make<ScrollOffsets>("Bare", {0, 0, 0}, [](SceneObject&, ScrollOffsets& s) { s.scrollSpeed = 1; });
  Step(5);
  std::vector<std::string> errors = ScrollerErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("\"Bare\""), std::string::npos) << errors[0];
}

TEST_F(Scenery, RotateTurnsHalfATurnASecondInPlayOrNot) {
  dt = 0.25f;
  Rotate& spinner = Make<Rotate>("Coin", {0, 0, 0}, [](SceneObject&, Rotate&) {});
  Rotate& backwards = Make<Rotate>("Saw", {0, 0, 0}, [](SceneObject& o, Rotate& r) {
    // Degrees per second, negative for clockwise.
    r.rotateSpeed = -90;
    o.GetTransform().SetRotationZ(10);
  });
  // Two frames are half a second, which at 180 degrees a second is 90 degrees.
  Step(2);
  EXPECT_NEAR(spinner.GetTransform().Up().x, -1.0f, 1e-5f) << "a quarter turn counter-clockwise: up points left";
  gm->gameStage = GameStages::STAGE_END;
  Step(2);
  EXPECT_NEAR(spinner.GetTransform().Up().y, -1.0f, 1e-5f) << "half a turn after a second, out of play too";
  // After four frames the angle is 10 - 90 = -80 degrees, and the x of up is minus the sine of the
  // angle, so sin 80.
  EXPECT_NEAR(backwards.GetTransform().Up().x, std::sin(glm::radians(80.0f)), 1e-5f);  // 10 - 90 degrees
}

TEST_F(Scenery, ShipMovementFollowsTheAxisAndIsNudgedBackIntoTheLaneBand) {
  dt = 0.1f;
  // With dt 0.1 a full axis moves the ship 1.0 a frame and the nudge is 0.1. Held down from 0 it
  // reaches -1.0, then -2.0 + 0.1 = -1.9, then -2.9 + 0.1 = -2.8.
  struct Case {
    const char* what;
    float from, axis;
    std::vector<float> heights;  // after each frame
  };
  const Case cases[] = {
      {"up at half input", 0.0f, 0.5f, {0.5f, 1.0f, 1.4f}},  // 1.5 is past the top: nudged down
      // The lower test subtracts the step, so a downward step is never refused: held down, the
      // ship sinks by the step less the nudge.
      {"down at full input", 0.0f, -1.0f, {-1.0f, -1.9f, -2.8f}},
      {"no input below the band climbs", -1.5f, 0.0f, {-1.4f, -1.3f, -1.2f, -1.1f, -1.0f, -1.0f}},
      {"no input above the band drops", 1.2f, 0.0f, {1.1f, 1.1f}},
      {"upward input at the top edge moves, then is nudged", 1.17f, 0.1f, {1.17f}},
  };
  for (const Case& c : cases) {
    ShipMovement& ship = Make<ShipMovement>("Ship", {4, c.from, 2}, [](SceneObject&, ShipMovement&) {});
    // The axis is set anew for each case, so none inherits the input of the one before.
    world.GetInput().SetAxis("Vertical", c.axis);
    for (size_t i = 0; i < c.heights.size(); ++i) {
      Step();
      EXPECT_NEAR(ship.GetTransform().Position().y, c.heights[i], 1e-4f) << c.what << ", frame " << i + 1;
    }
    EXPECT_EQ(ship.GetTransform().Position().x, 4.0f) << c.what;
    EXPECT_EQ(ship.GetTransform().Position().z, 2.0f) << c.what;
    // Removed so that ships of earlier cases do not go on moving in the same world.
    world.DestroyNow(ship.Object());
  }
}

}  // namespace
}  // namespace lhtest
