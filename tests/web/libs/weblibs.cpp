// Checks that the web libraries work together under emscripten: each one is called the way the
// game calls it, on real files, and its result compared with what the file holds.
// Exit code 0 when all checks pass; one line per check either way.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <box2d/box2d.h>
#include <emscripten.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

int failures = 0;
int passes = 0;

void Check(bool ok, const std::string& what) {
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
  (ok ? passes : failures)++;
}

// The colour of pixel (x, y), whatever format the loader chose.
SDL_Color PixelAt(SDL_Surface* surface, int x, int y) {
  SDL_Color c{0, 0, 0, 0};
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (rgba == nullptr) return c;
  const auto* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
  c = SDL_Color{p[0], p[1], p[2], p[3]};
  SDL_FreeSurface(rgba);
  return c;
}

bool Same(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// check.png is 2x2: red, green / blue, white at half alpha (written by web-deps.sh).
void CheckPng() {
  SDL_Surface* png = IMG_Load("/check/check.png");
  Check(png != nullptr && png->w == 2 && png->h == 2, "IMG_Load reads a 2x2 PNG");
  if (png == nullptr) return;
  Check(Same(PixelAt(png, 0, 0), {255, 0, 0, 255}) && Same(PixelAt(png, 1, 0), {0, 255, 0, 255}) &&
            Same(PixelAt(png, 0, 1), {0, 0, 255, 255}) && Same(PixelAt(png, 1, 1), {255, 255, 255, 128}),
        "the PNG's four pixels have their colours");

  // Screenshots go through IMG_SavePNG_RW: a round trip through memory must keep every pixel.
  std::vector<char> buffer(4096);
  SDL_RWops* out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
  const bool saved = out != nullptr && IMG_SavePNG_RW(png, out, 0) == 0;
  const Sint64 size = saved ? SDL_RWtell(out) : 0;
  if (out != nullptr) SDL_RWclose(out);
  SDL_Surface* again = size > 0 ? IMG_Load_RW(SDL_RWFromConstMem(buffer.data(), static_cast<int>(size)), 1) : nullptr;
  Check(again != nullptr && again->w == 2 && Same(PixelAt(again, 1, 1), {255, 255, 255, 128}),
        "IMG_SavePNG_RW writes a PNG that reads back the same");
  if (again != nullptr) SDL_FreeSurface(again);
  SDL_FreeSurface(png);
}

void CheckSvg() {
  SDL_Surface* plain = IMG_Load("/check/sprite.svg");
  Check(plain != nullptr && plain->w > 0 && plain->h > 0, "IMG_Load reads an SVG sprite");
  if (plain != nullptr) SDL_FreeSurface(plain);

  // The game rasterises its sprites at the size they are drawn.
  SDL_RWops* in = SDL_RWFromFile("/check/sprite.svg", "rb");
  SDL_Surface* sized = in != nullptr ? IMG_LoadSizedSVG_RW(in, 96, 0) : nullptr;
  if (in != nullptr) SDL_RWclose(in);
  int opaque = 0;
  if (sized != nullptr) {
    for (int y = 0; y < sized->h; y += 4)
      for (int x = 0; x < sized->w; x += 4) opaque += PixelAt(sized, x, y).a > 0 ? 1 : 0;
  }
  Check(sized != nullptr && sized->w == 96 && opaque > 0, "IMG_LoadSizedSVG_RW draws the sprite 96 pixels wide");
  if (sized != nullptr) SDL_FreeSurface(sized);
}

void CheckFont() {
  Check(TTF_Init() == 0, "TTF_Init");
  TTF_Font* font = TTF_OpenFont("/check/font.ttf", 24);
  Check(font != nullptr, std::string("TTF_OpenFont of DejaVuSans: ") + (font ? "opened" : TTF_GetError()));
  if (font == nullptr) return;
  int w = 0;
  int h = 0;
  const bool sized = TTF_SizeUTF8(font, "Lanehop", &w, &h) == 0;
  // A 24 point DejaVu Sans line is 28 pixels high; seven letters are about 90 wide.
  Check(sized && h == TTF_FontHeight(font) && h >= 24 && h <= 32 && w > 60 && w < 130,
        "TTF_SizeUTF8 measures \"Lanehop\" as " + std::to_string(w) + "x" + std::to_string(h));
  SDL_Surface* text = TTF_RenderUTF8_Blended(font, "Lanehop", SDL_Color{255, 255, 255, 255});
  Check(text != nullptr && text->w == w, "TTF_RenderUTF8_Blended draws it at that width");
  if (text != nullptr) SDL_FreeSurface(text);
  TTF_CloseFont(font);
  TTF_Quit();
}

// A ball dropped from 5 m onto a static box comes to rest on it.
void CheckBox2d() {
  b2World world(b2Vec2(0.0f, -10.0f));
  b2BodyDef groundDef;
  b2Body* ground = world.CreateBody(&groundDef);
  b2PolygonShape box;
  box.SetAsBox(10.0f, 0.5f);
  ground->CreateFixture(&box, 0.0f);

  b2BodyDef ballDef;
  ballDef.type = b2_dynamicBody;
  ballDef.position.Set(0.0f, 5.0f);
  b2Body* ball = world.CreateBody(&ballDef);
  b2CircleShape circle;
  circle.m_radius = 0.5f;
  ball->CreateFixture(&circle, 1.0f);

  for (int i = 0; i < 30; ++i) world.Step(1.0f / 60.0f, 8, 3);
  // Half a second of free fall: v = g t.
  Check(std::fabs(ball->GetLinearVelocity().y + 5.0f) < 0.2f, "b2World steps: free fall reaches 5 m/s in 0.5 s");
  for (int i = 0; i < 240; ++i) world.Step(1.0f / 60.0f, 8, 3);
  const float y = ball->GetPosition().y;
  Check(std::fabs(y - 1.0f) < 0.05f && ball->GetContactList() != nullptr,
        "b2World steps: the ball rests on the box (y = " + std::to_string(y) + ")");
}

void CheckSound(const char* path, int major, const char* what) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path, SFM_READ, &info);
  Check(file != nullptr, std::string("sf_open of ") + what + ": " + (file ? "opened" : sf_strerror(nullptr)));
  if (file == nullptr) return;
  Check((info.format & SF_FORMAT_TYPEMASK) == major && info.samplerate > 0 && info.channels > 0 && info.frames > 0,
        std::string(what) + ": " + std::to_string(info.frames) + " frames at " + std::to_string(info.samplerate) +
            " Hz, " + std::to_string(info.channels) + " channel(s)");
  const sf_count_t want = std::min<sf_count_t>(info.frames, 8192);
  std::vector<float> samples(static_cast<size_t>(want * info.channels));
  const sf_count_t got = sf_readf_float(file, samples.data(), want);
  float peak = 0.0f;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  Check(got == want && peak > 0.0f && peak <= 1.0f, std::string(what) + ": sf_readf_float decodes sound, not silence");
  sf_close(file);
}

void CheckHeaders() {
  const glm::vec2 v = glm::normalize(glm::vec2(3.0f, 4.0f));
  const auto parsed = nlohmann::json::parse(R"({"lane": 2, "speed": 1.5})");
  Check(std::fabs(v.y - 0.8f) < 1e-6f && parsed.at("lane").get<int>() == 2, "glm and nlohmann-json compile and work");
}

}  // namespace

int main() {
  Check(SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS) == 0, "SDL_Init of timers and events");
  // Node has no canvas: the video and audio drivers are only started in a browser.
  if (EM_ASM_INT({ return typeof document == "object"; })) {
    Check(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0, "SDL_Init of video");
    SDL_Window* window = SDL_CreateWindow("check", 0, 0, 64, 64, 0);
    Check(window != nullptr, "SDL_CreateWindow on the page's canvas");
    if (window != nullptr) SDL_DestroyWindow(window);
  } else {
    std::printf("skip SDL video: no canvas outside a browser\n");
  }
  Check(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG, "IMG_Init of PNG");

  CheckPng();
  CheckSvg();
  CheckFont();
  CheckBox2d();
  CheckSound("/check/music.ogg", SF_FORMAT_OGG, "Ogg/Vorbis music");
  CheckSound("/check/sound.wav", SF_FORMAT_WAV, "WAV sound");
  CheckHeaders();

  IMG_Quit();
  SDL_Quit();
  std::printf("weblibs: %d passed, %d failed\n", passes, failures);
  return failures == 0 ? 0 : 1;
}
