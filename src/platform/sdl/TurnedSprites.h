// Turned pictures for SDL's software renderer. Turning a texture with smoothing as it is drawn
// (SDL_RenderCopyEx) costs that renderer a smoothed rotation of every pixel in every frame; here a
// picture is turned once for each of a fixed set of angles, with the same smoothing, and then
// drawn with a plain copy. An angle is rounded to the nearest of kSteps steps of a full turn
// (under 1.5 degrees off, under half a pixel at the edge of a picture 40 pixels across), and each
// turned raster is made once per picture, size and step and kept while it is drawn.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/sdl/Textures.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace lh::sdl {

// The step of `degrees` (world angles: counter-clockwise on screen) among `steps` of a full turn.
int TurnStep(float degrees, int steps);
// A new 32-bit RGBA surface holding `upright` turned `degrees` counter-clockwise on screen about
// its centre, sampled smoothly (bilinear, with alpha weighted so edges do not darken), in a box
// that holds the whole turned picture and a clear pixel around it, centred on the picture's
// centre. Null when it cannot be made.
SDL_Surface* TurnSmoothly(SDL_Surface* upright, float degrees);

class TurnedSprites {
 public:
  static constexpr int kSteps = 128;

  TurnedSprites(SDL_Renderer* renderer, TextureCache& textures) : renderer_(renderer), textures_(textures) {}
  ~TurnedSprites();
  TurnedSprites(const TurnedSprites&) = delete;
  TurnedSprites& operator=(const TurnedSprites&) = delete;

  // The picture at `path`, width x height pixels upright, turned `degrees` rounded to a step;
  // null when the picture cannot be had.
  const Texture* Get(const std::string& path, int width, int height, float degrees);
  // Counts frames, forgets turned rasters (and their upright sources) not drawn for a while.
  void EndFrame();
  // How many turned rasters were made.
  int Made() const { return made_; }

 private:
  using Size = std::tuple<std::string, int, int>;  // path, width, height
  struct Source {
    SDL_Surface* upright = nullptr;
    bool failed = false;
    uint64_t lastUsed = 0;
  };
  struct Turned {
    Texture texture;
    uint64_t lastUsed = 0;
  };

  SDL_Renderer* renderer_;
  TextureCache& textures_;
  std::map<Size, Source> sources_;
  std::map<std::tuple<std::string, int, int, int>, Turned> turned_;
  uint64_t frame_ = 0;
  int made_ = 0;
};

}  // namespace lh::sdl
