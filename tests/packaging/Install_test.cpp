// The installed game: `cmake --install` into a fresh prefix, laid out as Debian's games are,
// then the program started from another directory finds its assets beside itself, and the
// desktop finds its files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "support/Process.h"

namespace lhtest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class PackagingInstalled : public ::testing::Test {
 protected:
  PackagingInstalled()
      : scratch(std::string("install-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    ProcessResult r = RunShell(Quote(LH_CMAKE) + " --install " + Quote(LH_BUILD_DIR) + " --prefix " + Quote(Prefix()),
                               scratch.Path());
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  }
  std::string Prefix() const { return (scratch / "prefix").string(); }
  ProcessResult RunFromRoot(const std::string& args) {
    return RunShell("cd / && " + Quote(Prefix() + "/games/lanehop") + " " + args, scratch.Path());
  }
  ScratchDir scratch;
};

TEST_F(PackagingInstalled, RunsFromAnotherDirectoryWithItsOwnAssets) {
  const std::string data = (scratch / "data").string(), report = (scratch / "s.json").string();
  ProcessResult r = RunFromRoot("--headless --frames 60 --state-out " + Quote(report) + " --data-dir " + Quote(data));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  json state = json::parse(ReadFile(report), nullptr, false);
  ASSERT_TRUE(state.is_object()) << ReadFile(report);
  EXPECT_EQ(state["frames"], 60);
  EXPECT_EQ(state["level"], "level.json");
  EXPECT_EQ(state["screens"], json::array({"MainMenu"}));
  // A first start has no save yet: that is the one error line, and the only one.
  ASSERT_EQ(state["errors"].size(), 1u) << state["errors"].dump();
  EXPECT_EQ(state["errors"][0], "Loading failed file not found in <data>/player.fun");
  // From the prefix, not from the source tree this build also knows.
  std::string log = ReadFile(scratch / "data/lanehop.log");
  EXPECT_NE(log.find("[info] Assets from " + Prefix() + "/share/games/lanehop\n"), std::string::npos) << log;

  // The second level comes from the same place; the save is there now, so no error at all.
  WriteFile(scratch / "storm.txt", "10 click Canvas/MainMenu/Storm\n");
  r = RunFromRoot("--headless --frames 120 --input " + Quote((scratch / "storm.txt").string()) + " --state-out " +
                  Quote(report) + " --data-dir " + Quote(data));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  state = json::parse(ReadFile(report), nullptr, false);
  ASSERT_TRUE(state.is_object()) << ReadFile(report);
  EXPECT_EQ(state["level"], "storm.json");
  EXPECT_EQ(state["errors"], json::array()) << state["errors"].dump();
}

// The PNG's size from its header chunk.
std::pair<int, int> PngSize(const fs::path& path) {
  std::string bytes = ReadFile(path);
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  auto word = [&](size_t at) {
    return int(uint8_t(bytes[at])) << 24 | int(uint8_t(bytes[at + 1])) << 16 | int(uint8_t(bytes[at + 2])) << 8 |
           int(uint8_t(bytes[at + 3]));
  };
  return {word(16), word(20)};
}

TEST_F(PackagingInstalled, PutsOnlyTheGameWhereTheDesktopLooksForIt) {
  const fs::path p = Prefix();
  // The game alone, where Debian puts games: no tests, benchmarks or tools, nothing in bin/.
  ASSERT_TRUE(fs::is_directory(p / "games"));
  std::vector<std::string> programs;
  for (const auto& entry : fs::directory_iterator(p / "games")) programs.push_back(entry.path().filename().string());
  EXPECT_EQ(programs, std::vector<std::string>{"lanehop"});
  EXPECT_FALSE(fs::exists(p / "bin"));
  EXPECT_TRUE(fs::is_regular_file(p / "share/games/lanehop/level.json"));
  EXPECT_TRUE(fs::is_regular_file(p / "share/games/lanehop/storm.json"));

  const std::string id = "org.lanehop.Lanehop";
  std::string desktop = ReadFile(p / ("share/applications/" + id + ".desktop"));
  EXPECT_NE(desktop.find("\nIcon=" + id + "\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nExec=lanehop\n"), std::string::npos) << desktop;
  EXPECT_TRUE(fs::is_regular_file(p / ("share/icons/hicolor/scalable/apps/" + id + ".svg")));
  for (int size : {48, 128, 256}) {
    std::string dir = std::to_string(size) + "x" + std::to_string(size);
    EXPECT_EQ(PngSize(p / ("share/icons/hicolor/" + dir + "/apps/" + id + ".png")), std::pair(size, size)) << dir;
  }

  // One version everywhere: the program, the metainfo's release and the man page.
  ProcessResult version = RunFromRoot("--version");
  ASSERT_TRUE(version.out.starts_with("lanehop ") && version.out.ends_with("\n")) << version.out;
  const std::string number = version.out.substr(8, version.out.size() - 9);
  EXPECT_EQ(std::count(number.begin(), number.end(), '.'), 2) << number;
  EXPECT_EQ(number.find_first_not_of("0123456789."), std::string::npos) << number;
  std::string metainfo = ReadFile(p / ("share/metainfo/" + id + ".metainfo.xml"));
  EXPECT_NE(metainfo.find("<id>" + id + "</id>"), std::string::npos);
  EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">" + id + ".desktop</launchable>"), std::string::npos);
  EXPECT_NE(metainfo.find("<release version=\"" + number + "\""), std::string::npos) << metainfo;
  ProcessResult man = RunShell("gzip -dc " + Quote((p / "share/man/man6/lanehop.6.gz").string()), scratch.Path());
  EXPECT_NE(man.out.find("\"lanehop " + number + "\""), std::string::npos) << man.out;
  // The changelog's newest entry is this version, as Debian's tools read it.
  ProcessResult changes = RunShell("gzip -dc " + Quote((p / "share/doc/lanehop/changelog.gz").string()), scratch.Path());
  EXPECT_TRUE(changes.out.starts_with("lanehop (" + number + ") ")) << changes.out.substr(0, 200);

  // The licences: Debian's machine-readable copyright, the code's and the assets' own.
  std::string copyright = ReadFile(p / "share/doc/lanehop/copyright");
  EXPECT_TRUE(copyright.starts_with("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
      << copyright.substr(0, 200);
  for (const char* stanza : {"\nFiles: *\n", "\nFiles: assets/*\n", "\nLicense: Expat\n", "\nLicense: CC-BY-4.0\n"})
    EXPECT_NE(copyright.find(stanza), std::string::npos) << stanza;
  EXPECT_NE(metainfo.find("<project_license>MIT AND CC-BY-4.0</project_license>"), std::string::npos) << metainfo;

  // The metainfo, its desktop entry and its icon hold together as an installed tree.
  if (std::system("command -v appstreamcli >/dev/null 2>&1") != 0)
    FAIL() << "appstreamcli is not installed: run scripts/setup.sh";
  ProcessResult tree = RunShell("appstreamcli validate-tree --no-net " + Quote(Prefix()), scratch.Path());
  EXPECT_EQ(tree.exitCode, 0) << tree.out << tree.err;
}

}  // namespace
}  // namespace lhtest
