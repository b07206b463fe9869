// Reading a PNG back into pixels (screenshot checks and tools), and encoding one in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SDL_Surface;

namespace lh::sdl {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows top down, four bytes a pixel
  struct Pixel {
    int r, g, b, a;
  };
  Pixel At(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

// A picture file's pixels (PNG); nothing (with `error` set) when it is not a regular file or not a picture.
std::optional<Picture> LoadPicture(const std::string& path, std::string* error = nullptr);

// The surface as the bytes of a PNG file; false (with `error` set) when it cannot be encoded.
bool EncodePng(SDL_Surface* surface, std::vector<uint8_t>& out, std::string* error = nullptr);

}  // namespace lh::sdl
