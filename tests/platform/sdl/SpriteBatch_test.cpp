// Sprites gathered into one geometry call: where the corners go, their texture coordinates and
// tint, when a batch is sent, and what SDL draws from it.
#include "platform/sdl/SpriteBatch.h"

#include <gtest/gtest.h>

#include "platform/sdl/Textures.h"

namespace lhtest {
namespace {

struct Corner {
  float x, y, u, v;
};

void ExpectCorners(const std::vector<SDL_Vertex>& vertices, size_t first, std::initializer_list<Corner> want) {
  size_t i = first;
  for (const Corner& c : want) {
    ASSERT_LT(i, vertices.size());
    const SDL_Vertex& v = vertices[i];
    EXPECT_NEAR(v.position.x, c.x, 1e-3f) << "corner " << i - first;
    EXPECT_NEAR(v.position.y, c.y, 1e-3f) << "corner " << i - first;
    EXPECT_EQ(v.tex_coord.x, c.u) << "corner " << i - first;
    EXPECT_EQ(v.tex_coord.y, c.v) << "corner " << i - first;
    ++i;
  }
}

class SdlSpriteBatchTest : public ::testing::Test {
 protected:
  SdlSpriteBatchTest() {
    surface = SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_RGBA32);
    renderer = SDL_CreateSoftwareRenderer(surface);
    cache = std::make_unique<lh::sdl::TextureCache>(renderer, std::string(LH_SOURCE_DIR) + "/tests/data");
  }
  ~SdlSpriteBatchTest() override {
    cache.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  SDL_Color At(int x, int y) const {
    const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  SDL_Surface* surface;
  SDL_Renderer* renderer;
  std::unique_ptr<lh::sdl::TextureCache> cache;
};

TEST_F(SdlSpriteBatchTest, CornersTurnCounterClockwiseAsSeenAndFlipsSwapTheTextureCoordinates) {
  const lh::sdl::Texture* band = cache->Sprite("sprites/band.svg", 40, 20);
  ASSERT_TRUE(band);
  lh::sdl::SpriteBatch batch;
  const lh::Color tint(1.0f, 0.5f, 0.0f, 1.0f);
  // Corners go top left, top right, bottom right, bottom left of the picture.
  batch.Add(renderer, band, SDL_BLENDMODE_BLEND, SDL_FPoint{100, 100}, 40, 20, 0.0f, tint);
  batch.Add(renderer, band, SDL_BLENDMODE_BLEND, SDL_FPoint{100, 100}, 40, 20, 90.0f, tint);
  batch.Add(renderer, band, SDL_BLENDMODE_BLEND, SDL_FRect{10, 20, 30, 40}, tint, /*flipX=*/true, /*flipY=*/false);
  batch.Add(renderer, band, SDL_BLENDMODE_BLEND, SDL_FRect{10, 20, 30, 40}, tint, false, /*flipY=*/true);
  ExpectCorners(batch.Vertices(), 0, {{80, 90, 0, 0}, {120, 90, 1, 0}, {120, 110, 1, 1}, {80, 110, 0, 1}});
  // A quarter turn counter-clockwise: the picture's top left corner comes to the bottom left.
  ExpectCorners(batch.Vertices(), 4, {{90, 120, 0, 0}, {90, 80, 1, 0}, {110, 80, 1, 1}, {110, 120, 0, 1}});
  ExpectCorners(batch.Vertices(), 8, {{10, 20, 1, 0}, {40, 20, 0, 0}, {40, 60, 0, 1}, {10, 60, 1, 1}});
  ExpectCorners(batch.Vertices(), 12, {{10, 20, 0, 1}, {40, 20, 1, 1}, {40, 60, 1, 0}, {10, 60, 0, 0}});
  for (const SDL_Vertex& v : batch.Vertices()) {
    EXPECT_EQ(v.color.r, 255);
    EXPECT_EQ(v.color.g, 128);
    EXPECT_EQ(v.color.b, 0);
    EXPECT_EQ(v.color.a, 255);
  }
  // Two triangles a picture, on its own four corners.
  ASSERT_EQ(batch.Indices().size(), 24u);
  EXPECT_EQ(std::vector<int>(batch.Indices().begin() + 6, batch.Indices().begin() + 12),
            (std::vector<int>{4, 5, 6, 4, 6, 7}));
  EXPECT_EQ(batch.Calls(), 0);  // nothing sent yet
}

TEST_F(SdlSpriteBatchTest, OneCallForPicturesOfOneTextureInARowAndWhatItDraws) {
  const lh::sdl::Texture* band = cache->Sprite("sprites/band.svg", 40, 20);
  const lh::sdl::Texture* other = cache->Sprite("sprites/rounded.svg", 40, 20);
  ASSERT_TRUE(band && other);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  lh::sdl::SpriteBatch batch;
  const lh::Color white(1.0f, 1.0f, 1.0f, 1.0f);
  batch.Add(renderer, band, SDL_BLENDMODE_NONE, SDL_FRect{10, 10, 40, 20}, white);
  batch.Add(renderer, band, SDL_BLENDMODE_NONE, SDL_FPoint{150, 150}, 40, 20, 90.0f, white);
  EXPECT_EQ(batch.Calls(), 0);
  batch.Add(renderer, band, SDL_BLENDMODE_BLEND, SDL_FRect{60, 10, 40, 20}, white);  // another blend mode
  EXPECT_EQ(batch.Calls(), 1);
  batch.Add(renderer, other, SDL_BLENDMODE_BLEND, SDL_FRect{110, 10, 40, 20}, white);  // another texture
  EXPECT_EQ(batch.Calls(), 2);
  batch.Flush(renderer);
  batch.Flush(renderer);  // nothing left: no call
  EXPECT_EQ(batch.Calls(), 3);
  EXPECT_TRUE(batch.Vertices().empty());
  SDL_RenderPresent(renderer);
  auto red = [](SDL_Color c) { return c.r > 200 && c.g < 60 && c.b < 60; };
  auto blue = [](SDL_Color c) { return c.b > 200 && c.r < 60 && c.g < 60; };
  auto black = [](SDL_Color c) { return c.r < 30 && c.g < 30 && c.b < 30; };
  EXPECT_TRUE(blue(At(30, 12)));  // the band's top quarter
  EXPECT_TRUE(red(At(30, 20)));   // its middle
  EXPECT_TRUE(black(At(5, 5)));   // outside
  // Turned a quarter: 20 wide and 40 high about (150, 150), the band now a column.
  EXPECT_TRUE(red(At(150, 150)));
  EXPECT_TRUE(blue(At(143, 150)));
  EXPECT_TRUE(black(At(150, 174)));
  EXPECT_TRUE(black(At(165, 150)));
  EXPECT_TRUE(red(At(80, 20)));  // the blended one
}

}  // namespace
}  // namespace lhtest
