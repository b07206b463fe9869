#include "platform/sdl/Textures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/Log.h"
#include "platform/Storage.h"

namespace lh::sdl {
namespace {

// Sizes go up in steps of about 12%: smooth enough to look sharp, few enough to cache.
int Quantise(int pixels) {
  if (pixels <= 8) return 8;
  double step = std::pow(1.12, std::ceil(std::log(pixels / 8.0) / std::log(1.12)));
  return std::min(4096, static_cast<int>(std::ceil(8.0 * step)));
}

bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  return s.size() >= n && std::equal(s.end() - n, s.end(), suffix, [](char a, char b) { return std::tolower(a) == b; });
}

constexpr uint64_t kKeepFrames = 300;  // about five seconds unused
constexpr size_t kMaxTextures = 512;

template <class Map>
void Evict(Map& entries, uint64_t frame) {
  if (entries.size() < kMaxTextures / 2) return;
  for (auto it = entries.begin(); it != entries.end();) {
    if (frame - it->second.lastUsed > kKeepFrames || entries.size() > kMaxTextures) {
      SDL_DestroyTexture(it->second.texture);
      it = entries.erase(it);
    } else {
      ++it;
    }
  }
}

SDL_Surface* LoadSvg(const std::string& full, int width, int height) {
  SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb");
  if (!rw) return nullptr;
  SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, width, height);
  SDL_RWclose(rw);
  return surface;
}

// A picture for drawing side by side, covered to every edge. The SVG loader fits the picture
// inside the size asked for, keeping its aspect, and rounds its size up to whole pixels, so its
// last row or column is mostly only part covered, which shows as a thin seam where the copies
// meet. That row and column are cut off; the drawer stretches what is left over the same space.
SDL_Surface* LoadEdgeToEdgeSvg(const std::string& full, int width, int height) {
  SDL_Surface* picture = LoadSvg(full, width, height);
  if (!picture || picture->w < 3 || picture->h < 3) return picture;
  SDL_Surface* cut = SDL_CreateRGBSurfaceWithFormat(0, picture->w - 1, picture->h - 1, 32, SDL_PIXELFORMAT_RGBA32);
  if (cut) {
    SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);  // copy, alpha and all
    SDL_Rect part{0, 0, cut->w, cut->h};
    SDL_BlitSurface(picture, &part, cut, nullptr);
  }
  SDL_FreeSurface(picture);
  return cut;
}

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, std::string assetRoot)
    : renderer_(renderer), root_(std::move(assetRoot)) {}

TextureCache::~TextureCache() {
  for (auto& [key, e] : entries_) SDL_DestroyTexture(e.texture);
  if (dot_) SDL_DestroyTexture(dot_);
}

SDL_Texture* TextureCache::Sprite(const std::string& path, int width, int height, bool exact) {
  bool svg = EndsWith(path, ".svg");
  width = std::clamp(width, 1, 4096);
  height = std::clamp(height, 1, 4096);
  int w = svg ? (exact ? width : Quantise(width)) : 0, h = svg ? (exact ? height : Quantise(height)) : 0;
  std::string key = svg ? path + "@" + std::to_string(w) + "x" + std::to_string(h) : path;
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.lastUsed = frame_;
    return it->second.texture;
  }
  if (failed_.count(path)) return nullptr;
  std::string full = !path.empty() && path[0] == '/' ? path : root_ + "/" + path;
  SDL_Surface* surface = nullptr;
  if (svg) {
    surface = exact ? LoadEdgeToEdgeSvg(full, w, h) : LoadSvg(full, w, h);
  } else {
    surface = IMG_Load(full.c_str());
  }
  SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(renderer_, surface) : nullptr;
  if (surface) SDL_FreeSurface(surface);
  if (!texture) {
    Log::Error(Concat("Cannot draw the picture ", full, ": ", IMG_GetError()));
    failed_[path] = true;
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  entries_[key] = {texture, frame_};
  return texture;
}

SDL_Texture* TextureCache::Dot() {
  if (dot_) return dot_;
  const int size = 128;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  auto* px = static_cast<uint32_t*>(s->pixels);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // A disc with a smooth edge about a pixel and a half wide.
      float dx = x + 0.5f - size / 2.0f, dy = y + 0.5f - size / 2.0f;
      float a = std::clamp((size / 2.0f - std::sqrt(dx * dx + dy * dy)) / 1.5f, 0.0f, 1.0f);
      px[y * (s->pitch / 4) + x] = SDL_MapRGBA(s->format, 255, 255, 255, static_cast<uint8_t>(a * 255));
    }
  }
  dot_ = SDL_CreateTextureFromSurface(renderer_, s);
  SDL_FreeSurface(s);
  if (dot_) SDL_SetTextureBlendMode(dot_, SDL_BLENDMODE_BLEND);
  return dot_;
}

void TextureCache::EndFrame() {
  ++frame_;
  Evict(entries_, frame_);
}

// --- Text ---------------------------------------------------------------------------------------

TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    Log::Error(Concat("Text cannot be drawn: ", TTF_GetError()));
    return;
  }
  const char* dirs[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF", "/usr/local/share/fonts"};
  for (const char* dir : dirs) {
    std::string d = dir;
    if (Storage::Exists(d + "/DejaVuSans.ttf")) {
      regular_ = d + "/DejaVuSans.ttf";
      bold_ = Storage::Exists(d + "/DejaVuSans-Bold.ttf") ? d + "/DejaVuSans-Bold.ttf" : regular_;
      italic_ = Storage::Exists(d + "/DejaVuSans-Oblique.ttf") ? d + "/DejaVuSans-Oblique.ttf" : regular_;
      boldItalic_ = Storage::Exists(d + "/DejaVuSans-BoldOblique.ttf") ? d + "/DejaVuSans-BoldOblique.ttf" : bold_;
      break;
    }
  }
  if (regular_.empty()) {
    Log::Error("Text cannot be drawn: the DejaVu fonts are not installed (package fonts-dejavu-core)");
    return;
  }
  available_ = true;
}

TextCache::~TextCache() {
  for (auto& [key, e] : entries_) SDL_DestroyTexture(e.texture);
  for (auto& [key, font] : fonts_) TTF_CloseFont(font);
}

TTF_Font* TextCache::Font(const TextStyle& style) {
  if (!available_) return nullptr;
  int px = std::clamp(style.pixelSize, 4, 512);
  int key = px * 4 + (style.bold ? 1 : 0) + (style.italic ? 2 : 0);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  const std::string& file = style.bold ? (style.italic ? boldItalic_ : bold_) : (style.italic ? italic_ : regular_);
  TTF_Font* font = TTF_OpenFont(file.c_str(), px);
  if (!font) {
    Log::Error(Concat("Cannot open the font ", file, ": ", TTF_GetError()));
    available_ = false;
    return nullptr;
  }
  fonts_[key] = font;
  return font;
}

SDL_Texture* TextCache::Text(const std::string& text, const TextStyle& style, int* width, int* height) {
  if (text.empty()) return nullptr;
  std::string key = std::to_string(style.pixelSize) + (style.bold ? "b" : "-") + (style.italic ? "i" : "-") + text;
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.lastUsed = frame_;
    *width = it->second.width;
    *height = it->second.height;
    return it->second.texture;
  }
  TTF_Font* font = Font(style);
  if (!font) return nullptr;
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (!surface) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  *width = surface->w;
  *height = surface->h;
  SDL_FreeSurface(surface);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  entries_[key] = {texture, *width, *height, frame_};
  return texture;
}

int TextCache::Measure(const std::string& text, const TextStyle& style) {
  TTF_Font* font = Font(style);
  int w = 0, h = 0;
  if (font && !text.empty()) TTF_SizeUTF8(font, text.c_str(), &w, &h);
  return w;
}

int TextCache::LineHeight(const TextStyle& style) {
  TTF_Font* font = Font(style);
  return font ? TTF_FontLineSkip(font) : style.pixelSize;
}

void TextCache::EndFrame() {
  ++frame_;
  Evict(entries_, frame_);
}

}  // namespace lh::sdl
