// Text as SDL textures, made once and kept while used, in the DejaVu fonts. Every font is read
// through Storage::OpenForReading: a FIFO at a font's path is refused with one line instead of
// hanging the game.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace lh::sdl {

struct TextStyle {
  int pixelSize = 32;
  bool bold = false;
  bool italic = false;
};

class TextCache {
 public:
  // The DejaVu fonts from the first of `fontDirectories` that has them (by default where the
  // systems the game runs on put them).
  explicit TextCache(SDL_Renderer* renderer, std::vector<std::string> fontDirectories = {
                                                 "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF",
                                                 "/usr/local/share/fonts"});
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
