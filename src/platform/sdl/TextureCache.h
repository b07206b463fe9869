// Pictures as SDL textures, made once and kept while used. SVG pictures are rasterised at the
// very size they are drawn, so they are never scaled when drawn and stay sharp on any screen. A
// size that changes from frame to frame (a tween) borrows the nearest raster of the picture
// instead of rasterising every frame, and gets its own once it holds; in the frame a picture
// first shows, every size it is drawn at is rasterised at once. Rasters are also kept on disk
// (see RasterDiskCache), so a second start skips the work. Every file is read through
// Storage::OpenForReading: a FIFO at a picture's path is refused with one line instead of
// hanging the game.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/sdl/RasterDiskCache.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace lh::sdl {

// How long the window's caches (pictures, texts, turned rasters) keep what is not drawn:
// about five seconds of frames, so a screen shown again soon is not made again.
inline constexpr uint64_t kKeepUnusedFrames = 300;

// Rows of one opaque colour each, whose colours follow a straight line down the rows (to within a
// level of 255 a channel), as a sky's gradient does: drawn as one filled quad with a colour at
// each edge, where a software GL pays dearly for every textured pixel.
struct FlatRun {
  int first = 0;         // its first row
  float colour[3] = {};  // r, g, b of its first row, 0-255
  float slope[3] = {};   // and how much they change a row down
};

// A texture and what the painter needs to know to draw it cheaply.
struct Texture {
  SDL_Texture* sdl = nullptr;
  int width = 0, height = 0;
  bool opaque = false;           // every pixel fully opaque: drawn without blending
  std::vector<bool> opaqueRows;  // per row, top down: every pixel of the row fully opaque
  std::vector<bool> clearRows;   // per row: every pixel fully transparent, nothing to draw
  std::vector<int> flatRunOf;    // per row: its run in flatRuns, or -1 when not one colour
  std::vector<FlatRun> flatRuns;
};

// What each row of a 32-bit RGBA surface is (opaque, clear, one flat colour), and whether all
// are opaque.
void StudyRows(SDL_Surface* rgba, Texture& out);
// A copy of a 32-bit surface turned `quarterTurns` quarter turns counter-clockwise as seen on
// screen (rows top down).
SDL_Surface* TurnSurface(SDL_Surface* surface, int quarterTurns);
// How a texture is sampled when drawn. A texture copied pixel for pixel at whole-pixel
// positions reads the nearest texel, which is the exact one and far cheaper for a software
// rasteriser (Mesa's llvmpipe) than smooth sampling; anything scaled or turned samples smoothly.
enum class Sampling { Smooth, Exact };

class TextureCache {
 public:
  // `diskCache`: the directory of RasterDiskCache; empty keeps rasters in memory only.
  TextureCache(SDL_Renderer* renderer, std::string assetRoot, std::string diskCache = {});
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The picture at `path` (relative to the assets) for drawing at width x height output pixels,
  // turned `quarterTurns` quarter turns counter-clockwise (so a picture on a turned object is
  // drawn with the plain copy); nullptr (and one error line per path) when it cannot be loaded.
  // A PNG is its own size whatever is asked.
  const Texture* Sprite(const std::string& path, int width, int height, Sampling sampling = Sampling::Smooth,
                        int quarterTurns = 0);
  // A new RGBA surface of the picture upright at width x height (a PNG at its own size), from the
  // disk cache when it has it; the caller frees it. Null when the picture cannot be had.
  SDL_Surface* Upright(const std::string& path, int width, int height);
  // The picture's own size (an SVG's width and height, a PNG's pixels); 0x0 if unreadable.
  void NaturalSize(const std::string& path, float* width, float* height);
  // A soft white disc, for particles without a sprite.
  const Texture* Dot();
  // Counts frames, forgets rasters not used for a while.
  void EndFrame();

  // How many rasters were made from the pictures, and how many were read from the disk cache.
  int Rasterised() const { return rasterised_; }
  int ReadFromDisk() const { return readFromDisk_; }
  RasterDiskCache* Disk() { return disk_.get(); }

 private:
  struct Raster {
    Texture texture;
    int width, height, quarterTurns;  // as asked
    Sampling sampling;
    uint64_t lastUsed;
  };
  struct Pending {  // a size asked for that has no raster yet
    int width, height, quarterTurns;
    Sampling sampling;
    uint64_t first, last;
  };
  struct Picture {
    bool read = false, failed = false, svg = false;
    std::string full, document;  // the full path; an SVG's text
    float naturalWidth = 0, naturalHeight = 0;
    int64_t modified = 0, bytes = 0;
    uint64_t firstDrawn = 0;  // the frame it was first asked for
    std::vector<std::unique_ptr<Raster>> rasters;
    std::vector<Pending> pending;
  };
  Picture& Read(const std::string& path);
  Raster* Make(Picture& picture, int width, int height, int quarterTurns, Sampling sampling);
  SDL_Surface* MakeSurface(Picture& picture, int width, int height, int quarterTurns, std::string& why);

  SDL_Renderer* renderer_;
  std::string root_;
  std::unique_ptr<RasterDiskCache> disk_;
  std::unordered_map<std::string, Picture> pictures_;
  std::unique_ptr<Texture> dot_;
  uint64_t frame_ = 0;
  int rasterised_ = 0, readFromDisk_ = 0;
};

}  // namespace lh::sdl
