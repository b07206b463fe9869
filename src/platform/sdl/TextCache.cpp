/*
 * Text looks up a finished texture by style and string, and on a miss renders one with a font that
 * Font opens on first use and keeps. Measure and LineHeight share those fonts but store nothing.
 * EndFrame advances the frame count that dates each texture and then evicts, so a texture pointer
 * from Text should not be held past it. Without a usable font, available_ stays or turns false and
 * no new text is rendered.
 */
#include "platform/sdl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/Log.h"
#include "platform/Storage.h"
#include "platform/sdl/TextureCache.h"

namespace lh::sdl {
namespace {

constexpr size_t kMaxTextures = 512;
constexpr size_t kMaxFontBytes = size_t{64} << 20;

template <class Map>
void Evict(Map& entries, uint64_t frame) {
  // Below 256 entries nothing is dropped, however old.
  if (entries.size() < kMaxTextures / 2) return;
  for (auto it = entries.begin(); it != entries.end();) {
    // The size is read again after each erase, so going over the limit drops entries of any age
    // only until 512 are left: with 600, at least 88 go, in the map's own order.
    if (frame - it->second.lastUsed > kKeepUnusedFrames || entries.size() > kMaxTextures) {
      SDL_DestroyTexture(it->second.texture);
      it = entries.erase(it);
    } else {
      ++it;
    }
  }
}

#ifdef __EMSCRIPTEN__
// The web build ships its fonts cut down to the characters the game's texts use: a character
// drawn outside that set shows as an empty box, so each one missing says so, once.
void ReportMissingGlyphs(TTF_Font* font, const std::string& text) {
  static std::vector<uint32_t> reported;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    uint32_t c = *p++;
    // The lead byte tells how many continuation bytes follow, six bits each: E2 82 AC starts as
    // 0x02, becomes 0x82, then 0x20AC.
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    c &= more == 3 ? 0x07 : more == 2 ? 0x0F : more == 1 ? 0x1F : 0x7F;
    // A sequence cut short stops at the first byte that is no continuation, so the next character
    // is still read whole.
    for (; more > 0 && p < end && (*p & 0xC0) == 0x80; --more) c = (c << 6) | (*p++ & 0x3F);
    if (c < 0x20 || TTF_GlyphIsProvided32(font, c)) continue;
    if (std::find(reported.begin(), reported.end(), c) != reported.end()) continue;
    reported.push_back(c);
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    Log::Error(Concat("The font has no glyph for ", code, ", drawn in \"", text,
                      "\": the web build's font subset lacks it (scripts/web-assets.py)"));
  }
}
#endif

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, std::vector<std::string> fontDirectories) : renderer_(renderer) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    Log::Error(Concat("Text cannot be drawn: ", TTF_GetError()));
    return;
  }
  for (const std::string& d : fontDirectories) {
    if (Storage::Exists(d + "/DejaVuSans.ttf")) {
      regular_ = d + "/DejaVuSans.ttf";
      // A missing face falls back to the regular one; bold oblique falls back to bold_, which
      // therefore has to be set first.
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

// The renderer must still exist here, because destroying an SDL renderer frees its textures too.
TextCache::~TextCache() {
  for (auto& [key, e] : entries_) SDL_DestroyTexture(e.texture);
  for (auto& [key, font] : fonts_) TTF_CloseFont(font);
}

TTF_Font* TextCache::Font(const TextStyle& style) {
  if (!available_) return nullptr;
  int px = std::clamp(style.pixelSize, 4, 512);
  // The two low bits hold the style, so sizes never collide: 32 pixels bold italic is 32 * 4 + 3 =
  // 131.
  int key = px * 4 + (style.bold ? 1 : 0) + (style.italic ? 2 : 0);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  const std::string& file = style.bold ? (style.italic ? boldItalic_ : bold_) : (style.italic ? italic_ : regular_);
  // Handed over open: SDL_ttf would open the path itself, and block on a FIFO.
  OpenedFile opened = Storage::OpenForReading(file, kMaxFontBytes);
  FILE* stream = opened ? ::fdopen(opened.Fd(), "rb") : nullptr;
  // From here the FILE owns the descriptor, and closing both would close it twice. Each later step
  // takes over in the same way: the RWops closes the FILE, and the font closes the RWops, even
  // when opening fails.
  if (stream) opened.Release();
  SDL_RWops* rw = stream ? SDL_RWFromFP(stream, SDL_TRUE) : nullptr;
  if (stream && !rw) std::fclose(stream);
  TTF_Font* font = rw ? TTF_OpenFontRW(rw, /*freesrc=*/1, px) : nullptr;
  if (!font) {
    Log::Error(Concat("Cannot open the font ", file, ": ", opened ? TTF_GetError() : opened.error.c_str()));
    // One face that fails turns off every style, so the error is logged once and not on each
    // frame. Textures already made are still found by Text, which looks there before asking for a
    // font.
    available_ = false;
    return nullptr;
  }
  fonts_[key] = font;
  return font;
}

SDL_Texture* TextCache::Text(const std::string& text, const TextStyle& style, int* width, int* height) {
  if (text.empty()) return nullptr;
  // For example "32b-Score". Colour is no part of the key, since the text is rendered white and
  // tinted when drawn.
  std::string key = std::to_string(style.pixelSize) + (style.bold ? "b" : "-") + (style.italic ? "i" : "-") + text;
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.lastUsed = frame_;
    *width = it->second.width;
    *height = it->second.height;
    return it->second.texture;
  }
  TTF_Font* font = Font(style);
  if (!font) return nullptr;
#ifdef __EMSCRIPTEN__
  ReportMissingGlyphs(font, text);
#endif
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
  // A failure stores nothing, so the same text is tried again on the next call.
  if (!surface) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  *width = surface->w;
  *height = surface->h;
  SDL_FreeSurface(surface);
  if (!texture) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);  // always drawn at its size, at whole pixels
  entries_[key] = {texture, *width, *height, frame_};
  return texture;
}

// Gives 0 for empty text or when there is no font.
int TextCache::Measure(const std::string& text, const TextStyle& style) {
  TTF_Font* font = Font(style);
  int w = 0, h = 0;
  if (font && !text.empty()) TTF_SizeUTF8(font, text.c_str(), &w, &h);
  return w;
}

int TextCache::LineHeight(const TextStyle& style) {
  TTF_Font* font = Font(style);
  // Without a font the pixel size stands in, so a layout still gets a line step.
  return font ? TTF_FontLineSkip(font) : style.pixelSize;
}

// Meant to be called once a frame: kKeepUnusedFrames is counted in these calls.
void TextCache::EndFrame() {
  ++frame_;
  Evict(entries_, frame_);
}

}  // namespace lh::sdl
