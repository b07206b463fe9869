// Finding the game's assets: given on the command line, installed beside the program, or the
// source tree of a developer build.
#pragma once

#include <string>
#include <vector>

#include "app/Options.h"

namespace lh::app {

struct AssetLookup {
  std::string root;   // the assets directory; empty when none was found
  std::string error;  // then one line naming every place tried
  explicit operator bool() const { return !root.empty(); }
};

// `given` (--assets) wins as it is: the user meant it, and --level may name the level.
// Otherwise the first of `places` that holds level.json: a stray folder without the level is
// passed over, so the search goes on to the next place.
AssetLookup FindAssetRoot(const std::string& given, const std::vector<std::string>& places);

// The places an installed or a developer build looks, in order: `<dir of the executable>/
// ../share/games/lanehop` (P/games/lanehop finds P/share/games/lanehop, as Debian lays out its
// games), then the source tree's assets/.
std::vector<std::string> AssetPlaces();

// The game's assets for these options; logs where they were found.
AssetLookup FindGameAssets(const Options& options);

}  // namespace lh::app
