// Pictures and text as SDL textures, made once and kept while used. SVG pictures are
// rasterised at the size they are drawn (in steps, so an animated size does not rasterise
// every frame), which keeps them sharp on any screen.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace lh::sdl {

class TextureCache {
 public:
  TextureCache(SDL_Renderer* renderer, std::string assetRoot);
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The picture at `path` (relative to the assets) for drawing about width x height pixels
  // (exactly that size when `exact`, for pictures drawn side by side without seams);
  // nullptr (and one error line per path) when it cannot be loaded.
  SDL_Texture* Sprite(const std::string& path, int width, int height, bool exact = false);
  // A soft white disc, for particles without a sprite.
  SDL_Texture* Dot();
  // Forgets textures not used for a while.
  void EndFrame();

 private:
  struct Entry {
    SDL_Texture* texture;
    uint64_t lastUsed;
  };
  SDL_Renderer* renderer_;
  std::string root_;
  std::unordered_map<std::string, Entry> entries_;
  std::unordered_map<std::string, bool> failed_;
  SDL_Texture* dot_ = nullptr;
  uint64_t frame_ = 0;
};

struct TextStyle {
  int pixelSize = 32;
  bool bold = false;
  bool italic = false;
};

class TextCache {
 public:
  explicit TextCache(SDL_Renderer* renderer);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  bool Available() const { return available_; }
  // White text (tint it with the colour modulation); nullptr for empty text.
  SDL_Texture* Text(const std::string& text, const TextStyle& style, int* width, int* height);
  // Width of text in pixels without making a texture.
  int Measure(const std::string& text, const TextStyle& style);
  int LineHeight(const TextStyle& style);
  void EndFrame();

 private:
  TTF_Font* Font(const TextStyle& style);
  struct Entry {
    SDL_Texture* texture;
    int width, height;
    uint64_t lastUsed;
  };
  SDL_Renderer* renderer_;
  bool available_ = false;
  std::string regular_, bold_, italic_, boldItalic_;
  std::unordered_map<int, TTF_Font*> fonts_;
  std::unordered_map<std::string, Entry> entries_;
  uint64_t frame_ = 0;
};

}  // namespace lh::sdl
