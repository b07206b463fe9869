// Turned pictures for the software renderer: drawn with a plain copy of a raster turned once per
// step, they must look like the picture turned smoothly as it is drawn (what SDL_RenderCopyEx
// with smoothing gives), and each raster is made once, not in every frame it is drawn.
// Drawn with SDL's software renderer on a surface: no window needed.
#include "platform/sdl/TurnedSprites.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace lhtest {
namespace {

using lh::sdl::TurnedSprites;

const std::string kAssets = std::string(LH_SOURCE_DIR) + "/assets";
const std::string kEnemy = "sprites/enemy.svg";
constexpr int kSide = 64, kCanvas = 160;

class SdlTurnedPictures : public ::testing::Test {
 protected:
  SdlTurnedPictures()
      : surface(SDL_CreateRGBSurfaceWithFormat(0, kCanvas, kCanvas, 32, SDL_PIXELFORMAT_RGBA32)),
        renderer(SDL_CreateSoftwareRenderer(surface)),
        textures(renderer, kAssets),
        turned(renderer, textures) {}
  ~SdlTurnedPictures() override {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }

  // The canvas after drawing over a grey ground: the enemy turned as it is drawn, smoothly, about
  // the canvas's centre (as the software renderer drew turned sprites), or the turned raster
  // copied there.
  std::vector<uint8_t> Draw(float degrees, bool smoothWhileDrawn) {
    SDL_SetRenderDrawColor(renderer, 90, 90, 90, 255);
    SDL_RenderClear(renderer);
    const float centre = kCanvas / 2.0f + 0.3f;
    if (smoothWhileDrawn) {
      const lh::sdl::Texture* upright = textures.Sprite(kEnemy, kSide, kSide);
      EXPECT_NE(upright, nullptr);
      SDL_SetTextureScaleMode(upright->sdl, SDL_ScaleModeLinear);
      SDL_SetTextureBlendMode(upright->sdl, SDL_BLENDMODE_BLEND);
      SDL_FRect at{centre - kSide / 2.0f, centre - kSide / 2.0f, kSide, kSide};
      SDL_RenderCopyExF(renderer, upright->sdl, nullptr, &at, -degrees, nullptr, SDL_FLIP_NONE);
    } else {
      const lh::sdl::Texture* t = turned.Get(kEnemy, kSide, kSide, degrees);
      EXPECT_NE(t, nullptr);
      SDL_Rect at{static_cast<int>(std::lround(centre - t->width / 2.0f)),
                  static_cast<int>(std::lround(centre - t->height / 2.0f)), t->width, t->height};
      SDL_RenderCopy(renderer, t->sdl, nullptr, &at);
    }
    SDL_RenderPresent(renderer);
    std::vector<uint8_t> pixels(kCanvas * kCanvas * 3);
    for (int y = 0; y < kCanvas; ++y)
      for (int x = 0; x < kCanvas; ++x)
        for (int c = 0; c < 3; ++c)
          pixels[(y * kCanvas + x) * 3 + c] = static_cast<const uint8_t*>(surface->pixels)[y * surface->pitch + x * 4 + c];
    return pixels;
  }

  SDL_Surface* surface;
  SDL_Renderer* renderer;
  lh::sdl::TextureCache textures;
  TurnedSprites turned;
};

struct Difference {
  double mean = 0;      // per channel, over the pixels the picture covers in either
  double farShare = 0;  // the share of those with a channel more than a quarter of the range off
};

Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  Difference d;
  size_t covered = 0, far = 0;
  auto ground = [](const std::vector<uint8_t>& v, size_t p) { return v[p * 3] == 90 && v[p * 3 + 1] == 90 && v[p * 3 + 2] == 90; };
  for (size_t p = 0; p < a.size() / 3; ++p) {
    if (ground(a, p) && ground(b, p)) continue;
    ++covered;
    int worst = 0;
    for (int c = 0; c < 3; ++c) {
      int off = std::abs(a[p * 3 + c] - b[p * 3 + c]);
      d.mean += off / 3.0;
      worst = std::max(worst, off);
    }
    far += worst > 64;
  }
  d.mean /= static_cast<double>(std::max<size_t>(covered, 1));
  d.farShare = static_cast<double>(far) / static_cast<double>(std::max<size_t>(covered, 1));
  return d;
}

TEST_F(SdlTurnedPictures, ACopiedTurnedRasterLooksLikeThePictureTurnedSmoothlyWhileDrawn) {
  // On a step, between two steps (the farthest from one), and past a full turn either way.
  for (float degrees : {8.4375f, 37.0f, 123.75f, 200.3f, -75.0f, 400.0f}) {
    SCOPED_TRACE(degrees);
    std::vector<uint8_t> smooth = Draw(degrees, true), copied = Draw(degrees, false);
    Difference d = Compare(smooth, copied), further = Compare(smooth, Draw(degrees + 12.0f, true));
    // On a step, less than a level off on average; between steps (at most 1.4 degrees off) a few
    // levels, and no pixel off by more than a quarter of the range.
    EXPECT_LT(d.mean, 5.0);
    EXPECT_LT(d.farShare, 0.005);
    // And the measure tells pictures apart: the same picture turned a few degrees further is
    // well off.
    EXPECT_GT(further.mean, 4 * 5.0);
    EXPECT_GT(further.farShare, 0.1);
  }
}

TEST_F(SdlTurnedPictures, EachStepIsTurnedOnceAndTheUprightPictureRasterisedOnce) {
  const int rasterisedBefore = textures.Rasterised();
  for (int frame = 0; frame < 10; ++frame) {
    ASSERT_NE(turned.Get(kEnemy, kSide, kSide, 30.0f + frame * 0.1f), nullptr);  // one step
    turned.EndFrame();
  }
  EXPECT_EQ(turned.Made(), 1);
  // Two full turns, two degrees a frame: every step is made once.
  for (int frame = 0; frame < 360; ++frame) {
    ASSERT_NE(turned.Get(kEnemy, kSide, kSide, frame * 2.0f), nullptr);
    turned.EndFrame();
  }
  EXPECT_EQ(turned.Made(), TurnedSprites::kSteps);
  EXPECT_EQ(textures.Rasterised(), rasterisedBefore + 1) << "the upright picture is rasterised once for all steps";
  // Another size is another set.
  ASSERT_NE(turned.Get(kEnemy, kSide / 2, kSide / 2, 30.0f), nullptr);
  EXPECT_EQ(turned.Made(), TurnedSprites::kSteps + 1);
  // A picture that cannot be had: null, and not tried again in every frame.
  EXPECT_EQ(turned.Get("sprites/missing.svg", kSide, kSide, 30.0f), nullptr);
  EXPECT_EQ(turned.Get("sprites/missing.svg", kSide, kSide, 60.0f), nullptr);
}

TEST(SdlTurnSteps, AnglesRoundToTheNearestStepOfAFullTurn) {
  const float step = 360.0f / TurnedSprites::kSteps;
  struct Case {
    float degrees;
    int step;
  } cases[] = {{0.0f, 0}, {step * 0.49f, 0}, {step * 0.51f, 1}, {360.0f, 0}, {-step, TurnedSprites::kSteps - 1},
               {720.0f + 2 * step, 2}, {NAN, 0}, {INFINITY, 0}};
  for (const Case& c : cases) EXPECT_EQ(lh::sdl::TurnStep(c.degrees, TurnedSprites::kSteps), c.step) << c.degrees;
}

}  // namespace
}  // namespace lhtest
