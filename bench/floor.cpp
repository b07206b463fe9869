// The floor: the least a desktop SDL2 game does to show a screen like Lanehop's, for
// `make bench-desktop` to measure the game against. A window, a renderer, an OpenAL device,
// one SDL2_ttf string, then rotated sprites every frame, capped at 60 Hz. No game code.
//
//   lanehop_floor [--software] [--sprites N] [--frames N] [--window WxH]
//
// The same switches mean the same as the game's: --software draws with SDL's software
// renderer (framebuffer acceleration off, as the game does), the default asks for an
// accelerated renderer with vsync. It ends after --frames frames (0: when the window closes
// or on SIGTERM) and prints when its first frame was shown, counted from the process's start.
#include <AL/al.h>
#include <AL/alc.h>
#include <SDL.h>
#include <SDL_ttf.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// Initialization helpers
// ----------------------------------------------------------------------------------------

double Clock(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Now() { return Clock(CLOCK_MONOTONIC); }

// The process's start on the monotonic clock, from /proc/self/stat (field 22, system ticks
// since boot, the middle of the tick taken), exactly as the game counts it.
double Launched() {
  std::ifstream file("/proc/self/stat");
  std::string line;
  std::getline(file, line);
  size_t paren = line.rfind(')');
  if (paren == std::string::npos) return Now();
  std::istringstream fields(line.substr(paren + 1));
  std::string field;
  for (int i = 3; i <= 22; ++i)
    if (!(fields >> field)) return Now();
  double sinceBoot = (std::strtod(field.c_str(), nullptr) + 0.5) / static_cast<double>(sysconf(_SC_CLK_TCK));
  return Now() - (Clock(CLOCK_BOOTTIME) - sinceBoot);
}

// Sleeps to the deadline: the bulk in one sleep, the last millisecond in short naps, the
// very end yielding (the game's frame cap does the same).
void SleepUntil(double deadline) {
  for (;;) {
    double left = deadline - Now();
    if (left <= 0.0) return;
    if (left > 1e-3)
      std::this_thread::sleep_for(std::chrono::duration<double>(left - 1e-3));
    else if (left > 2.5e-4)
      std::this_thread::sleep_for(std::chrono::duration<double>(1e-4));
    else
      std::this_thread::yield();
  }
}

// A round sprite with a soft edge and a darker band, so its rotation shows.
SDL_Texture* MakeSprite(SDL_Renderer* renderer, int size) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return nullptr;
  auto* pixels = static_cast<uint8_t*>(surface->pixels);
  float r = size * 0.5f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float dx = x + 0.5f - r, dy = y + 0.5f - r;
      float alpha = std::fmin(std::fmax(r - std::sqrt(dx * dx + dy * dy), 0.0f), 1.0f);
      bool band = std::fabs(dy) < r * 0.2f;
      uint8_t* p = pixels + y * surface->pitch + x * 4;
      p[0] = band ? 90 : 230;
      p[1] = band ? 40 : 70;
      p[2] = band ? 40 : 60;
      p[3] = static_cast<uint8_t>(alpha * 255.0f);
    }
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  SDL_FreeSurface(surface);
  if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return texture;
}

bool Number(const char* text, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return end && *end == '\0' && out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  const double launched = Launched();
  bool software = false;
  long sprites = 50, frames = 0, width = 1280, height = 720;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool ok = true;
    if (arg == "--software") {
      software = true;
    } else if (arg == "--sprites" && i + 1 < argc) {
      ok = Number(argv[++i], sprites);
    } else if (arg == "--frames" && i + 1 < argc) {
      ok = Number(argv[++i], frames);
    } else if (arg == "--window" && i + 1 < argc) {
      ok = std::sscanf(argv[++i], "%ldx%ld", &width, &height) == 2 && width > 0 && height > 0;
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "usage: lanehop_floor [--software] [--sprites N] [--frames N] [--window WxH]\n");
      return 2;
    }
  }

  // Initialization
  // ----------------------------------------------------------------------------------------
  if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "lanehop_floor: no display: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("Lanehop floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, static_cast<int>(width),
                       static_cast<int>(height), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    std::fprintf(stderr, "lanehop_floor: no window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(
      window, -1, software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) {
    std::fprintf(stderr, "lanehop_floor: no renderer: %s\n", SDL_GetError());
    return 1;
  }

  // The sound device is opened and kept, as a game's is; nothing plays on it.
  ALCdevice* device = alcOpenDevice(nullptr);
  ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
  if (context) alcMakeContextCurrent(context);

  SDL_Texture* text = nullptr;
  int textW = 0, textH = 0;
  if (TTF_Init() == 0) {
    if (TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 48)) {
      if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, "Score 1234", SDL_Color{255, 255, 255, 255})) {
        text = SDL_CreateTextureFromSurface(renderer, s);
        textW = s->w;
        textH = s->h;
        SDL_FreeSurface(s);
      }
      TTF_CloseFont(font);
    }
  }
  SDL_Texture* sprite = MakeSprite(renderer, 96);

  // Frame loop
  // ----------------------------------------------------------------------------------------
  const double frameCap = 1.0 / 60.0;
  const double began = Now();
  double deadline = began;
  for (long frame = 1; frames == 0 || frame <= frames; ++frame) {
    const double start = Now();
    bool quit = false;
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) quit = true;
    if (quit) break;

    // Update
    int w = 1, h = 1;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    double t = start - began;

    // Draw
    SDL_SetRenderDrawColor(renderer, 94, 168, 224, 255);
    SDL_RenderClear(renderer);
    int columns = static_cast<int>(std::ceil(std::sqrt(sprites * 16.0 / 9.0)));
    int rows = columns > 0 ? static_cast<int>((sprites + columns - 1) / columns) : 0;
    // The game's enemies are 0.9 of the 9 units of height; a crowd of them gets smaller.
    int size = std::max(8, std::min(h / 10, w / (columns + 1)));
    for (long i = 0; i < sprites; ++i) {
      int column = static_cast<int>(i % columns), row = static_cast<int>(i / columns);
      SDL_Rect to{(column + 1) * w / (columns + 1) - size / 2, (row + 1) * h / (rows + 1) - size / 2, size, size};
      SDL_RenderCopyEx(renderer, sprite, nullptr, &to, std::fmod(t * 180.0 + i * 7.0, 360.0), nullptr, SDL_FLIP_NONE);
    }
    if (text) {
      SDL_Rect to{24, 16, textW, textH};
      SDL_RenderCopy(renderer, text, nullptr, &to);
    }
    SDL_RenderPresent(renderer);
    if (frame == 1)
      std::printf("First frame shown %d ms after launch\n", static_cast<int>((Now() - launched) * 1000.0));
    std::fflush(stdout);

    // Deadlines a cap apart, so a late wake-up is made up in the next frame; a stall restarts them.
    deadline = std::max(deadline + frameCap, Now() - frameCap);
    SleepUntil(deadline);
  }

  // De-Initialization
  // ----------------------------------------------------------------------------------------
  if (sprite) SDL_DestroyTexture(sprite);
  if (text) SDL_DestroyTexture(text);
  TTF_Quit();
  if (context) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
  }
  if (device) alcCloseDevice(device);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
