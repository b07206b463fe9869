// Every reader of a file the game opens (the picture cache, pictures, sounds, fonts, screenshots)
// meets a FIFO where its file should be, as a player's disk or a shared assets copy may hold:
// opening one to read waits for a writer that never comes. Each must go on at once, with one
// line about it and what the game does without the file (a cache miss, a silent sound, no
// picture, no text).
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Assets.h"
#include "platform/Log.h"
#include "platform/sdl/Picture.h"
#include "platform/sdl/SoundStream.h"
#include "platform/sdl/Textures.h"
#include "support/Process.h"

namespace lhtest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kData = std::string(LH_SOURCE_DIR) + "/tests/data";

// Runs `read` and tells whether it waited on the FIFO at `fifo`. A reader still busy after a
// second is let go (the FIFO opened for writing and closed, so its open returns and it reads an
// end), so a test of the old fault fails instead of hanging.
bool WaitedOn(const std::string& fifo, const std::function<void()>& read) {
  std::atomic<bool> done{false}, waited{false};
  std::thread watchdog([&] {
    auto until = std::chrono::steady_clock::now() + 1s;
    while (!done && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
    while (!done) {
      int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);  // opens only while a reader waits
      if (fd >= 0) {
        waited = true;
        ::close(fd);
      }
      std::this_thread::sleep_for(5ms);
    }
  });
  read();
  done = true;
  watchdog.join();
  return waited;
}

void PlantFifo(const fs::path& at) {
  fs::remove(at);
  ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0) << at;
}

// The lines logged that name the file.
int LinesNaming(const lh::LogCapture& log, const std::string& path) {
  int n = 0;
  for (const auto& line : log.Lines()) n += line.text.find(path) != std::string::npos;
  return n;
}

struct Canvas {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ~Canvas() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
};

TEST(SdlFileReaders, AFifoWhereAFileShouldBeIsRefusedAtOnceWithOneLine) {
  struct Case {
    const char* what;
    // Readies the scratch directory and gives the path the FIFO goes to.
    std::function<fs::path(const ScratchDir&)> prepare;
    // Reads through the game's code and checks what it made of it.
    std::function<void(const ScratchDir&, const fs::path& fifo)> read;
    int lines = 1;  // logged about it; 0 where the reason goes back to a caller that logs it
  };
  const Case cases[] = {
      {"a raster in the picture cache",
       [](const ScratchDir& s) {
         fs::create_directories(s / "assets");
         fs::copy_file(kData + "/sprites/band.svg", s / "assets" / "band.svg");
         Canvas canvas;
         lh::sdl::TextureCache cache(canvas.renderer, (s / "assets").string(), (s / "cache").string());
         cache.Sprite("band.svg", 64, 32);
         cache.Disk()->Flush();
         return fs::directory_iterator(s / "cache")->path();
       },
       [](const ScratchDir& s, const fs::path& fifo) {
         Canvas canvas;
         lh::sdl::TextureCache cache(canvas.renderer, (s / "assets").string(), (s / "cache").string());
         EXPECT_NE(cache.Sprite("band.svg", 64, 32), nullptr);  // made again
         EXPECT_EQ(cache.Rasterised(), 1);
         cache.Disk()->Flush();
         EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(fifo)));  // and cached anew in its place
       }},
      {"a sound the level names",
       [](const ScratchDir& s) {
         fs::create_directories(s / "sounds");
         return s / "sounds" / "coin.wav";
       },
       [](const ScratchDir& s, const fs::path&) {
         lh::Assets assets;
         assets.SetRoot(s.Path().string());
         std::string error;
         lh::SoundRef clip = assets.LoadSound("sounds/coin.wav", &error);
         ASSERT_NE(clip, nullptr) << error;  // the level loads...
         EXPECT_TRUE(clip->Path().empty());  // ...with a silent sound
         EXPECT_EQ(clip->Name(), "coin");
       }},
      {"a sound the mixer reads", [](const ScratchDir& s) { return s / "music.ogg"; },
       [](const ScratchDir&, const fs::path& fifo) {
         lh::sdl::SoundStream stream;
         std::string why;
         EXPECT_FALSE(stream.Open(fifo.string(), why));
         EXPECT_NE(why.find("FIFO"), std::string::npos) << why;
       },
       0},
      {"a PNG read again after its raster was let go",
       [](const ScratchDir& s) {
         SDL_Surface* px = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
         std::vector<uint8_t> png;
         EXPECT_TRUE(lh::sdl::EncodePng(px, png));
         SDL_FreeSurface(px);
         WriteFile(s / "dot.keep", std::string(png.begin(), png.end()));
         return s / "dot.png";
       },
       [](const ScratchDir& s, const fs::path& fifo) {
         // Drawn, then unused long enough to be let go, then swapped for a FIFO while the game runs.
         fs::remove(fifo);
         fs::copy_file(s / "dot.keep", fifo);
         Canvas canvas;
         lh::sdl::TextureCache cache(canvas.renderer, s.Path().string());
         ASSERT_NE(cache.Sprite("dot.png", 4, 4), nullptr);
         for (int frame = 0; frame < 400; ++frame) cache.EndFrame();
         PlantFifo(fifo);
         EXPECT_EQ(cache.Sprite("dot.png", 4, 4), nullptr);
       }},
      {"a picture read back (screenshot checks)", [](const ScratchDir& s) { return s / "shot.png"; },
       [](const ScratchDir&, const fs::path& fifo) {
         std::string error;
         EXPECT_FALSE(lh::sdl::LoadPicture(fifo.string(), &error));
         EXPECT_NE(error.find("FIFO"), std::string::npos) << error;
       },
       0},
      {"a font", [](const ScratchDir& s) { return s / "DejaVuSans.ttf"; },
       [](const ScratchDir& s, const fs::path&) {
         Canvas canvas;
         lh::sdl::TextCache text(canvas.renderer, {s.Path().string()});
         int w = 0, h = 0;
         EXPECT_EQ(text.Text("Play", {}, &w, &h), nullptr);  // the game goes on without text
         EXPECT_EQ(text.Measure("Play", {}), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir scratch("file-readers");
    fs::path fifo = c.prepare(scratch);
    PlantFifo(fifo);
    lh::LogCapture log;
    EXPECT_FALSE(WaitedOn(fifo.string(), [&] { c.read(scratch, fifo); })) << "waited for a writer";
    EXPECT_EQ(LinesNaming(log, fifo.string()), c.lines);
  }
}

}  // namespace
}  // namespace lhtest
