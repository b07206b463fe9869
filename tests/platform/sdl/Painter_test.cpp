// The backend's drawing of UI pictures and scrolling backgrounds, checked pixel by pixel in an off-screen frame.
#include <SDL.h>
#include <cmath>
#include <gtest/gtest.h>

#include "platform/LevelLoader.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"
#include "platform/World.h"
#include "platform/UiLayout.h"
#include "platform/sdl/Desktop.h"
#include "platform/sdl/Painter.h"
#include "platform/sdl/Picture.h"
#include "support/PixelProbes.h"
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

TEST(SdlPainter, ANineSlicedPictureKeepsItsCornersWhateverItsStretch) {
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

  const PixelProbe probes[] = {
      {"sliced: the very corner is cut round", 101, 101, Dark},
      {"sliced: the top edge is straight from the corner's end on", 160, 103, White},
      {"sliced: the middle is filled", 550, 175, White},
      {"sliced: the right end is round too", 998, 248, Dark},
      {"stretched: its corner curve runs a third of the width", 160, 403, Dark},
      {"stretched: the middle is filled", 550, 475, White},
  };
  ExpectPixels(*picture, probes);
}

// A frame of `world` (1920x1080 unless told) drawn by a painter of the test's own, which is told that
// `pressed` is held down (the screenshot path knows of no pointer).
lh::sdl::Picture DrawFrame(lh::World& world, const lh::SceneObject* pressed, int width = 1920, int height = 1080) {
  lh::sdl::Picture picture;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return picture;
  if (SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface)) {
    {
      lh::sdl::Painter painter(renderer, world.GetAssets().Root());
      lh::UiLayout layout;
      layout.Build(world);
      painter.SetPointerState(nullptr, pressed);
      painter.Draw(world, layout);
      SDL_RenderPresent(renderer);
    }
    SDL_DestroyRenderer(renderer);
    picture.width = surface->w;
    picture.height = surface->h;
    for (int y = 0; y < surface->h; ++y) {
      const auto* row = static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
      picture.rgba.insert(picture.rgba.end(), row, row + surface->w * 4);
    }
  }
  SDL_FreeSurface(surface);
  return picture;
}

void CheckProbes(const lh::sdl::Picture& picture, std::initializer_list<PixelProbe> probes) {
  ASSERT_EQ(picture.width, 1920);
  ExpectPixels(picture, {probes.begin(), probes.size()});
}

bool Red(lh::sdl::Picture::Pixel p) { return p.r > 200 && p.g < 60 && p.b < 60; }
bool Blue(lh::sdl::Picture::Pixel p) { return p.b > 200 && p.r < 60 && p.g < 60; }
bool Green(lh::sdl::Picture::Pixel p) { return p.g > 200 && p.r < 60 && p.b < 60; }
bool Pressed(lh::sdl::Picture::Pixel p) { return std::abs(p.r - 191) < 6 && std::abs(p.g - 191) < 6; }

class SdlPainterWorld : public ::testing::Test {
 protected:
  SdlPainterWorld() {
    world.GetAssets().SetRoot(std::string(LH_SOURCE_DIR) + "/tests/data");
    lh::RegisterEngineClasses(lh::ClassRegistry::Global());
  }
  void Load(const char* level) {
    lh::LoadResult r = lh::LevelLoader::LoadText(world, level, "painter.json");
    ASSERT_TRUE(r) << r.error;
    world.Step(1.0f / 60.0f);
  }
  lh::World world;
};

// A 400x200 plain button at (100, 100) from the top left, with a red 40x40 mark in its top
// left corner.
constexpr const char* kButtonLevel = R"({ "objects": [
  { "name": "Camera", "components": [ { "class": "Camera", "background": "#000000" } ] },
  { "name": "Canvas", "components": [ { "class": "Canvas" } ], "children": [
    { "name": "Button", "components": [
      { "class": "UIRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [100, -100], "size": [400, 200] },
      { "class": "Image" }, { "class": "Button", "pressedScale": 0.9 } ],
      "children": [ { "name": "Mark", "components": [
        { "class": "UIRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "size": [40, 40] },
        { "class": "Image", "color": "#FF0000" } ] } ] } ] } ] })";

TEST_F(SdlPainterWorld, APressedButtonIsDrawnSmallerAndDarkerWithWhatIsOnIt) {
  Load(kButtonLevel);
  const lh::SceneObject* button = world.Find("Button");
  CheckProbes(DrawFrame(world, nullptr), {
      {"released: the button's edge", 105, 200, White},
      {"released: the mark in its corner", 110, 110, Red},
  });
  // Scaled by 0.9 about its centre (300, 200): the button spans 120..480, the mark 120..156.
  CheckProbes(DrawFrame(world, button), {
      {"pressed: the old edge is background", 105, 200, Dark},
      {"pressed: the face is darker", 300, 200, Pressed},
      {"pressed: the face still reaches near its new edge", 124, 200, Pressed},
      {"pressed: the mark moved in with it", 130, 125, Red},
      {"pressed: the mark's old corner is background", 108, 108, Dark},
  });
}

// A white 400x400 pie a quarter full at (200, 200) from the top left, and a black 300x100
// button at (1000, 200) on a screen that takes the keyboard's focus.
constexpr const char* kPieLevel = R"({ "objects": [
  { "name": "Camera", "components": [ { "class": "Camera", "background": "#000000" } ] },
  { "name": "Canvas", "components": [ { "class": "Canvas" } ], "children": [
    { "name": "Pie", "components": [
      { "class": "UIRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [200, -200], "size": [400, 400] },
      { "class": "Image", "fillMethod": "Radial", "fillAmount": 0.25 } ] },
    { "name": "Menu", "components": [ { "class": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0] },
                                      { "class": "FocusScope" } ], "children": [
      { "name": "Ok", "components": [
        { "class": "UIRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [1000, -200], "size": [300, 100] },
        { "class": "Image", "color": "#000000" }, { "class": "Button" } ] } ] } ] } ] })";

bool Ring(lh::sdl::Picture::Pixel p) { return p.r > 230 && p.g > 200 && p.b < 160; }

TEST_F(SdlPainterWorld, ARadialFillIsAPieFromTwelveClockwiseAndTheFocusedButtonHasARing) {
  Load(kPieLevel);
  CheckProbes(DrawFrame(world, nullptr), {
      {"the quarter from twelve to three", 500, 300, White},
      {"not the quarter before twelve", 300, 300, Dark},
      {"not past three", 500, 500, Dark},
      {"not the last quarter", 300, 500, Dark},
      {"the ring left of the focused button", 989, 250, Ring},
      {"the ring above it", 1150, 189, Ring},
      {"a gap between ring and button", 995, 250, Dark},
      {"the button's own face", 1150, 250, Dark},
  });
  world.Find("Canvas")->GetTransform().Find("Menu")->Object().SetActive(false);
  world.Step(1.0f / 60.0f);
  CheckProbes(DrawFrame(world, nullptr), {{"no ring once the screen has gone", 989, 250, Dark}});
}

// A half-white 400x400 ring fill a quarter full at (200, 200) from the top left, 40 pixels thick.
constexpr const char* kRingLevel = R"({ "objects": [
  { "name": "Camera", "components": [ { "class": "Camera", "background": "#000000" } ] },
  { "name": "Canvas", "components": [ { "class": "Canvas" } ], "children": [
    { "name": "Ring", "components": [
      { "class": "UIRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [200, -200], "size": [400, 400] },
      { "class": "Image", "color": [1, 1, 1, 0.5], "fillMethod": "Radial", "fillAmount": 0.25, "ringWidth": 40 } ] } ] } ] })";

bool HalfWhite(lh::sdl::Picture::Pixel p) { return std::abs(p.r - 128) < 6 && std::abs(p.g - 128) < 6; }

TEST_F(SdlPainterWorld, ARingFillIsASmoothSeeThroughArcFromTwelveClockwise) {
  Load(kRingLevel);
  lh::sdl::Picture picture = DrawFrame(world, nullptr);
  // Its middle line is 180 pixels from the centre (400, 400); at 45 degrees that is (527, 273).
  CheckProbes(picture, {
      {"on the arc, blended with what is behind", 527, 273, HalfWhite},
      {"the middle is open: a ring, no pie", 400, 400, Dark},
      {"inside the ring, on the arc's side", 460, 340, Dark},
      {"not past three o'clock", 527, 527, Dark},
      {"not before twelve", 273, 273, Dark},
      {"its start is round, reaching back past twelve", 390, 220, HalfWhite},
  });
  // Its curved edges pass through shades between the background and the arc, never a step
  // straight from one to the other: about a pixel of shade along each edge.
  int shades = 0;
  for (int y = 220; y < 320; ++y)
    for (int x = 480; x < 580; ++x) {
      int r = picture.At(x, y).r;
      shades += r > 15 && r < 113;
    }
  EXPECT_GT(shades, 100) << "the inner and outer edges are smoothed";

  // Where the arc meets its round ends it is whole: no pinholes, whatever the slant of the end
  // (these two once had them on the software renderer).
  auto* ring = world.Find("Canvas")->GetTransform().Find("Ring")->Object().GetComponent<lh::Image>();
  for (float fill : {0.4f, 0.65f}) {
    ring->SetFillAmount(fill);
    lh::sdl::Picture frame = DrawFrame(world, nullptr);
    int holes = 0;
    for (float angle : {0.0f, fill * 6.2831853f}) {
      float ex = 400.0f + std::sin(angle) * 180.0f, ey = 400.0f - std::cos(angle) * 180.0f;
      for (int y = int(ey) - 20; y <= int(ey) + 20; ++y)
        for (int x = int(ex) - 20; x <= int(ex) + 20; ++x)
          if (std::hypot(x + 0.5f - ex, y + 0.5f - ey) < 18.0f) holes += frame.At(x, y).r < 100;
    }
    EXPECT_EQ(holes, 0) << "filled " << fill;
  }
}

// A focusable control, alone on its screen so that it has the focus (positions from the top left).
std::string FocusLevel(const std::string& control) {
  return R"({ "objects": [
  { "name": "Camera", "components": [ { "class": "Camera", "background": "#000000" } ] },
  { "name": "Canvas", "components": [ { "class": "Canvas" } ], "children": [
    { "name": "Menu", "components": [ { "class": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0] },
                                      { "class": "FocusScope" } ], "children": [ )" +
         control + " ] } ] } ] }";
}

TEST_F(SdlPainterWorld, TheFocusRingFollowsTheCornersOfTheFocusedControl) {
  struct Case {
    const char* what;
    std::string control;
    std::initializer_list<PixelProbe> probes;
    struct Middle {
      int left, top, right, bottom, corner;  // the ring's middle line, in whole pixels
    } middle;
  };
  // The ring's middle line runs 11.5 pixels outside the control, 7 pixels thick.
  const Case cases[] = {
      {"a round-cornered button",
       R"({ "name": "Ok", "components": [
           { "class": "UIRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [1000, -600], "size": [400, 200] },
           { "class": "Image", "sprite": "sprites/rounded.svg", "sliceCorner": 48, "color": "#000000" }, { "class": "Button" } ] })",
       {{"above the middle of its top edge", 1200, 588, Ring},
        {"left of the middle of its left edge", 988, 700, Ring},
        // About the corner's centre (1048, 648), 59.5 pixels out at 45 degrees.
        {"round the corner", 1005, 605, Ring},
        {"not in the square corner beyond", 988, 588, Dark}},
       {988, 588, 1411, 811, 60}},
      {"a slider, round at both ends",
       R"({ "name": "Volume", "components": [
           { "class": "UIRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [200, -700], "size": [600, 80] },
           { "class": "Slider", "value": 0, "trackColor": "#000000", "fillColor": "#000000", "handleColor": "#000000" } ] })",
       {{"left of its middle", 188, 740, Ring},
        {"above its middle", 500, 688, Ring},
        // About the end's centre (240, 740), 51.5 pixels out at 45 degrees.
        {"round the end", 203, 703, Ring},
        {"not in the square corner beyond", 188, 688, Dark}},
       {188, 688, 811, 791, 52}},
      // Where SDL's software renderer once filled a straight side a pixel short of its corner.
      {"a skin card",
       R"({ "name": "Card", "components": [
           { "class": "UIRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [200, -600], "size": [272, 276] },
           { "class": "Image", "sprite": "sprites/rounded.svg", "sliceCorner": 36, "color": "#000000" }, { "class": "Button" } ] })",
       {{"not in the square corner beyond", 188, 588, Dark}},
       {188, 588, 483, 887, 48}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lh::World fresh;
    fresh.GetAssets().SetRoot(world.GetAssets().Root());
    lh::LoadResult r = lh::LevelLoader::LoadText(fresh, FocusLevel(c.control), "focus.json");
    ASSERT_TRUE(r) << r.error;
    fresh.Step(1.0f / 60.0f);
    fresh.Step(1.0f / 60.0f);  // the screen's first control takes the focus
    lh::sdl::Picture picture = DrawFrame(fresh, nullptr);
    CheckProbes(picture, c.probes);
    // Whole all round: no pinhole where a straight side meets a corner.
    const auto& m = c.middle;
    int holes = 0;
    for (int x = m.left + m.corner; x <= m.right - m.corner; ++x)
      holes += !Ring(picture.At(x, m.top)) + !Ring(picture.At(x, m.bottom));
    for (int y = m.top + m.corner; y <= m.bottom - m.corner; ++y)
      holes += !Ring(picture.At(m.left, y)) + !Ring(picture.At(m.right, y));
    EXPECT_EQ(holes, 0);
  }
}

// A 900x100 slider at (100, 500) from the top left, half full, its track, fill and knob drawn
// from pictures: a white rounded square tinted blue, red and green.
constexpr const char* kSliderLevel = R"({ "objects": [
  { "name": "Camera", "components": [ { "class": "Camera", "background": "#000000" } ] },
  { "name": "Canvas", "components": [ { "class": "Canvas" } ], "children": [
    { "name": "Volume", "components": [
      { "class": "UIRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [100, -500], "size": [900, 100] },
      { "class": "Slider", "value": 0.5, "trackSprite": "sprites/rounded.svg", "fillSprite": "sprites/rounded.svg",
        "handleSprite": "sprites/rounded.svg", "trackColor": "#0000FF", "fillColor": "#FF0000", "handleColor": "#00FF00" } ] } ] } ] })";

TEST_F(SdlPainterWorld, ASliderDrawsItsTrackFillAndKnobFromPictures) {
  Load(kSliderLevel);
  // The track is half the slider's height: 525..575.
  CheckProbes(DrawFrame(world, nullptr), {
      {"the fill up to the value", 300, 550, Red},
      {"the track beyond it", 800, 550, Blue},
      {"the knob at the value", 550, 550, Green},
      {"the track's corner is its picture's round one", 102, 527, Dark},
      {"above the track is background", 300, 515, Dark},
  });
}

// A 2.25x4 picture in the middle of the frame, in the aspect of its picture (90x160): a red band
// across its middle half, blue above and below it, so where it wraps round is blue on blue.
constexpr const char* kScrollLevel = R"({ "objects": [
  { "name": "Camera", "components": [ { "class": "Camera", "background": "#000000" } ] },
  { "name": "Picture", "components": [ { "class": "SpriteDisplay", "sprite": "sprites/band.svg", "size": [2.25, 4] } ] } ] })";

// Sweeps the vertical texture offset across more than a whole picture, both ways, upright and
// turned a quarter turn counter-clockwise, and checks every pixel along the scroll: the picture
// wraps round with no gap, doubled row or jump. At 1366x768 the world is 85.3 pixels a unit, so
// the picture is 192x341.3 pixels: its edge row was once drawn part clear, a seam where it wraps;
// and the frame's middle falls between two pixels, where a turned picture is turned about.
TEST_F(SdlPainterWorld, AScrolledTextureRepeatsSeamlesslyUprightAndTurned) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");  // smooth scaling, as the game draws
  Load(kScrollLevel);
  lh::SceneObject* object = world.Find("Picture");
  auto* sprite = object->GetComponent<lh::SpriteDisplay>();
  struct Frame {
    int width, height;
    float centreX, centreY, ppu;  // the letterboxed view's middle, and pixels a world unit
  };
  for (Frame f : {Frame{1920, 1080, 960.0f, 540.0f, 120.0f}, Frame{1366, 768, 682.5f, 384.0f, 768.0f / 9.0f}}) {
    float half = 2.0f * f.ppu, size = 2.0f * half;
    // In the picture's aspect, and squarer than it: then it is stretched, none of it lost.
    for (auto [width, degrees] : {std::pair{2.25f, 0.0f}, {2.25f, 90.0f}, {4.0f, 0.0f}, {4.0f, 90.0f}}) {
      sprite->size = {width, 4.0f};
      object->GetTransform().SetRotationZ(degrees);
      for (int step = -30; step <= 60; step += 7) {
        float offset = step / 48.0f;
        sprite->SetTextureOffset("_MainTex", {0.0f, offset});
        lh::sdl::Picture picture = DrawFrame(world, nullptr, f.width, f.height);
        ASSERT_EQ(picture.width, f.width);
        std::string where = std::to_string(f.width) + "x" + std::to_string(f.height) + ", " + std::to_string(width) +
                            " wide, turned " + std::to_string(int(degrees)) + ", offset " + std::to_string(offset);
        // Upright, v runs up a column; turned, it runs leftwards along a row. The picture's
        // last two pixels at either end may be drawn a pixel aside.
        int wrong = 0, red = 0, pixels = 0;
        int first = static_cast<int>(std::ceil(-half)) + 2, last = static_cast<int>(std::floor(half)) - 2;
        for (int k = first; k < last; ++k) {
          int x = degrees == 0.0f ? int(f.centreX) : int(std::floor(f.centreX)) + k;
          int y = degrees == 0.0f ? int(std::floor(f.centreY)) + k : int(f.centreY);
          float along = degrees == 0.0f ? (f.centreY + half) - (y + 0.5f) : (f.centreX + half) - (x + 0.5f);
          float v = along / size + offset;
          v -= std::floor(v);
          auto pixel = picture.At(x, y);
          red += Red(pixel);
          ++pixels;
          float edge = std::min(std::abs(v - 0.25f), std::abs(v - 0.75f)) * size;
          if (edge < 3.0f) continue;  // the pixels either side of a colour change may blend
          bool band = v >= 0.25f && v < 0.75f;
          if (!(band ? Red(pixel) : Blue(pixel))) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << where;
        EXPECT_NEAR(red, pixels / 2, 6) << where << ": the band is half the picture";
        // Just outside the picture along the scroll is background.
        int outside = static_cast<int>(half) + 3;
        EXPECT_TRUE(Dark(degrees == 0.0f ? picture.At(int(f.centreX), int(f.centreY) - outside)
                                         : picture.At(int(f.centreX) - outside, int(f.centreY))))
            << where;
        EXPECT_TRUE(Dark(degrees == 0.0f ? picture.At(int(f.centreX), int(f.centreY) + outside)
                                         : picture.At(int(f.centreX) + outside, int(f.centreY))))
            << where;
      }
    }
  }
}

}  // namespace
}  // namespace lhtest

namespace lhtest {
namespace {

// The backdrop: an opaque sky over the whole 16x9 view and a strip of ground along the bottom
// third, both repeating pictures of the band (opaque) unless the case says otherwise.
std::string BackdropLevel(bool sky, const char* groundSprite, const char* groundColor) {
  std::string level =
      R"({ "objects": [ { "name": "Camera", "components": [ { "class": "Camera", "background": "#00FF00" } ] })";
  if (sky)
    level += R"(, { "name": "Sky", "components": [ { "class": "SpriteDisplay", "sprite": "sprites/band.svg",
                    "size": [16, 9], "tiling": [2, 1], "sortingOrder": -30 } ] })";
  level += lh::Concat(R"(, { "name": "Ground", "position": [0, -3], "components": [ { "class": "SpriteDisplay",
      "sprite": ")",
                      groundSprite, R"(", "color": ")", groundColor,
                      R"(", "size": [16, 3], "tiling": [2, 1], "sortingOrder": -10 } ] } ] })");
  return level;
}

struct Drawn {
  lh::sdl::Painter::Stats stats;
  lh::sdl::Picture picture;
};

Drawn DrawBackdrop(lh::World& world, bool fillFlatRows = false) {
  Drawn drawn;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  {
    lh::sdl::Painter painter(renderer, world.GetAssets().Root());
    painter.FillFlatRows(fillFlatRows);
    lh::UiLayout layout;
    layout.Build(world);
    painter.Draw(world, layout);
    SDL_RenderPresent(renderer);
    drawn.stats = painter.LastFrame();
  }
  SDL_DestroyRenderer(renderer);
  drawn.picture.width = surface->w;
  drawn.picture.height = surface->h;
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
    drawn.picture.rgba.insert(drawn.picture.rgba.end(), row, row + surface->w * 4);
  }
  SDL_FreeSurface(surface);
  return drawn;
}

bool Grey(lh::sdl::Picture::Pixel p) {
  return std::abs(p.r - 128) < 8 && std::abs(p.g - 0) < 8 && std::abs(p.b - 128) < 8;
}

// At 1920x1080 the view is 120 pixels a unit: the sky is rows 0 to 1080 (its red band 270 to
// 810), the ground rows 720 to 1080 (its band 810 to 990).
TEST_F(SdlPainterWorld, WhatIsCoveredByOpaquePicturesIsNotDrawnAndOpaquePicturesAreNotBlended) {
  constexpr int64_t kWidth = 1920;
  struct Case {
    const char* what;
    bool sky;
    const char* ground;
    const char* groundColor;
    bool backgroundFilled;
    int64_t opaque, blended;  // pixels copied; -1: checked apart
    std::initializer_list<PixelProbe> probes;
  };
  const Case cases[] = {
      {"the sky hides the background, the ground the sky behind it",
       true,
       "sprites/band.svg",
       "#FFFFFF",
       false,
       kWidth * 1080,
       0,
       {{"sky", 100, 100, Blue},
        {"sky's band", 100, 540, Red},
        {"ground", 100, 750, Blue},
        {"ground's band", 100, 900, Red}}},
      {"a see-through ground hides nothing and is blended",
       true,
       "sprites/band.svg",
       "#FFFFFF80",
       false,
       kWidth * 1080,
       kWidth * 360,
       {{"sky's band through the ground", 100, 780, Grey}}},
      {"no sky: the background is filled",
       false,
       "sprites/band.svg",
       "#FFFFFF",
       true,
       kWidth * 360,
       0,
       {{"background", 100, 100, Green}, {"ground", 100, 750, Blue}}},
      {"a ground with see-through corners hides only its opaque rows",
       true,
       "sprites/rounded.svg",
       "#FFFFFF",
       false,
       -1,
       -1,
       {{"sky in the ground's corner", 1, 721, Red}, {"ground's middle", 480, 900, White}}},
  };
  for (const Case& c : cases) {
    lh::World fresh;
    fresh.GetAssets().SetRoot(world.GetAssets().Root());
    ASSERT_TRUE(lh::LevelLoader::LoadText(fresh, BackdropLevel(c.sky, c.ground, c.groundColor), "backdrop.json"));
    fresh.Step(1.0f / 60.0f);
    Drawn drawn = DrawBackdrop(fresh);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(drawn.stats.backgroundFilled, c.backgroundFilled);
    if (c.opaque >= 0) {
      EXPECT_EQ(drawn.stats.copiedOpaque, c.opaque);
      EXPECT_EQ(drawn.stats.copiedBlended, c.blended);
    } else {
      // The ground's rows are copied once each; the sky everywhere but behind the ground's
      // fully opaque middle rows.
      int64_t all = drawn.stats.copiedOpaque + drawn.stats.copiedBlended, ground = kWidth * 360;
      EXPECT_GT(drawn.stats.copiedBlended, 0);
      EXPECT_LT(all - ground, kWidth * 1080);
      EXPECT_GT(all - ground, kWidth * 720 + kWidth * 100);
    }
    CheckProbes(drawn.picture, c.probes);
  }
}

TEST_F(SdlPainterWorld, FlatRowsFilledLookAsCopiedAndTheRestIsStillCopied) {
  // A gradient sky with a cloud, scrolled so its repeats meet mid-view, in front of nothing.
  Load(R"({ "objects": [ { "name": "Camera", "components": [ { "class": "Camera", "background": "#00FF00" } ] },
    { "name": "Sky", "components": [ { "class": "SpriteDisplay", "sprite": "sprites/gradient.svg",
      "size": [16, 9], "tiling": [2, 1], "sortingOrder": -30 } ] } ] })");
  world.Find("Sky")->GetComponent<lh::SpriteDisplay>()->SetTextureOffset("_MainTex", {0.3f, 0.0f});
  Drawn copied = DrawBackdrop(world, false), filled = DrawBackdrop(world, true);
  ASSERT_EQ(copied.picture.rgba.size(), filled.picture.rgba.size());
  int worst = 0;
  for (size_t i = 0; i < copied.picture.rgba.size(); ++i)
    worst = std::max(worst, std::abs(int(copied.picture.rgba[i]) - int(filled.picture.rgba[i])));
  EXPECT_LE(worst, 2) << "filled rows differ from the copy by up to " << worst << " levels";
  EXPECT_EQ(copied.stats.filledFlat, 0);
  EXPECT_FALSE(filled.stats.backgroundFilled);
  // Every pixel of the view once, most of it filled; the cloud's rows (16 of 90) still copied.
  EXPECT_EQ(filled.stats.filledFlat + filled.stats.copiedOpaque, int64_t{1920} * 1080);
  EXPECT_GT(filled.stats.copiedOpaque, int64_t{1920} * 1080 * 14 / 90);
  EXPECT_LT(filled.stats.copiedOpaque, int64_t{1920} * 1080 * 20 / 90);
  // The cloud is at 60/160 of each repeat (960 px), whose left edge shows texture 0.3 along.
  CheckProbes(filled.picture, {{"cloud", 72, 540, White}, {"cloud repeated", 72 + 960, 540, White}});
}

}  // namespace
}  // namespace lhtest
