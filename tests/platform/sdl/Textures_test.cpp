// Pictures as textures: the size a picture is rasterised at, when it is rasterised again, the
// disk cache of rasters and its checks, opaque rows, and the SVG sizing the rasters rely on.
// Drawn with SDL's software renderer on a surface: no window needed.
#include "platform/sdl/Textures.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/Log.h"
#include "support/Process.h"

namespace lhtest {
namespace {

const std::string kAssets = std::string(LH_SOURCE_DIR) + "/tests/data";

// A software renderer drawing into a surface of its own, and a way to read back a texture.
class Canvas {
 public:
  Canvas(int w = 256, int h = 256) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
  }
  ~Canvas() {
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  SDL_Renderer* Renderer() const { return renderer_; }
  // The texture copied at its own size into the top left corner of a black surface.
  void Show(const lh::sdl::Texture& texture) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_Rect at{0, 0, texture.width, texture.height};
    SDL_SetTextureBlendMode(texture.sdl, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, texture.sdl, nullptr, &at);
    SDL_RenderPresent(renderer_);
  }
  SDL_Color At(int x, int y) const {
    const uint8_t* p = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }

 private:
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
};

bool IsRed(SDL_Color c) { return c.r > 200 && c.g < 50 && c.b < 50; }
bool IsBlue(SDL_Color c) { return c.b > 200 && c.r < 50 && c.g < 50; }

// band.svg is 90x160: blue, with a red band across its middle half (rows 40 to 120 of 160).
TEST(SdlTextureCache, AnSvgIsRasterisedAtTheSizeItIsDrawnStretchedToIt) {
  Canvas canvas;
  lh::sdl::TextureCache cache(canvas.Renderer(), kAssets);
  struct Case {
    int w, h, wantW, wantH;
  };
  for (Case c : {Case{90, 160, 90, 160}, Case{40, 200, 40, 200}, Case{200, 40, 200, 40}, Case{1, 1, 1, 1},
                 Case{5000, 8, 4096, 8}}) {
    const lh::sdl::Texture* t = cache.Sprite("sprites/band.svg", c.w, c.h);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, c.wantW) << c.w << "x" << c.h;
    EXPECT_EQ(t->height, c.wantH) << c.w << "x" << c.h;
  }
  // Not fitted inside and left part empty: the band is the middle half of any height.
  const lh::sdl::Texture* wide = cache.Sprite("sprites/band.svg", 200, 40);
  canvas.Show(*wide);
  EXPECT_TRUE(IsBlue(canvas.At(199, 4)));
  EXPECT_TRUE(IsRed(canvas.At(199, 20)));
  EXPECT_TRUE(IsRed(canvas.At(0, 20)));
  EXPECT_TRUE(IsBlue(canvas.At(100, 36)));
  EXPECT_TRUE(wide->opaque);
}

TEST(SdlTextureCache, ATurnedPictureIsRasterisedUprightThenTurned) {
  Canvas canvas;
  lh::sdl::TextureCache cache(canvas.Renderer(), kAssets);
  // Asked 160x90 turned a quarter: the 90x160 picture lies on its side, its band upright.
  const lh::sdl::Texture* t = cache.Sprite("sprites/band.svg", 160, 90, lh::sdl::Sampling::Exact, 1);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width, 160);
  EXPECT_EQ(t->height, 90);
  canvas.Show(*t);
  EXPECT_TRUE(IsBlue(canvas.At(20, 45)));
  EXPECT_TRUE(IsRed(canvas.At(80, 45)));
  EXPECT_TRUE(IsBlue(canvas.At(140, 45)));
}

TEST(SdlTextureCache, TurningASurfaceGoesCounterClockwiseAsSeen) {
  // A 3x2 surface numbered 1..6 in reading order.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_TRUE(s);
  for (int i = 0; i < 6; ++i) static_cast<uint32_t*>(s->pixels)[(i / 3) * (s->pitch / 4) + i % 3] = i + 1;
  struct Case {
    int turns, w, h;
    std::vector<uint32_t> rows;  // reading order
  };
  const Case cases[] = {
      {0, 3, 2, {1, 2, 3, 4, 5, 6}}, {1, 2, 3, {3, 6, 2, 5, 1, 4}},  // the top right corner comes to the top left
      {2, 3, 2, {6, 5, 4, 3, 2, 1}}, {3, 2, 3, {4, 1, 5, 2, 6, 3}}, {-1, 2, 3, {4, 1, 5, 2, 6, 3}},
  };
  for (const Case& c : cases) {
    SDL_Surface* turned = lh::sdl::TurnSurface(s, c.turns);
    ASSERT_TRUE(turned);
    ASSERT_EQ(turned->w, c.w) << c.turns;
    ASSERT_EQ(turned->h, c.h) << c.turns;
    std::vector<uint32_t> got;
    for (int y = 0; y < turned->h; ++y)
      for (int x = 0; x < turned->w; ++x)
        got.push_back(static_cast<uint32_t*>(turned->pixels)[y * (turned->pitch / 4) + x]);
    EXPECT_EQ(got, c.rows) << c.turns << " quarter turns";
    SDL_FreeSurface(turned);
  }
  SDL_FreeSurface(s);
}

TEST(SdlTextureCache, ASizeThatChangesEveryFrameBorrowsARasterUntilItHolds) {
  Canvas canvas;
  lh::sdl::TextureCache cache(canvas.Renderer(), kAssets);
  const std::string band = "sprites/band.svg";
  auto frame = [&](int size) {
    const lh::sdl::Texture* t = cache.Sprite(band, size, size);
    cache.EndFrame();
    return t ? t->width : -1;
  };
  // A picture never drawn before is rasterised at once, and a steady size only once.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(frame(100), 100);
  EXPECT_EQ(cache.Rasterised(), 1);
  // A tween: a new size every frame, drawn from the raster there is.
  for (int size = 101; size <= 110; ++size) EXPECT_EQ(frame(size), 100) << size;
  EXPECT_EQ(cache.Rasterised(), 1);
  // A new size that holds (the window was resized): its own raster from its second frame.
  EXPECT_EQ(frame(120), 100);
  EXPECT_EQ(frame(120), 120);
  EXPECT_EQ(frame(120), 120);
  EXPECT_EQ(cache.Rasterised(), 2);
  // Borrowed: the smallest larger raster, else the largest.
  EXPECT_EQ(frame(110), 120);
  EXPECT_EQ(frame(90), 100);
  EXPECT_EQ(frame(300), 120);
  EXPECT_EQ(cache.Rasterised(), 2);
}

TEST(SdlTextureCache, AnExactRasterIsNeverDrawnScaled) {
  Canvas canvas;
  lh::sdl::TextureCache cache(canvas.Renderer(), kAssets);
  auto frame = [&](int size) {
    const lh::sdl::Texture* t = cache.Sprite("sprites/band.svg", size, size, lh::sdl::Sampling::Exact);
    cache.EndFrame();
    return t;
  };
  const lh::sdl::Texture* rest = frame(64);
  ASSERT_TRUE(rest);
  EXPECT_EQ(frame(64), rest);
  // A tween: its first size gets a smooth raster, which the rest of it borrows.
  const lh::sdl::Texture* smooth = frame(80);
  ASSERT_TRUE(smooth);
  EXPECT_NE(smooth, rest);
  EXPECT_EQ(smooth->width, 80);
  for (int size = 79; size > 64; --size) EXPECT_EQ(frame(size), smooth) << size;
  EXPECT_EQ(frame(64), rest);  // back at rest
  EXPECT_EQ(cache.Rasterised(), 2);
}

TEST(SdlTextureCache, AMissingOrBrokenPictureLogsOneLineAndDrawsNothing) {
  Canvas canvas;
  ScratchDir scratch("textures-broken");
  WriteFile(scratch / "not.svg", "<html>no picture here</html>");
  lh::LogCapture log;
  lh::sdl::TextureCache cache(canvas.Renderer(), scratch.Path().string());
  for (const char* path : {"missing.svg", "not.svg", "missing.png"}) {
    EXPECT_EQ(cache.Sprite(path, 10, 10), nullptr) << path;
    EXPECT_EQ(cache.Sprite(path, 20, 20), nullptr) << path;
  }
  EXPECT_EQ(log.Errors().size(), 3u);
  EXPECT_TRUE(log.Contains("not.svg: no <svg> element in it"));
}

TEST(SdlTextureCache, RowsAreFoundOpaqueClearOrFlat) {
  // Rows of one colour each, top down: four on a straight line (one a level off it), a kink and
  // one more on a new line, a row of two colours, one more flat row, a clear row, a row a hair
  // see-through.
  const std::vector<std::array<uint8_t, 4>> rows = {
      {10, 20, 30, 255},  {20, 30, 30, 255}, {31, 40, 30, 255}, {40, 50, 30, 255}, {70, 50, 30, 255},
      {100, 50, 30, 255}, {200, 0, 0, 255},  {5, 5, 5, 255},    {0, 0, 0, 0},      {9, 9, 9, 254}};
  const int h = static_cast<int>(rows.size());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, h, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_TRUE(s);
  auto pixel = [&](int x, int y) { return static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 4; ++x) std::memcpy(pixel(x, y), rows[y].data(), 4);
  std::memcpy(pixel(0, 6), rows[7].data(), 4);  // row 6: opaque, but two colours
  lh::sdl::Texture t;
  lh::sdl::StudyRows(s, t);
  EXPECT_FALSE(t.opaque);
  EXPECT_EQ(t.opaqueRows, (std::vector<bool>{true, true, true, true, true, true, true, true, false, false}));
  EXPECT_EQ(t.clearRows, (std::vector<bool>{false, false, false, false, false, false, false, false, true, false}));
  EXPECT_EQ(t.flatRunOf, (std::vector<int>{0, 0, 0, 0, 1, 1, -1, 2, -1, -1}));
  ASSERT_EQ(t.flatRuns.size(), 3u);
  EXPECT_FLOAT_EQ(t.flatRuns[0].slope[0], 10.0f);
  EXPECT_FLOAT_EQ(t.flatRuns[0].slope[1], 10.0f);
  EXPECT_FLOAT_EQ(t.flatRuns[0].slope[2], 0.0f);
  EXPECT_EQ(t.flatRuns[1].first, 4);
  EXPECT_FLOAT_EQ(t.flatRuns[1].colour[0], 70.0f);
  EXPECT_FLOAT_EQ(t.flatRuns[1].slope[0], 30.0f);
  EXPECT_EQ(t.flatRuns[2].first, 7);
  EXPECT_FLOAT_EQ(t.flatRuns[2].slope[0], 0.0f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 4; ++x) std::memcpy(pixel(x, y), rows[0].data(), 4);
  lh::sdl::StudyRows(s, t);
  EXPECT_TRUE(t.opaque);
  EXPECT_EQ(t.flatRuns.size(), 1u);  // one colour throughout: one run
  SDL_FreeSurface(s);

  // Rasters: the band is opaque throughout; the rounded square only between its corners.
  Canvas canvas;
  lh::sdl::TextureCache cache(canvas.Renderer(), kAssets);
  EXPECT_TRUE(cache.Sprite("sprites/band.svg", 45, 80)->opaque);
  const lh::sdl::Texture* rounded = cache.Sprite("sprites/rounded.svg", 96, 96);
  EXPECT_FALSE(rounded->opaque);
  EXPECT_FALSE(rounded->opaqueRows[0]);
  EXPECT_TRUE(rounded->opaqueRows[48]);
  EXPECT_FALSE(rounded->opaqueRows[95]);
}

TEST(SdlSizeSvg, TheRootElementGetsTheSizeAndStretches) {
  struct Case {
    const char* what;
    std::string in;
    std::string want;  // empty: no document
    float naturalW, naturalH;
  };
  const Case cases[] = {
      {"sized, with a view box", R"(<svg xmlns="x" width="90" height="160" viewBox="0 0 90 160"><rect/></svg>)",
       R"(<svg xmlns="x" viewBox="0 0 90 160" width="30" height="20" preserveAspectRatio="none"><rect/></svg>)", 90,
       160},
      {"no view box: its own size becomes one", R"(<svg width="90px" height='160'><rect/></svg>)",
       R"(<svg viewBox="0 0 90 160" width="30" height="20" preserveAspectRatio="none"><rect/></svg>)", 90, 160},
      {"a size in percent: the view box's", R"(<svg width="100%" viewBox="0 0 40 10" preserveAspectRatio="xMidYMid"/>)",
       R"(<svg viewBox="0 0 40 10" width="30" height="20" preserveAspectRatio="none"/>)", 40, 10},
      {"after a comment that names the element",
       "<?xml version=\"1.0\"?><!-- an <svg > --><svg\nwidth=\"4\" height=\"2\">x</svg>",
       "<?xml version=\"1.0\"?><!-- an <svg > --><svg viewBox=\"0 0 4 2\" width=\"30\" height=\"20\" "
       "preserveAspectRatio=\"none\">x</svg>",
       4, 2},
      {"an <svgx> element is not it", "<svgx width=\"1\"/>", "", 0, 0},
      {"an attribute without quotes", "<svg width=90>", "", 0, 0},
      {"cut short", "<svg width=\"90\"", "", 0, 0},
  };
  for (const Case& c : cases) {
    float w = -1, h = -1;
    EXPECT_EQ(lh::sdl::SizeSvg(c.in, 30, 20, &w, &h), c.want) << c.what;
    if (!c.want.empty()) {
      EXPECT_EQ(w, c.naturalW) << c.what;
      EXPECT_EQ(h, c.naturalH) << c.what;
    }
  }
}

// --- The disk cache ---------------------------------------------------------------------------

// A copy of band.svg in a scratch assets directory (so its time can be changed), and a cache
// directory beside it.
class SdlDiskCacheTest : public ::testing::Test {
 protected:
  SdlDiskCacheTest() : scratch("raster-cache") {
    std::filesystem::create_directories(scratch / "assets");
    std::filesystem::copy_file(kAssets + "/sprites/band.svg", scratch / "assets" / "band.svg");
  }
  std::string Assets() const { return (scratch / "assets").string(); }
  std::string Cache() const { return (scratch / "cache").string(); }
  // One start of the game: a raster of the band at 64x32, written out before it ends.
  struct Start {
    int rasterised, readFromDisk;
    bool looksRight;
  };
  Start Run() {
    Canvas canvas;
    lh::sdl::TextureCache cache(canvas.Renderer(), Assets(), Cache());
    const lh::sdl::Texture* t = cache.Sprite("band.svg", 64, 32);
    bool right = false;
    if (t && t->width == 64 && t->height == 32) {
      canvas.Show(*t);
      right = IsBlue(canvas.At(32, 3)) && IsRed(canvas.At(32, 16)) && IsBlue(canvas.At(32, 29)) && t->opaque;
    }
    cache.Disk()->Flush();
    cache.EndFrame();
    return {cache.Rasterised(), cache.ReadFromDisk(), right};
  }
  std::string CacheFile() const {
    auto it = std::filesystem::directory_iterator(Cache());
    return it == std::filesystem::directory_iterator() ? std::string() : it->path().string();
  }
  ScratchDir scratch;
};

TEST_F(SdlDiskCacheTest, ASecondStartReadsTheRasterInsteadOfMakingIt) {
  Start first = Run();
  EXPECT_EQ(first.rasterised, 1);
  EXPECT_EQ(first.readFromDisk, 0);
  EXPECT_TRUE(first.looksRight);
  ASSERT_FALSE(CacheFile().empty());
  Start second = Run();
  EXPECT_EQ(second.rasterised, 0);
  EXPECT_EQ(second.readFromDisk, 1);
  EXPECT_TRUE(second.looksRight);

  // A picture changed since (a new modification time) is rasterised afresh.
  std::filesystem::last_write_time(
      scratch / "assets" / "band.svg",
      std::filesystem::last_write_time(scratch / "assets" / "band.svg") + std::chrono::seconds(5));
  Start changed = Run();
  EXPECT_EQ(changed.rasterised, 1);
  EXPECT_EQ(changed.readFromDisk, 0);
}

TEST_F(SdlDiskCacheTest, ADamagedCacheFileIsIgnoredAndMadeAgain) {
  struct Damage {
    const char* what;
    void (*spoil)(const std::string& file, const std::string& other);
  };
  const Damage damages[] = {
      {"cut in half", [](const std::string& f,
                         const std::string&) { std::filesystem::resize_file(f, std::filesystem::file_size(f) / 2); }},
      {"a byte of the picture changed",
       [](const std::string& f, const std::string&) {
         std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
         io.seekp(60);
         char c = 0;
         io.read(&c, 1);
         io.seekp(60);
         c = static_cast<char>(c ^ 0x40);
         io.write(&c, 1);
       }},
      {"empty", [](const std::string& f, const std::string&) { std::ofstream(f, std::ios::trunc); }},
      {"not a picture", [](const std::string& f, const std::string&) { WriteFile(f, "hello, cache"); }},
      {"another raster's whole file under this name",
       [](const std::string& f, const std::string& other) { WriteFile(f, ReadFile(other)); }},
  };
  for (const Damage& d : damages) {
    std::filesystem::remove_all(Cache());
    ASSERT_EQ(Run().rasterised, 1);
    std::string file = CacheFile();
    ASSERT_FALSE(file.empty());
    // A good file of another raster, for the case that needs one.
    std::string other = (scratch / "other.png").string();
    {
      Canvas canvas;
      lh::sdl::TextureCache cache(canvas.Renderer(), Assets(), (scratch / "othercache").string());
      cache.Sprite("band.svg", 20, 20);
      cache.Disk()->Flush();
      std::filesystem::copy_file(std::filesystem::directory_iterator(scratch / "othercache")->path(), other,
                                 std::filesystem::copy_options::overwrite_existing);
    }
    d.spoil(file, other);
    lh::LogCapture log;
    Start rebuilt = Run();
    EXPECT_EQ(rebuilt.rasterised, 1) << d.what;
    EXPECT_EQ(rebuilt.readFromDisk, 0) << d.what;
    EXPECT_TRUE(rebuilt.looksRight) << d.what;
    EXPECT_TRUE(log.Contains("was damaged: made again")) << d.what;
    // ...and written whole again: the next start reads it.
    Start next = Run();
    EXPECT_EQ(next.readFromDisk, 1) << d.what;
    EXPECT_TRUE(next.looksRight) << d.what;
  }
}

TEST(SdlRasterDiskCache, TheKeyTellsApartFileTimeSizeRasterAndTurn) {
  using Key = lh::sdl::RasterDiskCache::Key;
  const Key base{"/a/b.svg", 1700000000000000000, 1234, 64, 32, 0};
  std::vector<Key> keys{base};
  auto with = [&](auto change) {
    Key k = base;
    change(k);
    keys.push_back(k);
  };
  with([](Key& k) { k.file = "/a/c.svg"; });
  with([](Key& k) { k.modified += 1; });
  with([](Key& k) { k.bytes += 1; });
  with([](Key& k) { k.width = 32, k.height = 64; });
  with([](Key& k) { k.height = 33; });
  with([](Key& k) { k.quarterTurns = 1; });
  for (size_t i = 0; i < keys.size(); ++i)
    for (size_t j = i + 1; j < keys.size(); ++j)
      EXPECT_NE(lh::sdl::RasterDiskCache::Hash(keys[i]), lh::sdl::RasterDiskCache::Hash(keys[j])) << i << " " << j;
  lh::sdl::RasterDiskCache cache("/some/dir");
  std::string path = cache.PathOf(base);
  EXPECT_EQ(path.rfind("/some/dir/", 0), 0u) << path;
  EXPECT_EQ(path.size(), std::string("/some/dir/").size() + 16 + std::string(".raster").size()) << path;
}

TEST(SdlRasterDiskCache, AnUnwritableDirectoryIsOneErrorLineAndTheGameDrawsOn) {
  ScratchDir scratch("raster-cache-blocked");
  WriteFile(scratch / "file", "a file where the directory should be");
  Canvas canvas;
  lh::LogCapture log;
  lh::sdl::TextureCache cache(canvas.Renderer(), kAssets, (scratch / "file" / "lanehop").string());
  EXPECT_TRUE(cache.Sprite("sprites/band.svg", 30, 30));
  cache.Disk()->Flush();
  EXPECT_TRUE(cache.Sprite("sprites/band.svg", 40, 40));
  cache.Disk()->Flush();
  cache.EndFrame();
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_TRUE(log.Contains("Pictures are not cached on disk"));
}

TEST(SdlRasterDiskCache, TheUsersCacheDirectory) {
  struct Env {
    const char* name;
    std::optional<std::string> old;
    Env(const char* n, const char* value) : name(n) {
      if (const char* v = std::getenv(n)) old = v;
      if (value)
        ::setenv(n, value, 1);
      else
        ::unsetenv(n);
    }
    ~Env() {
      if (old)
        ::setenv(name, old->c_str(), 1);
      else
        ::unsetenv(name);
    }
  };
  struct Case {
    const char *xdg, *home, *want;
  };
  for (Case c : {Case{"/x/cache", "/home/me", "/x/cache/lanehop"}, Case{nullptr, "/home/me", "/home/me/.cache/lanehop"},
                 Case{"relative", "/home/me", "/home/me/.cache/lanehop"}, Case{nullptr, nullptr, ""}}) {
    Env xdg("XDG_CACHE_HOME", c.xdg), home("HOME", c.home);
    EXPECT_EQ(lh::sdl::UserCacheDirectory(), c.want) << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
  }
}

}  // namespace
}  // namespace lhtest

namespace lhtest {
namespace {

TEST(SdlRasterDiskCache, PastItsSizeTheLeastRecentlyUsedFilesGo) {
  ScratchDir scratch("raster-cache-prune");
  namespace fs = std::filesystem;
  auto now = fs::file_time_type::clock::now();
  struct Old {
    const char* name;
    int ageSeconds;
  };
  for (Old f : {Old{"a.raster", 300}, Old{"b.png", 200}, Old{"c.raster", 100}, Old{"notes.txt", 400},
                Old{"d.png.77.0123456789ab.tmp", 1200}, Old{"e.png.78.0123456789ab.tmp", 60}}) {
    WriteFile(scratch / f.name, std::string(1000, 'x'));
    fs::last_write_time(scratch / f.name, now - std::chrono::seconds(f.ageSeconds));
  }
  {
    lh::sdl::RasterDiskCache cache(scratch.Path().string(), /*maxBytes=*/2500);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    cache.Store({"/p.svg", 1, 2, 4, 4, 0}, s);
    SDL_FreeSurface(s);
    cache.Flush();
  }
  // Down to half the bound, oldest first; what is not a raster is left alone.
  EXPECT_FALSE(fs::exists(scratch / "a.raster"));
  EXPECT_FALSE(fs::exists(scratch / "b.png"));  // an earlier version's PNG raster counts too
  EXPECT_TRUE(fs::exists(scratch / "c.raster"));
  EXPECT_TRUE(fs::exists(scratch / "notes.txt"));
  // A writer's temporary file goes once it is old, not while it may still be written.
  EXPECT_FALSE(fs::exists(scratch / "d.png.77.0123456789ab.tmp"));
  EXPECT_TRUE(fs::exists(scratch / "e.png.78.0123456789ab.tmp"));
  int rasters = 0;
  for (const auto& e : fs::directory_iterator(scratch.Path())) rasters += e.path().extension() == ".raster";
  EXPECT_EQ(rasters, 2);  // c.raster and the new one
}

}  // namespace
}  // namespace lhtest
