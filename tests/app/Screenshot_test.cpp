// Pictures of the demo level: drawn off-screen in headless runs, and in a real window under
// Xvfb. Colours are checked in places whose content the demo fixes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <span>

#include "platform/sdl/Picture.h"
#include "support/PixelProbes.h"
#include "support/Process.h"

namespace lhtest {
namespace {

const std::string kDemo = std::string(LH_SOURCE_DIR) + "/assets/demo/level.json";

using Expect = PixelProbe;

bool Black(lh::sdl::Picture::Pixel p) { return p.r < 8 && p.g < 8 && p.b < 8; }
bool Red(lh::sdl::Picture::Pixel p) { return p.r > 200 && p.g < 100 && p.b < 110; }
bool Green(lh::sdl::Picture::Pixel p) { return p.g > 170 && p.r < 80 && p.b < 140; }
bool Sky(lh::sdl::Picture::Pixel p) { return p.b > 100 && p.b > p.r; }
bool Blue(lh::sdl::Picture::Pixel p) { return p.b > 180 && p.r < 140; }

// A 1280x800 window letterboxes the 16:9 view to 1280x720 with 40-pixel bars; the camera
// shows 9 world units of height, 80 pixels each.
const Expect kLetterboxed[] = {
    {"top bar", 640, 20, Black},
    {"bottom bar", 640, 780, Black},
    {"red square at world (-5, 0)", 240, 400, Red},
    {"green marker in the UI's top right corner", 1240, 80, Green},
    {"sky between the objects", 640, 160, Sky},
    {"tinted tile at world (5, 0)", 1040, 400, Blue},
};

void Check(const std::string& path, int width, int height, std::span<const Expect> expects) {
  std::string error;
  auto picture = lh::sdl::LoadPicture(path, &error);
  ASSERT_TRUE(picture) << error;
  ASSERT_EQ(picture->width, width);
  ASSERT_EQ(picture->height, height);
  ExpectPixels(*picture, expects);
}

TEST(AppScreenshot, HeadlessRunsDrawOffscreen) {
  ScratchDir scratch("offscreen");
  std::string shot = (scratch / "shot.png").string();
  ProcessResult r = RunGame({"--headless", "--level", kDemo, "--frames", "2", "--window", "1280x800", "--screenshot", shot},
                            scratch);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Check(shot, 1280, 800, kLetterboxed);
}

TEST(AppScreenshot, AWindowUnderXvfb) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  ScratchDir scratch("xvfb");
  std::string shot = (scratch / "shot.png").string();
  std::string command = "xvfb-run -a -s '-screen 0 1600x1000x24' " + Quote(LH_APP_BINARY) + " --data-dir " +
                        Quote((scratch / "data").string()) + " --level " + Quote(kDemo) +
                        " --frames 5 --window 1280x800 --software --screenshot " + Quote(shot);
  // No sound card in CI: OpenAL's null driver plays to nothing.
  ProcessResult r = RunShell("ALSOFT_DRIVERS=null " + command, scratch.Path());
  if (r.exitCode != 0 && r.err.find("Xvfb failed to start") != std::string::npos)
    GTEST_SKIP() << "no X server could start: " << r.err;
  ASSERT_EQ(r.exitCode, 0) << r.err;
  Check(shot, 1280, 800, kLetterboxed);
}

}  // namespace
}  // namespace lhtest
