// Choosing the window's renderer: which GL_RENDERER strings are software rasterisers (auto then
// draws with SDL's software renderer), how --renderer and --software are read, and what a
// window run logs about the choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Options.h"
#include "platform/sdl/Desktop.h"
#include "support/Process.h"

namespace lhtest {
namespace {

using Renderer = lh::app::Options::Renderer;

TEST(SdlRendererChoice, SoftwareRasterisersAreKnownByTheirGlRendererString) {
  struct Case {
    const char* glRenderer;
    const char* rasteriser;  // nullptr: a GPU's, GL is kept
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", "llvmpipe"},
      {"LLVMPIPE (LLVM 12.0.0, 128 bits)", "llvmpipe"},
      {"softpipe", "softpipe"},
      {"Gallium 0.4 on softpipe", "softpipe"},
      {"Mesa DRI swrast", "swrast"},
      {"Software Rasterizer", "swrast"},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", nullptr},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", nullptr},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", nullptr},  // LLVM, yet a GPU
      {"virgl (NVIDIA GeForce GTX 1080)", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.glRenderer);
    const char* found = lh::sdl::SoftwareRasteriser(c.glRenderer);
    if (c.rasteriser)
      EXPECT_STREQ(found, c.rasteriser);
    else
      EXPECT_EQ(found, nullptr) << found;
  }
}

TEST(SdlRendererChoice, TheOptionNamesARendererAndSoftwareIsItsShortHand) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
    Renderer renderer;
  };
  const Case cases[] = {
      {{}, true, Renderer::kAuto},
      {{"--renderer", "auto"}, true, Renderer::kAuto},
      {{"--renderer", "gl"}, true, Renderer::kGl},
      {{"--renderer", "software"}, true, Renderer::kSoftware},
      {{"--software"}, true, Renderer::kSoftware},
      {{"--software", "--renderer", "gl"}, true, Renderer::kGl},  // the last one given wins
      {{"--renderer", "GL"}, false, Renderer::kAuto},
      {{"--renderer", ""}, false, Renderer::kAuto},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"lanehop"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string name;
    for (const char* a : c.args) name += std::string(" ") + a;
    SCOPED_TRACE(name);
    lh::app::Options o;
    std::string error;
    EXPECT_EQ(lh::app::ParseOptions(static_cast<int>(argv.size()), argv.data(), o, error), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(o.renderer, c.renderer);
    }
  }
}

// Where no GL can be had (SDL's dummy video driver), auto draws in software and says why in
// one line; asked for software, it says so.
TEST(SdlRendererChoice, TheLogSaysWhichRendererDrawsAndWhy) {
  ScratchDir scratch("renderer-choice");
  auto run = [&](const std::string& args) {
    return RunShell("exec env SDL_VIDEODRIVER=dummy ALSOFT_DRIVERS=null " + Quote(LH_APP_BINARY) +
                        " --frames 3 --verbose --data-dir " + Quote((scratch / "data").string()) + " " + args,
                    scratch.Path());
  };
  auto rendererLines = [](const std::string& out) {
    std::vector<std::string> lines;
    for (size_t at = out.find("Renderer: "); at != std::string::npos; at = out.find("Renderer: ", at + 1))
      lines.push_back(out.substr(at, out.find('\n', at) - at));
    return lines;
  };
  ProcessResult automatic = run("");
  ASSERT_EQ(automatic.exitCode, 0) << automatic.err;
  auto lines = rendererLines(automatic.out + automatic.err);
  ASSERT_EQ(lines.size(), 1u) << automatic.out << automatic.err;
  EXPECT_TRUE(lines[0].starts_with("Renderer: software, as OpenGL is not available here")) << lines[0];
  ProcessResult software = run("--renderer software");
  ASSERT_EQ(software.exitCode, 0) << software.err;
  EXPECT_EQ(rendererLines(software.out + software.err), std::vector<std::string>{"Renderer: software, as asked"});
}

}  // namespace
}  // namespace lhtest
