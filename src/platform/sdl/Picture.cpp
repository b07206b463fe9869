/*
 * Turns picture files into packed RGBA bytes and SDL surfaces into PNG bytes, with SDL_image doing
 * the decoding and encoding on memory rather than on paths. Loading goes from file bytes to a
 * decoded surface, then to a converted one, then to the Picture, each surface being freed once its
 * successor is made. Encoding gives SDL_image a stream whose callbacks append to the caller's
 * vector. No state is kept between calls.
 */
#include "platform/sdl/Picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "platform/Storage.h"

namespace lh::sdl {
namespace {

// The limit, 268,435,456 bytes, also stays below the int maximum of 2,147,483,647, which the size
// cast in LoadPicture depends on.
constexpr size_t kMaxFileBytes = size_t{256} << 20;  // a screenshot of the largest window, and more

}  // namespace

std::optional<Picture> LoadPicture(const std::string& path, std::string* error) {
  // Read here and decoded from memory: SDL_image would open the path itself, and block on a FIFO.
  ReadResult file = Storage::ReadFile(path, kMaxFileBytes);
  if (!file) {
    if (error) *error = file.error;
    return std::nullopt;
  }
  // The stream borrows file.bytes without copying, so the buffer has to outlive the decoding.
  SDL_RWops* rw = SDL_RWFromConstMem(file.bytes.data(), static_cast<int>(file.bytes.size()));
  SDL_Surface* loaded = rw ? IMG_Load_RW(rw, /*freesrc=*/1) : nullptr;
  if (!loaded) {
    if (error) *error = IMG_GetError();
    return std::nullopt;
  }
  // RGBA32 means the byte order r, g, b, a in memory on any endianness, which Picture::At indexes
  // by.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    if (error) *error = SDL_GetError();
    return std::nullopt;
  }
  Picture picture;
  picture.width = rgba->w;
  picture.height = rgba->h;
  picture.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
  // Copied by row because a surface's pitch may exceed w * 4, while Picture's rows have no
  // padding.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(&picture.rgba[static_cast<size_t>(y) * rgba->w * 4], static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch,
                static_cast<size_t>(rgba->w) * 4);
  SDL_FreeSurface(rgba);
  return picture;
}

bool EncodePng(SDL_Surface* surface, std::vector<uint8_t>& out, std::string* error) {
  // SDL_image writes through an SDL_RWops: this one grows a byte buffer.
  struct Buffer {
    std::vector<uint8_t>* bytes;
    size_t at = 0;
  } png{&out};
  out.clear();
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    if (error) *error = SDL_GetError();
    return false;
  }
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &png;
  rw->size = [](SDL_RWops* w) -> Sint64 {
    return static_cast<Sint64>(static_cast<Buffer*>(w->hidden.unknown.data1)->bytes->size());
  };
  rw->seek = [](SDL_RWops* w, Sint64 offset, int whence) -> Sint64 {
    Buffer& b = *static_cast<Buffer*>(w->hidden.unknown.data1);
    Sint64 base = whence == RW_SEEK_SET   ? 0
                  : whence == RW_SEEK_CUR ? static_cast<Sint64>(b.at)
                                          : static_cast<Sint64>(b.bytes->size());
    // Only positions before the start are refused; one past the end is allowed, and the next write
    // fills the gap with zeros.
    if (base + offset < 0) return -1;
    b.at = static_cast<size_t>(base + offset);
    return base + offset;
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* w, const void* data, size_t size, size_t count) -> size_t {
    Buffer& b = *static_cast<Buffer*>(w->hidden.unknown.data1);
    size_t n = size * count;
    // Grows only when needed, so a write after seeking back overwrites: with 100 bytes held and at
    // 96, writing 8 gives 104.
    if (b.bytes->size() < b.at + n) b.bytes->resize(b.at + n);
    std::memcpy(b.bytes->data() + b.at, data, n);
    b.at += n;
    // SDL expects the number of objects written, not bytes.
    return count;
  };
  rw->close = [](SDL_RWops* w) -> int {
    SDL_FreeRW(w);
    return 0;
  };
  // With freedst set, SDL_image calls the close callback, which frees rw, so it must not be
  // touched afterwards.
  if (IMG_SavePNG_RW(surface, rw, /*freedst=*/1) != 0) {
    if (error) *error = IMG_GetError();
    return false;
  }
  if (out.empty()) {
    if (error) *error = "the picture encoded to nothing";
    return false;
  }
  return true;
}

}  // namespace lh::sdl
