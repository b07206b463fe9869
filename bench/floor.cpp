// The floor: the least a desktop SDL2 game does to show a screen like Lanehop's, for
// `make bench-desktop` to measure the game against. A window, a renderer, an OpenAL device,
// one SDL2_ttf string, then rotated sprites every frame, capped at 60 Hz. No game code.
//
//   lanehop_floor [--software] [--strict] [--sprites N] [--frames N] [--window WxH]
//                 [--scene ASSETS_DIR] [--raster-cache DIR] [--screenshot FILE]
//
// --strict is the strict bare floor: no sound device at all, and a cap that sleeps once to
// each frame's absolute deadline (clock_nanosleep) where the plain floor naps through the
// last millisecond and yields through its end.
//
// --scene draws instead what a careful plain SDL2 program would draw for the first level in
// play, from the game's own pictures: the sky, far hills and ground scrolling, the hero, two
// enemies and a pickup crossing, and the HUD's panels, buttons and SDL2_ttf strings. Every
// picture is rasterised at the size it is drawn, and every string is rendered once and again
// only when it changes. It asks for no depth buffer, never clears under the opaque sky, copies
// a picture's opaque rows without blending, leaves out its clear rows and the rows that an
// opaque backdrop in front hides, and sleeps to its deadlines as --strict does. With
// --raster-cache the rasters are kept in DIR and read back at the next launch (as the game
// keeps its own), so the SVGs are not rasterised again on every start.
// --screenshot saves the last frame of --frames as PNG.
//
// The same switches mean the same as the game's: --software draws with SDL's software
// renderer (framebuffer acceleration off, as the game does), the default asks for an
// accelerated renderer with vsync. It ends after --frames frames (0: when the window closes
// or on SIGTERM) and prints when its first frame was shown, counted from the process's start.
#include <AL/al.h>
#include <AL/alc.h>
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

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

// The strict cap: one sleep to the absolute deadline.
void SleepUntilExactly(double deadline) {
  if (!(deadline > Now())) return;
  timespec at{};
  at.tv_sec = static_cast<time_t>(deadline);
  at.tv_nsec = static_cast<long>((deadline - static_cast<double>(at.tv_sec)) * 1e9);
  if (at.tv_nsec >= 1000000000L) {
    ++at.tv_sec;
    at.tv_nsec -= 1000000000L;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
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

// The scene (--scene)
// ----------------------------------------------------------------------------------------

// A picture at the size it is drawn, with what each of its rows is: a careful program draws
// opaque rows without blending and leaves clear rows out.
struct Picture {
  SDL_Texture* texture = nullptr;  // blended
  int w = 0, h = 0;
  std::vector<uint8_t> rows;  // per row: 0 see-through, 1 opaque throughout, 2 clear throughout
  bool opaque = false;        // every row opaque
};

// The raster cache: a picture's pixels as rasterised, under its name and size.
std::string g_rasterCache;

std::string CacheFile(const std::string& key, int w, int h) {
  std::string name;
  for (char c : key) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return g_rasterCache + "/" + name + "-" + std::to_string(w) + "x" + std::to_string(h) + ".rgba";
}

SDL_Surface* ReadCached(const std::string& key, int w, int h) {
  if (g_rasterCache.empty()) return nullptr;
  std::ifstream in(CacheFile(key, w, h), std::ios::binary);
  if (!in) return nullptr;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return nullptr;
  for (int y = 0; y < h && in; ++y)
    in.read(static_cast<char*>(surface->pixels) + y * surface->pitch, static_cast<std::streamsize>(w) * 4);
  if (!in) {
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return surface;
}

void WriteCached(const std::string& key, SDL_Surface* surface) {
  if (g_rasterCache.empty() || surface->format->format != SDL_PIXELFORMAT_RGBA32) return;
  const std::string file = CacheFile(key, surface->w, surface->h), part = file + ".part";
  {
    std::ofstream out(part, std::ios::binary);
    for (int y = 0; y < surface->h; ++y)
      out.write(static_cast<const char*>(surface->pixels) + y * surface->pitch,
                static_cast<std::streamsize>(surface->w) * 4);
    if (!out) return;
  }
  std::rename(part.c_str(), file.c_str());
}

Picture Rasterise(SDL_Renderer* renderer, const std::string& key, SDL_RWops* svg, int w, int h) {
  Picture picture;
  w = std::max(w, 1);
  h = std::max(h, 1);
  SDL_Surface* surface = ReadCached(key, w, h);
  if (!surface && svg) {
    // SDL_image keeps the picture's aspect; the layout stretches it to its box, once here
    // rather than in every frame's copies.
    SDL_Surface* loaded = IMG_LoadSizedSVG_RW(svg, w, h);
    SDL_Surface* converted = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (converted && (converted->w != w || converted->h != h)) {
      surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
      if (surface && SDL_SoftStretchLinear(converted, nullptr, surface, nullptr) != 0) {
        SDL_FreeSurface(surface);
        surface = nullptr;
      }
      SDL_FreeSurface(converted);
    } else {
      surface = converted;
    }
    if (surface) WriteCached(key, surface);
  }
  if (svg) SDL_RWclose(svg);
  if (!surface) return picture;
  picture.w = surface->w;
  picture.h = surface->h;
  picture.rows.resize(surface->h);
  picture.opaque = true;
  for (int y = 0; y < surface->h; ++y) {
    const uint8_t* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
    bool opaque = true, clear = true;
    for (int x = 0; x < surface->w; ++x) {
      opaque = opaque && p[x * 4 + 3] == 255;
      clear = clear && p[x * 4 + 3] == 0;
    }
    picture.rows[y] = opaque ? 1 : clear ? 2 : 0;
    picture.opaque = picture.opaque && opaque;
  }
  picture.texture = SDL_CreateTextureFromSurface(renderer, surface);
  SDL_FreeSurface(surface);
  if (picture.texture) SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
  return picture;
}

Picture LoadPicture(SDL_Renderer* renderer, const std::string& path, int w, int h) {
  SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
  Picture picture = Rasterise(renderer, path, file, w, h);
  if (!picture.texture)
    std::fprintf(stderr, "lanehop_floor: cannot load the picture %s: %s\n", path.c_str(), SDL_GetError());
  return picture;
}

// A white rounded rectangle of the given size, for a tinted panel: the game's panel picture
// is made to be cut in nine, and stretched whole its rim would smear.
Picture RoundedRect(SDL_Renderer* renderer, int w, int h, int corner) {
  char svg[256];
  std::snprintf(svg, sizeof svg,
                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\">"
                "<rect width=\"%d\" height=\"%d\" rx=\"%d\" fill=\"#FFFFFF\"/></svg>",
                w, h, w, h, corner);
  Picture picture = Rasterise(renderer, "panel-" + std::to_string(corner),
                              SDL_RWFromConstMem(svg, static_cast<int>(std::strlen(svg))), w, h);
  if (!picture.texture) std::fprintf(stderr, "lanehop_floor: cannot draw a panel: %s\n", SDL_GetError());
  return picture;
}

// One HUD string: rendered when its text changes, drawn aligned in its box every frame.
struct Label {
  TTF_Font* font = nullptr;
  SDL_Color color{255, 255, 255, 255};
  SDL_Rect box{};
  int align = 0;  // -1 left, 0 centred, 1 right
  std::string text;
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;

  void Set(SDL_Renderer* renderer, const std::string& now) {
    if (texture && now == text) return;
    text = now;
    if (texture) SDL_DestroyTexture(texture);
    texture = nullptr;
    if (SDL_Surface* s = font ? TTF_RenderUTF8_Blended(font, text.c_str(), color) : nullptr) {
      texture = SDL_CreateTextureFromSurface(renderer, s);
      w = s->w;
      h = s->h;
      SDL_FreeSurface(s);
    }
  }
  void Draw(SDL_Renderer* renderer, int dx = 0, int dy = 0) const {
    if (!texture) return;
    int x = align < 0 ? box.x : align > 0 ? box.x + box.w - w : box.x + (box.w - w) / 2;
    SDL_Rect to{x + dx, box.y + (box.h - h) / 2 + dy, w, h};
    SDL_RenderCopy(renderer, texture, nullptr, &to);
  }
};

// Lanehop's first level in play, laid out as the level and its HUD lay it out: a view of
// 16 x 9 world units (y up, centred on 0,0) and a HUD of 1920 x 1080 reference pixels, both
// scaled to the window's height.
class Scene {
 public:
  ~Scene() {
    for (SDL_Texture* t : textures_) SDL_DestroyTexture(t);
    for (Label* l : Labels()) {
      if (l->texture) SDL_DestroyTexture(l->texture);
      l->texture = nullptr;
    }
    for (TTF_Font* f : fonts_) TTF_CloseFont(f);
  }

  // False (after saying why on stderr) when a picture or the font is missing.
  bool Load(SDL_Renderer* renderer, const std::string& assets, int w, int h) {
    w_ = w;
    h_ = h;
    unit_ = h / 9.0;
    ui_ = h / 1080.0;
    uiWidth_ = w / ui_;
    const std::string sprites = assets + "/sprites/";
    struct Wanted {
      SDL_Texture** texture;
      const char* file;
      int w, h;
    };
    // The backdrop, back to front: drawn row by row (see Backdrop).
    for (auto [picture, file, pw, ph] :
         {std::tuple{&sky_, "sky.svg", w, h}, std::tuple{&hills_, "far_hills.svg", Units(16), Units(3)},
          std::tuple{&ground_, "ground.svg", Units(16), Units(3)}}) {
      *picture = LoadPicture(renderer, sprites + file, pw, ph);
      if (!picture->texture) return false;
      textures_.push_back(picture->texture);
    }
    const Wanted wanted[] = {
        {&hero_, "hero.svg", Units(1), Units(1)},
        {&enemy_, "enemy.svg", Units(0.9), Units(0.9)},
        {&pickup_, "pickups/life.svg", Units(0.8), Units(0.8)},
        {&coin_, "coin.svg", Ui(56), Ui(56)},
        {&pauseButton_, "ui/button_round.svg", Ui(120), Ui(120)},
        {&pauseIcon_, "ui/icon_pause.svg", Ui(72), Ui(72)},
        {&jumpButton_, "ui/button_round.svg", Ui(440), Ui(130)},
        {&jumpIcon_, "ui/icon_arrow_up_double.svg", Ui(72), Ui(72)},
    };
    for (const Wanted& p : wanted) {
      *p.texture = LoadPicture(renderer, sprites + p.file, p.w, p.h).texture;
      if (!*p.texture) return false;
      textures_.push_back(*p.texture);
    }
    // The HUD's translucent panels, with the corners of its panel picture.
    for (auto [texture, pw, ph, corner] :
         {std::tuple{&scorePanel_, 360, 110, 40}, std::tuple{&healthPanel_, 556, 68, 30},
          std::tuple{&cashPanel_, 308, 156, 30}}) {
      *texture = RoundedRect(renderer, Ui(pw), Ui(ph), Ui(corner)).texture;
      if (!*texture) return false;
      textures_.push_back(*texture);
    }
    // The HUD's tints: its panels a translucent navy, its buttons blue and orange.
    for (SDL_Texture* panel : {scorePanel_, healthPanel_, cashPanel_}) {
      SDL_SetTextureColorMod(panel, 36, 53, 94);
      SDL_SetTextureAlphaMod(panel, 153);
    }
    SDL_SetTextureColorMod(pauseButton_, 0x3C, 0x7D, 0xD9);
    SDL_SetTextureColorMod(jumpButton_, 0xF2, 0xA5, 0x41);

    const std::string fonts = "/usr/share/fonts/truetype/dejavu/";
    auto font = [&](bool bold, double size) -> TTF_Font* {
      const std::string file = fonts + (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
      TTF_Font* f = TTF_OpenFont(file.c_str(), std::max(1, Ui(size)));
      if (!f) std::fprintf(stderr, "lanehop_floor: cannot open the font %s: %s\n", file.c_str(), TTF_GetError());
      if (f) fonts_.push_back(f);
      return f;
    };
    const SDL_Color white{255, 255, 255, 255}, pale{217, 230, 255, 255};
    // Boxes in reference pixels from the top left, as the HUD's anchors place them.
    const double right = uiWidth_;
    struct Layout {
      Label* label;
      bool bold;
      double size;
      SDL_Color color;
      double x, y, w, h;
      int align;
      const char* text;
    };
    const Layout layout[] = {
        {&score_, true, 64, white, uiWidth_ / 2 - 180, 24, 360, 71.5, 0, "0"},
        {&timeCaption_, false, 28, {179, 199, 235, 255}, uiWidth_ / 2 - 186, 90, 180, 44, 1, "Time"},
        {&time_, true, 30, pale, uiWidth_ / 2 + 6, 90, 180, 44, -1, "000"},
        {&hpCaption_, false, 34, {255, 204, 204, 255}, 40, 108, 64, 56, -1, "HP"},
        {&hp_, true, 38, white, 370, 108, 90, 56, 1, "100"},
        {&hpMax_, false, 30, pale, 468, 108, 130, 56, -1, "/ 100"},
        {&cash_, true, 46, {0xFF, 0xE0, 0x66, 255}, right - 476, 30, 280, 64, 1, "$0"},
        {&bestCaption_, false, 30, pale, right - 666, 98, 260, 50, 1, "Best"},
        {&best_, true, 34, white, right - 596, 98, 400, 50, 1, "0"},
        {&jumpLabel_, true, 44, white, right - 388, 1080 - 178, 340, 130, 0, "Super jump"},
    };
    for (const Layout& l : layout) {
      l.label->font = font(l.bold, l.size);
      if (!l.label->font) return false;
      l.label->color = l.color;
      l.label->box = UiRect(l.x, l.y, l.w, l.h);
      l.label->align = l.align;
      l.label->Set(renderer, l.text);
    }
    jumpShadow_ = jumpLabel_;
    jumpShadow_.texture = nullptr;
    jumpShadow_.color = SDL_Color{0, 0, 0, 115};
    jumpShadow_.Set(renderer, jumpLabel_.text);
    return true;
  }

  void Draw(SDL_Renderer* renderer, double t) {
    // Play: the score ticks about five times a second, the clock once a second; on a fresh
    // save every score is the best so far, so the best follows it.
    char text[32];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(t * 5.0));
    score_.Set(renderer, text);
    best_.Set(renderer, text);
    std::snprintf(text, sizeof text, "%03ld", static_cast<long>(t));
    time_.Set(renderer, text);

    // The backdrop: the sky slowly, hills and ground at their own paces, each two copies
    // that wrap a picture's width (so each layer spans the view). Planned front to back (the
    // rows a layer fills opaquely hide the layers behind it), drawn back to front.
    const int skyShift = static_cast<int>(std::lround(Repeat(t * 0.025 * w_, w_)));
    const double hills = -8.0 + Repeat(-1.5 * t, 16.0), ground = -8.0 + Repeat(-4.0 * t, 16.0);
    hidden_.assign(h_, 0);
    runs_.clear();
    const size_t groundRuns = Plan(ground_, X(ground - 16.0), X(ground), Y(-1.55));
    const size_t hillsRuns = Plan(hills_, X(hills - 16.0), X(hills), Y(0.2));
    Plan(sky_, -skyShift, w_ - skyShift, 0);
    for (size_t i = hillsRuns; i < runs_.size(); ++i) Draw(renderer, runs_[i]);
    for (size_t i = groundRuns; i < hillsRuns; ++i) Draw(renderer, runs_[i]);
    for (size_t i = 0; i < groundRuns; ++i) Draw(renderer, runs_[i]);

    // A pickup drifting from the middle along a lane, enemies in a pair crossing the lanes
    // at their speed and turning as they go, and the hero at its place.
    const double drift = Repeat(t, 4.0) * 3.2;
    Copy(renderer, pickup_, -drift - 0.4, 0.07 + 0.4, 0.8, 0.8);
    const double crossing = 20.0 / 6.0;  // seconds from the lanes' start (x 10) to past the left edge
    const double lanes[] = {-1.03, 1.17};
    for (int i = 0; i < 2; ++i) {
      double since = Repeat(t + i * crossing / 2, crossing);
      Copy(renderer, enemy_, 10.0 - 6.0 * since - 0.45, lanes[i] + 0.45, 0.9, 0.9, std::fmod(since * 360.0, 360.0));
    }
    Copy(renderer, hero_, -6.8 - 0.5, -1.03 + 0.5, 1, 1);

    // The HUD.
    const double right = uiWidth_;
    UiCopy(renderer, scorePanel_, uiWidth_ / 2 - 180, 24, 360, 110);
    UiCopy(renderer, healthPanel_, 24, 102, 556, 68);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 10, 15, 31, 178);
    SDL_Rect bar = UiRect(106, 121, 250, 30);
    SDL_RenderFillRect(renderer, &bar);
    SDL_SetRenderDrawColor(renderer, 0x5B, 0xE3, 0x7D, 255);
    SDL_Rect fill = UiRect(109, 124, 244, 24);
    SDL_RenderFillRect(renderer, &fill);
    UiCopy(renderer, cashPanel_, right - 504, 24, 308, 156);
    UiCopy(renderer, coin_, right - 476, 34, 56, 56);
    UiCopy(renderer, pauseButton_, right - 156, 30, 120, 120);
    UiCopy(renderer, pauseIcon_, right - 132, 54, 72, 72);
    UiCopy(renderer, jumpButton_, right - 488, 1080 - 178, 440, 130);
    UiCopy(renderer, jumpIcon_, right - 460, 1080 - 149, 72, 72);
    for (Label* l : Labels())
      if (l != &jumpLabel_) l->Draw(renderer);
    jumpShadow_.Draw(renderer, 0, Ui(4));
    jumpLabel_.Draw(renderer);
  }

 private:
  static double Repeat(double t, double length) { return t - std::floor(t / length) * length; }
  // Screen pixels of a world x and a world y (y up).
  int X(double x) const { return static_cast<int>(std::lround(w_ / 2.0 + x * unit_)); }
  int Y(double y) const { return static_cast<int>(std::lround(h_ / 2.0 - y * unit_)); }

  // A band of a backdrop picture's rows, copied to both places of its layer.
  struct Run {
    SDL_Texture* texture;
    int srcY, dstY, rows, w;
    int x0, x1;
    SDL_BlendMode blend;
  };
  // Plans one layer's copies at x0 and x1, its top at screen row `top`: runs of opaque rows
  // unblended, of see-through rows blended; clear and hidden rows left out. Then its opaque
  // rows hide what is behind. Returns the runs planned so far (this layer's end).
  size_t Plan(const Picture& p, int x0, int x1, int top) {
    const int begin = std::max(top, 0), end = std::min(top + p.h, h_);
    auto skipped = [&](int row) { return hidden_[row] || p.rows[row - top] == 2; };
    for (int row = begin; row < end;) {
      if (skipped(row)) {
        ++row;
        continue;
      }
      const uint8_t kind = p.rows[row - top];
      int last = row + 1;
      while (last < end && !skipped(last) && p.rows[last - top] == kind) ++last;
      runs_.push_back(
          {p.texture, row - top, row, last - row, p.w, x0, x1, kind == 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND});
      row = last;
    }
    for (int row = begin; row < end; ++row)
      if (p.rows[row - top] == 1) hidden_[row] = 1;
    return runs_.size();
  }
  static void Draw(SDL_Renderer* renderer, const Run& r) {
    SDL_SetTextureBlendMode(r.texture, r.blend);
    const SDL_Rect from{0, r.srcY, r.w, r.rows};
    for (int x : {r.x0, r.x1}) {
      const SDL_Rect to{x, r.dstY, r.w, r.rows};
      SDL_RenderCopy(renderer, r.texture, &from, &to);
    }
  }
  int Units(double u) const { return static_cast<int>(std::lround(u * unit_)); }
  int Ui(double px) const { return static_cast<int>(std::lround(px * ui_)); }
  SDL_Rect UiRect(double x, double y, double w, double h) const { return SDL_Rect{Ui(x), Ui(y), Ui(w), Ui(h)}; }
  // A world picture by its top left corner (world units, y up).
  void Copy(SDL_Renderer* renderer, SDL_Texture* texture, double left, double top, double w, double h,
            double degrees = 0.0) const {
    SDL_Rect to{static_cast<int>(std::lround(w_ / 2.0 + left * unit_)),
                static_cast<int>(std::lround(h_ / 2.0 - top * unit_)), Units(w), Units(h)};
    if (degrees == 0.0)
      SDL_RenderCopy(renderer, texture, nullptr, &to);
    else
      SDL_RenderCopyEx(renderer, texture, nullptr, &to, degrees, nullptr, SDL_FLIP_NONE);
  }
  void UiCopy(SDL_Renderer* renderer, SDL_Texture* texture, double x, double y, double w, double h) const {
    SDL_Rect to = UiRect(x, y, w, h);
    SDL_RenderCopy(renderer, texture, nullptr, &to);
  }
  std::vector<Label*> Labels() {
    return {&score_, &timeCaption_, &time_, &hpCaption_, &hp_,        &hpMax_,
            &cash_,  &bestCaption_, &best_, &jumpLabel_, &jumpShadow_};
  }

  int w_ = 1, h_ = 1;
  double unit_ = 1.0, ui_ = 1.0, uiWidth_ = 1920.0;
  std::vector<SDL_Texture*> textures_;
  Picture sky_, hills_, ground_;
  std::vector<uint8_t> hidden_;  // per screen row: an opaque layer in front covers it
  std::vector<Run> runs_;
  std::vector<TTF_Font*> fonts_;
  SDL_Texture *hero_ = nullptr, *enemy_ = nullptr, *pickup_ = nullptr, *scorePanel_ = nullptr, *healthPanel_ = nullptr,
              *cashPanel_ = nullptr, *coin_ = nullptr, *pauseButton_ = nullptr, *pauseIcon_ = nullptr,
              *jumpButton_ = nullptr, *jumpIcon_ = nullptr;
  Label score_, timeCaption_, time_, hpCaption_, hp_, hpMax_, cash_, bestCaption_, best_, jumpLabel_, jumpShadow_;
};

// The frame drawn so far, before it is presented, as a PNG.
bool SaveScreenshot(SDL_Renderer* renderer, int w, int h, const std::string& file) {
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  bool saved = shot &&
               SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0 &&
               IMG_SavePNG(shot, file.c_str()) == 0;
  if (!saved) std::fprintf(stderr, "lanehop_floor: cannot save the screenshot %s: %s\n", file.c_str(), SDL_GetError());
  if (shot) SDL_FreeSurface(shot);
  return saved;
}

bool Number(const char* text, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return end && *end == '\0' && out >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  const double launched = Launched();
  bool software = false, strict = false;
  long sprites = 50, frames = 0, width = 1280, height = 720;
  std::string scene, screenshot;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool ok = true;
    if (arg == "--software") {
      software = true;
    } else if (arg == "--strict") {
      strict = true;
    } else if (arg == "--raster-cache" && i + 1 < argc) {
      g_rasterCache = argv[++i];
    } else if (arg == "--sprites" && i + 1 < argc) {
      ok = Number(argv[++i], sprites);
    } else if (arg == "--frames" && i + 1 < argc) {
      ok = Number(argv[++i], frames);
    } else if (arg == "--window" && i + 1 < argc) {
      ok = std::sscanf(argv[++i], "%ldx%ld", &width, &height) == 2 && width > 0 && height > 0;
    } else if (arg == "--scene" && i + 1 < argc) {
      scene = argv[++i];
    } else if (arg == "--screenshot" && i + 1 < argc) {
      screenshot = argv[++i];
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr,
                   "usage: lanehop_floor [--software] [--strict] [--sprites N] [--frames N] [--window WxH] "
                   "[--scene ASSETS_DIR] [--raster-cache DIR] [--screenshot FILE]\n");
      return 2;
    }
  }
  if (!screenshot.empty() && frames == 0) {
    std::fprintf(stderr, "lanehop_floor: --screenshot saves the last frame, so it needs --frames\n");
    return 2;
  }

  // Initialization
  // ----------------------------------------------------------------------------------------
  if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "lanehop_floor: no display: %s\n", SDL_GetError());
    return 1;
  }
  // Nothing is depth tested in 2D: no depth or stencil buffer to clear and keep.
  if (strict || !scene.empty()) {
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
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

  // The sound device is opened and kept, as a game's is; nothing plays on it. The strict
  // floor has none.
  ALCdevice* device = strict ? nullptr : alcOpenDevice(nullptr);
  ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
  if (context) alcMakeContextCurrent(context);

  SDL_Texture* text = nullptr;
  SDL_Texture* sprite = nullptr;
  int textW = 0, textH = 0;
  const bool ttf = TTF_Init() == 0;
  // In the scene the pictures and fonts are the program's content: without them it stops.
  auto drawn = std::make_unique<Scene>();
  if (!scene.empty()) {
    int w = 1, h = 1;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    if (!ttf || !drawn->Load(renderer, scene, w, h)) {
      if (!ttf) std::fprintf(stderr, "lanehop_floor: no SDL2_ttf: %s\n", TTF_GetError());
      return 1;
    }
  } else if (ttf) {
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
  if (scene.empty()) sprite = MakeSprite(renderer, 96);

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
    // The scene's opaque sky covers the window: nothing to clear under it.
    if (scene.empty()) {
      SDL_SetRenderDrawColor(renderer, 94, 168, 224, 255);
      SDL_RenderClear(renderer);
    } else {
      drawn->Draw(renderer, t);
    }
    int columns = static_cast<int>(std::ceil(std::sqrt(sprites * 16.0 / 9.0)));
    int rows = columns > 0 ? static_cast<int>((sprites + columns - 1) / columns) : 0;
    // The game's enemies are 0.9 of the 9 units of height; a crowd of them gets smaller.
    int size = std::max(8, std::min(h / 10, w / (columns + 1)));
    for (long i = 0; scene.empty() && i < sprites; ++i) {
      int column = static_cast<int>(i % columns), row = static_cast<int>(i / columns);
      SDL_Rect to{(column + 1) * w / (columns + 1) - size / 2, (row + 1) * h / (rows + 1) - size / 2, size, size};
      SDL_RenderCopyEx(renderer, sprite, nullptr, &to, std::fmod(t * 180.0 + i * 7.0, 360.0), nullptr, SDL_FLIP_NONE);
    }
    if (text) {
      SDL_Rect to{24, 16, textW, textH};
      SDL_RenderCopy(renderer, text, nullptr, &to);
    }
    if (!screenshot.empty() && frame == frames && !SaveScreenshot(renderer, w, h, screenshot)) return 1;
    SDL_RenderPresent(renderer);
    if (frame == 1)
      std::printf("First frame shown %d ms after launch\n", static_cast<int>((Now() - launched) * 1000.0));
    std::fflush(stdout);

    // Deadlines a cap apart, so a late wake-up is made up in the next frame; a stall restarts them.
    deadline = std::max(deadline + frameCap, Now() - frameCap);
    if (strict || !scene.empty())
      SleepUntilExactly(deadline);
    else
      SleepUntil(deadline);
  }

  // De-Initialization
  // ----------------------------------------------------------------------------------------
  if (sprite) SDL_DestroyTexture(sprite);
  if (text) SDL_DestroyTexture(text);
  drawn.reset();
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
