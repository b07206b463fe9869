/*
 * Builds the list of candidate directories, probes them in order and returns a result that never
 * carries both a root and an error.
 */
#include "app/AssetLookup.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/Executable.h"
#include "platform/Log.h"

#ifndef LH_DEFAULT_ASSETS
#define LH_DEFAULT_ASSETS "assets"
#endif
#ifndef LH_INSTALLED_ASSETS
#define LH_INSTALLED_ASSETS "../share/games/lanehop"
#endif

namespace lh::app {
namespace {

bool HoldsLevel(const std::string& dir) {
  // stat follows symbolic links, so a link to a regular file counts; a directory of that name or a
  // failed stat does not.
  struct stat st {};
  return ::stat((std::filesystem::path(dir) / "level.json").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

AssetLookup FindAssetRoot(const std::string& given, const std::vector<std::string>& places) {
  if (!given.empty()) return {given, ""};
  std::string tried;
  for (const std::string& place : places) {
    if (HoldsLevel(place)) return {place, ""};
    tried += (tried.empty() ? "" : ", ") + place;
  }
  if (tried.empty()) tried = "nowhere";
  return {"", "Cannot find the game's assets (a directory with level.json); tried " + tried +
                  "; give the directory with --assets DIR"};
}

std::vector<std::string> AssetPlaces() {
  std::vector<std::string> places;
  // An absolute LH_INSTALLED_ASSETS would replace exeDir in the join; the default turns /opt/games
  // into /opt/share/games/lanehop, by text alone.
  if (std::string exeDir = ExecutableDirectory(); !exeDir.empty())
    places.push_back((std::filesystem::path(exeDir) / LH_INSTALLED_ASSETS).lexically_normal().string());
  // A relative path here, like the default, depends on the working directory.
  places.push_back(LH_DEFAULT_ASSETS);
  return places;
}

AssetLookup FindGameAssets(const Options& options) {
  AssetLookup found = FindAssetRoot(options.assets, AssetPlaces());
  if (found) Log::Info("Assets from " + found.root);
  return found;
}

}  // namespace lh::app
