// Which game folders may include which. The layers keep the engine, the backends and the program
// apart (cmake/Layers.cmake); inside the game, this table is the direction: an include from one
// folder into another that the table does not list fails here, naming the edge, so a new edge
// is a decision made in this file. An edge no include uses any more fails too, so the table
// stays what the code does.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/Process.h"

namespace {

namespace fs = std::filesystem;
using Table = std::map<std::string, std::set<std::string>>;

// Everyone may reach the rules' singletons: GameManager (gameflow: the stage, the score, the
// save record), MainPlayer and Jump (player), UIManager (ui) and AudioManager (audio). The other
// edges are named with what they are for.
const Table kAllowed = {
    // The run's reset and the save record touch the hero, its jumps, the pickups, the spawner,
    // the skins and the screens; the record's bytes are the save file's.
    {"gameflow", {"audio", "combat", "persistence", "player", "shop", "spawning", "ui"}},
    // Enemies and obstacles move with a Movement and hurt the hero.
    {"combat", {"audio", "gameflow", "movement", "player", "ui"}},
    // The hero's body is an InteractiveBody, it moves lanes with a Movement and wears a skin
    // from the shop (IShopCustomer).
    {"player", {"audio", "combat", "gameflow", "movement", "shop", "ui"}},
    // Spawners send out enemies (Damage) that move with a Movement.
    {"spawning", {"combat", "gameflow", "movement", "player", "ui"}},
    // Movements speed up with the enemy spawner's pace.
    {"movement", {"gameflow", "spawning"}},
    {"shop", {"gameflow", "player", "ui"}},
    // The save notice asks the save file whether the last save held.
    {"ui", {"audio", "gameflow", "persistence", "player"}},
    {"audio", {"gameflow", "player", "ui"}},
    {"scenery", {"gameflow"}},
    // Game feel only watches: hits and pickups (combat), the scroll it speeds up (scenery), the
    // spawner's pace.
    {"feedback", {"combat", "gameflow", "player", "scenery", "spawning", "ui"}},
};

// The folder of a quoted include on `line` ("ui" for `#include "ui/UIManager.h"`), or "".
std::string IncludedFolder(const std::string& line) {
  size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return "";
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return "";
  at = line.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos || line[at] != '"') return "";
  size_t slash = line.find_first_of("/\"", at + 1);
  if (slash == std::string::npos || line[slash] != '/') return "";
  return line.substr(at + 1, slash - at - 1);
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, separator);)
    if (!part.empty()) parts.push_back(part);
  return parts;
}

// Every way the folders under `src` break `allowed`, one line each. `folders` are the game's
// folders as the build found them; an include may also lead to `persistence`, a layer of its
// own the game stands on.
std::vector<std::string> EdgeProblems(const fs::path& src, const std::vector<std::string>& folders, const Table& allowed) {
  std::vector<std::string> problems;
  std::set<std::string> targets(folders.begin(), folders.end());
  targets.insert("persistence");
  std::map<std::string, std::set<std::string>> used;
  for (const std::string& folder : folders) {
    auto row = allowed.find(folder);
    if (row == allowed.end()) {
      problems.push_back("src/" + folder + " is a game folder with no row in the table of allowed edges: add one naming the folders it may include");
      continue;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(src / folder))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      std::ifstream in(file);
      int number = 0;
      for (std::string line; std::getline(in, line);) {
        ++number;
        const std::string to = IncludedFolder(line);
        if (to.empty() || to == folder || !targets.count(to)) continue;
        used[folder].insert(to);
        if (!row->second.count(to))
          problems.push_back("new edge " + folder + " -> " + to + " (src/" + folder + "/" + file.filename().string() + ":" +
                             std::to_string(number) + " " + line + "): add it to the table of allowed edges if the design wants it");
      }
    }
  }
  for (const auto& [from, tos] : allowed)
    for (const std::string& to : tos)
      if (!used[from].count(to)) problems.push_back("edge " + from + " -> " + to + " is allowed but no include uses it: take it out of the table");
  return problems;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(LayeringFolderEdges, TheGameFoldersIncludeOneAnotherOnlyAlongTheTable) {
  const std::vector<std::string> folders = Split(LH_GAME_FOLDERS, ',');
  ASSERT_FALSE(folders.empty());
  EXPECT_EQ(Lines(EdgeProblems(fs::path(LH_SOURCE_DIR) / "src", folders, kAllowed)), "");
}

// The check itself, on a scratch tree of two folders.
TEST(LayeringFolderEdges, ANewEdgeAMissingRowAndAnUnusedEdgeAreEachNamed) {
  struct Case {
    const char* what;
    const char* lightsInclude;  // the include line in src/lights/Lamp.cpp
    Table allowed;
    std::vector<std::string> problems;
  };
  const std::vector<Case> cases = {
      {"an edge the table lists", "#include \"power/Grid.h\"", {{"lights", {"power"}}, {"power", {}}}, {}},
      {"includes of the folder itself, the engine and the save file are no edges",
       "#include \"lights/Lamp.h\"\n#include \"platform/World.h\"\n#include <vector>",
       {{"lights", {}}, {"power", {}}},
       {}},
      {"a new edge names both folders, the file and the line",
       "#include \"platform/World.h\"\n  #include \"power/Grid.h\"",
       {{"lights", {}}, {"power", {}}},
       {"new edge lights -> power (src/lights/Lamp.cpp:2   #include \"power/Grid.h\"): add it to the table of allowed edges if the design wants it"}},
      {"a folder with no row", "", {{"lights", {}}},
       {"src/power is a game folder with no row in the table of allowed edges: add one naming the folders it may include"}},
      {"an edge no include uses", "", {{"lights", {"power"}}, {"power", {}}},
       {"edge lights -> power is allowed but no include uses it: take it out of the table"}},
  };
  lhtest::ScratchDir scratch("folder-edges");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(scratch / "src");
    fs::create_directories(scratch / "src/lights");
    fs::create_directories(scratch / "src/power");
    std::ofstream(scratch / "src/lights/Lamp.cpp") << c.lightsInclude << "\n";
    std::ofstream(scratch / "src/power/Grid.h") << "#pragma once\n";
    EXPECT_EQ(Lines(EdgeProblems(scratch / "src", {"lights", "power"}, c.allowed)), Lines(c.problems));
  }
}

}  // namespace
