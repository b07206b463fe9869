// Renders an SVG picture to a square PNG icon, for the desktop's icon theme.
//
//   lanehop_icon PICTURE.svg SIZE OUT.png
//
// SDL2_image rasterises the SVG at the size asked for (so the icon stays sharp, not scaled
// from a small bitmap) and writes the PNG; no other tool is needed at build time.
#include <SDL.h>
#include <SDL_image.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: lanehop_icon PICTURE.svg SIZE OUT.png\n", stderr);
    return 2;
  }
  std::string_view sizeText = argv[2];
  int size = 0;
  auto [end, ec] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
  if (ec != std::errc() || end != sizeText.data() + sizeText.size() || size < 16 || size > 1024) {
    std::fprintf(stderr, "lanehop_icon: bad size %s (16 to 1024 pixels)\n", argv[2]);
    return 2;
  }
  SDL_RWops* in = SDL_RWFromFile(argv[1], "rb");
  if (!in) {
    std::fprintf(stderr, "lanehop_icon: %s: %s\n", argv[1], SDL_GetError());
    return 1;
  }
  SDL_Surface* picture = IMG_LoadSizedSVG_RW(in, size, size);
  SDL_RWclose(in);
  if (!picture) {
    std::fprintf(stderr, "lanehop_icon: %s is no SVG picture: %s\n", argv[1], IMG_GetError());
    return 1;
  }
  // A picture that is not square comes out at its own aspect: an icon theme needs SIZE x SIZE.
  if (picture->w != size || picture->h != size) {
    std::fprintf(stderr, "lanehop_icon: %s renders at %dx%d, not %dx%d: the picture must be square\n", argv[1],
                 picture->w, picture->h, size, size);
    SDL_FreeSurface(picture);
    return 1;
  }
  int saved = IMG_SavePNG(picture, argv[3]);
  SDL_FreeSurface(picture);
  if (saved != 0) {
    std::fprintf(stderr, "lanehop_icon: cannot write %s: %s\n", argv[3], IMG_GetError());
    std::error_code ignored;
    std::filesystem::remove(argv[3], ignored);  // no half-written icon for the next build to install
    return 1;
  }
  return 0;
}
