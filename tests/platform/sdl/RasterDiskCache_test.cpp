// The picture cache's directory as a shared or tampered disk leaves it: links planted at a
// raster's name or in place of the directory, and more bytes than its size allows, at start and
// as a run writes.
#include "platform/sdl/RasterDiskCache.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/Log.h"
#include "support/Process.h"

namespace lhtest {
namespace {

namespace fs = std::filesystem;
using Key = lh::sdl::RasterDiskCache::Key;

// A raster of side x side pixels under a key of its own.
void Store(lh::sdl::RasterDiskCache& cache, int side, int n) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
  cache.Store({"/p" + std::to_string(n) + ".svg", n, 1, side, side, 0}, s);
  SDL_FreeSurface(s);
}
uintmax_t FileBytes(int side) { return 8 + uintmax_t(side) * side * 4 + 24; }

// Bytes of the regular files in `dir`, and how many there are.
uintmax_t BytesIn(const fs::path& dir, int* files = nullptr) {
  uintmax_t total = 0;
  if (files) *files = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    total += e.file_size();
    if (files) ++*files;
  }
  return total;
}

TEST(SdlRasterDiskCache, WritesOnlyRegularFilesInItsOwnDirectoryNeverThroughALink) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& name, const fs::path& outside)> plant;
  };
  const Case cases[] = {
      {"a link to a file not made yet",
       [](const fs::path& name, const fs::path& outside) { fs::create_symlink(outside / "made.bin", name); }},
      {"a link to a file of the user's",
       [](const fs::path& name, const fs::path& outside) {
         WriteFile(outside / "mine.txt", "the user's own words");
         fs::create_symlink(outside / "mine.txt", name);
       }},
      {"a FIFO", [](const fs::path& name, const fs::path&) { ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir scratch("raster-cache-links");
    fs::create_directories(scratch / "cache");
    fs::create_directories(scratch / "outside");
    const Key key{"/p.svg", 1, 2, 4, 4, 0};
    {
      lh::sdl::RasterDiskCache cache((scratch / "cache").string());
      c.plant(cache.PathOf(key), scratch / "outside");
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
      cache.Store(key, s);
      SDL_FreeSurface(s);
      cache.Flush();
      EXPECT_TRUE(cache.TakeMessages().empty());
      // The name holds the raster itself now, and outside is as it was.
      struct stat st {};
      ASSERT_EQ(::lstat(cache.PathOf(key).c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(static_cast<uintmax_t>(st.st_size), FileBytes(4));
    }
    EXPECT_FALSE(fs::exists(scratch / "outside" / "made.bin"));
    if (fs::exists(scratch / "outside" / "mine.txt")) {
      EXPECT_EQ(ReadFile(scratch / "outside" / "mine.txt"), "the user's own words");
    }
  }
}

TEST(SdlRasterDiskCache, ADirectoryThatIsALinkOrAnotherUsersIsNotUsed) {
  ScratchDir scratch("raster-cache-dir");
  fs::create_directories(scratch / "elsewhere");
  fs::create_symlink(scratch / "elsewhere", scratch / "linked");
  fs::create_directories(scratch / "theirs");
  const bool canChown = ::chown((scratch / "theirs").c_str(), 65534, 65534) == 0;  // as root only
  struct Case {
    const char* dir;
    const char* says;
  } cases[] = {{"linked", "is a symbolic link"}, {"theirs", "belongs to another user"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    if (std::string(c.dir) == "theirs" && !canChown) continue;
    lh::sdl::RasterDiskCache cache((scratch / c.dir).string());
    Store(cache, 4, 1);
    cache.Flush();
    std::vector<std::string> messages = cache.TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(c.says), std::string::npos) << messages[0];
    std::string problem;
    EXPECT_EQ(cache.Load({"/p1.svg", 1, 1, 4, 4, 0}, &problem), nullptr);
  }
  EXPECT_TRUE(fs::is_empty(scratch / "elsewhere"));
  EXPECT_TRUE(fs::is_empty(scratch / "theirs"));
}

TEST(SdlRasterDiskCache, TheSizeHoldsAtStartAndAfterEveryWrite) {
  ScratchDir scratch("raster-cache-size");
  const fs::path dir = scratch / "cache";
  fs::create_directories(dir);
  const uintmax_t cap = 5 * FileBytes(16);
  // Old files over the size: a run that writes nothing new still brings it down.
  auto now = fs::file_time_type::clock::now();
  for (int i = 0; i < 8; ++i) {
    fs::path old = dir / (std::to_string(i) + ".raster");
    WriteFile(old, std::string(FileBytes(16), 'x'));
    fs::last_write_time(old, now - std::chrono::hours(48 - i));
  }
  {
    lh::sdl::RasterDiskCache cache(dir.string(), cap);
    cache.Flush();
    EXPECT_LE(BytesIn(dir), cap);
    EXPECT_TRUE(fs::exists(dir / "7.raster"));  // the most recently used stay
    EXPECT_FALSE(fs::exists(dir / "0.raster"));
  }
  // A run that makes many rasters keeps under it as it writes, and keeps what it wrote last.
  {
    lh::sdl::RasterDiskCache cache(dir.string(), cap);
    for (int n = 1; n <= 12; ++n) {
      Store(cache, 16, n);
      cache.Flush();
      EXPECT_LE(BytesIn(dir), cap) << "after raster " << n;
    }
    std::string problem;
    SDL_Surface* last = cache.Load({"/p12.svg", 12, 1, 16, 16, 0}, &problem);
    EXPECT_NE(last, nullptr) << problem;
    SDL_FreeSurface(last);
    // A raster larger than the whole size is not kept at all.
    int before = 0, after = 0;
    BytesIn(dir, &before);
    Store(cache, 64, 13);
    cache.Flush();
    EXPECT_LE(BytesIn(dir, &after), cap);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(cache.TakeMessages().empty());
  }
}

}  // namespace
}  // namespace lhtest
