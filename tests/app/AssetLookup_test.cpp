// Where the game looks for its assets: --assets first, then beside the program, then the
// source tree; only a directory that holds level.json counts.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/AssetLookup.h"
#include "support/Process.h"

namespace lhtest {
namespace {

using lh::app::AssetPlaces;
using lh::app::FindAssetRoot;
namespace fs = std::filesystem;

class AppAssetLookupTest : public ::testing::Test {
 protected:
  AppAssetLookupTest() : scratch("asset-lookup") {
    for (const char* dir : {"empty", "installed", "source", "odd/level.json"}) fs::create_directories(scratch / dir);
    WriteFile(scratch / "installed/level.json", "{}");
    WriteFile(scratch / "source/level.json", "{}");
  }
  std::string At(const std::string& name) const { return (scratch / name).string(); }
  ScratchDir scratch;
};

TEST_F(AppAssetLookupTest, TakesTheFirstPlaceThatHoldsTheLevel) {
  EXPECT_EQ(FindAssetRoot("", {At("installed"), At("source")}).root, At("installed"));
  // Missing, empty, and a level.json that is no file: all passed over.
  EXPECT_EQ(FindAssetRoot("", {At("missing"), At("empty"), At("odd"), At("source")}).root, At("source"));
}

TEST_F(AppAssetLookupTest, TheAssetsOptionWinsAsGiven) {
  // Even without a level: --level may name one elsewhere, and the loader says if it is missing.
  EXPECT_EQ(FindAssetRoot(At("empty"), {At("installed")}).root, At("empty"));
}

TEST_F(AppAssetLookupTest, WhenNothingHoldsTheLevelOneLineNamesEveryPlaceTried) {
  lh::app::AssetLookup none = FindAssetRoot("", {At("missing"), At("empty")});
  EXPECT_FALSE(none);
  EXPECT_EQ(none.error, "Cannot find the game's assets (a directory with level.json); tried " + At("missing") + ", " +
                            At("empty") + "; give the directory with --assets DIR");
  EXPECT_EQ(none.error.find('\n'), std::string::npos);
}

TEST(AppAssetPlaces, AreBesideTheProgramThenTheSourceTree) {
  // This test program is build/tests/lanehop_tests: an installed game is P/games/lanehop.
  std::vector<std::string> places = AssetPlaces();
  ASSERT_EQ(places.size(), 2u);
  fs::path self = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(places[0], (self.parent_path().parent_path() / "share/games/lanehop").string());
  EXPECT_EQ(places[1], std::string(LH_SOURCE_DIR) + "/assets");
}

}  // namespace
}  // namespace lhtest
