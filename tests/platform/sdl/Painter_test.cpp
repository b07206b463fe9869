// The backend's drawing of UI pictures, checked pixel by pixel in an off-screen frame.
#include <gtest/gtest.h>

#include "platform/LevelLoader.h"
#include "platform/World.h"
#include "platform/sdl/Desktop.h"
#include "platform/sdl/Picture.h"
#include "support/Process.h"
#include "support/WorldFixture.h"

namespace lhtest {
namespace {

// A 1920x1080 frame is the reference size, so reference pixels are output pixels (y down here).
// Two 900x150 bars of a white square picture with round corners (a third of its side) on black:
// the top one nine-sliced with 48-pixel corners, the bottom one stretched whole.
constexpr const char* kLevel = R"({ "objects": [
  { "name": "Camera", "components": [ { "class": "Camera", "background": "#000000" } ] },
  { "name": "Canvas", "components": [ { "class": "Canvas" } ], "children": [
    { "name": "Sliced", "components": [
      { "class": "UIRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [100, -100], "size": [900, 150] },
      { "class": "Image", "sprite": "sprites/rounded.svg", "sliceCorner": 48 } ] },
    { "name": "Stretched", "components": [
      { "class": "UIRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [100, -400], "size": [900, 150] },
      { "class": "Image", "sprite": "sprites/rounded.svg" } ] } ] } ] })";

bool White(lh::sdl::Picture::Pixel p) { return p.r > 230 && p.g > 230 && p.b > 230; }
bool Dark(lh::sdl::Picture::Pixel p) { return p.r < 30 && p.g < 30 && p.b < 30; }

TEST(Painter, ANineSlicedPictureKeepsItsCornersWhateverItsStretch) {
  lh::World world;
  world.GetAssets().SetRoot(std::string(LH_SOURCE_DIR) + "/tests/data");
  lh::RegisterEngineClasses(lh::ClassRegistry::Global());
  ASSERT_TRUE(lh::LevelLoader::LoadText(world, kLevel, "painter.json"));
  world.Step(1.0f / 60.0f);
  ScratchDir scratch("painter");
  std::string shot = (scratch / "ui.png").string(), error;
  ASSERT_TRUE(lh::sdl::SaveOffscreenScreenshot(world, world.GetAssets().Root(), 1920, 1080, shot, &error)) << error;
  auto picture = lh::sdl::LoadPicture(shot, &error);
  ASSERT_TRUE(picture) << error;

  struct Probe {
    const char* what;
    int x, y;
    bool (*ok)(lh::sdl::Picture::Pixel);
  };
  const Probe probes[] = {
      {"sliced: the very corner is cut round", 101, 101, Dark},
      {"sliced: the top edge is straight from the corner's end on", 160, 103, White},
      {"sliced: the middle is filled", 550, 175, White},
      {"sliced: the right end is round too", 998, 248, Dark},
      {"stretched: its corner curve runs a third of the width", 160, 403, Dark},
      {"stretched: the middle is filled", 550, 475, White},
  };
  for (const Probe& p : probes) {
    auto pixel = picture->At(p.x, p.y);
    EXPECT_TRUE(p.ok(pixel)) << p.what << " at (" << p.x << ", " << p.y << ") is " << pixel.r << "," << pixel.g << ","
                             << pixel.b;
  }
}

}  // namespace
}  // namespace lhtest
