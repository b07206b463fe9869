// Loads a level file (JSON, comments allowed) into a world: scene objects with their
// children, transforms, tags, active flags and components with authored fields, and the
// templates that the game clones. A wrong class, field, type or reference stops loading
// with one error line naming the file, the object path and the field; nothing of a failed
// level stays in the world.
//
//   {
//     "objects": [
//       { "name": "Player", "tag": "Player", "position": [-6.5, -1.03],
//         "components": [ { "class": "SpriteDisplay", "sprite": "sprites/player.svg" },
//                         { "class": "MainPlayer", "hitPoints": 100 } ],
//         "children": [ ... ] },
//       { "name": "Canvas", "children": [ { "include": "ui/hud.json" } ] }
//     ],
//     "templates": [ { "name": "EnemyMoney", "path": "Enemies/EnemyMoney", "components": [ ... ] } ]
//   }
//
// Field values: numbers, booleans and strings as JSON; vectors as [x, y] or [x, y, z];
// colours as [r, g, b(, a)] or "#RRGGBB(AA)"; enums by member name; objects, transforms and
// components by object path ("Canvas/HUD/Score"; inside a template, paths start at the
// template's own root); templates by name or catalogue path; sprites and sounds by file path
// under the assets directory; button calls as {"target": path, "call": "Class.Operation", "arg": value}.
//
// Includes: an entry { "include": "ui/hud.json" } in "objects", "templates" or "children"
// stands for the contents of that file: one object, or a list of objects (entries that may
// include in turn), built where the entry stands. The path is relative to the assets
// directory and stays inside it (no absolute path, no "..", no link leading out). A file is
// checked as strictly as the level, and its errors name it. Includes nest at most
// kMaxIncludeDepth files deep and never in a cycle; the level and its includes together are
// at most kMaxFileBytes of text, and no file nests its JSON deeper than kMaxNesting.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lh {

class World;
class SceneObject;

struct LoadResult {
  bool ok = false;
  std::string error;                 // the one error line, when not ok
  std::vector<SceneObject*> roots;   // the level's root objects, in file order
  bool unreadable = false;           // not ok because the file itself cannot be read, whatever it holds
  explicit operator bool() const { return ok; }
};

class LevelLoader {
 public:
  static constexpr size_t kMaxFileBytes = size_t{16} << 20;
  static constexpr int kMaxNesting = 64;       // arrays and objects inside each other, per file
  static constexpr int kMaxIncludeDepth = 8;   // files including files

  // Reads the file and loads it; asset paths are relative to the world's asset root.
  static LoadResult LoadFile(World& world, const std::string& path);
  // Loads level text; `fileName` is used in messages.
  static LoadResult LoadText(World& world, std::string_view text, std::string_view fileName);
  // Whether the level file would load, checked in a world of its own with the assets under
  // `assetRoot`, no creation hook run and nothing logged: the error line, or empty when it
  // loads. `usable`, when given, then looks at the level built (its root objects, fields set,
  // nothing started) for what a program needs of it: its complaint, or empty.
  using Usable = std::function<std::string(const std::vector<SceneObject*>& roots)>;
  static std::string Check(const std::string& assetRoot, const std::string& path, const Usable& usable = {});

 private:
  static LoadResult Build(World& world, std::string_view text, std::string_view fileName, bool activate,
                          const Usable& usable = {});
};

// Reads a file that comes from outside the game (a level, an included file, a script): only a
// regular file of at most `maxBytes`, opened without blocking, so a FIFO, a device or a
// directory is refused instead of hanging or reading forever. `what` names it in the error
// ("level file"): "<path>: cannot open the level file: No such file or directory".
bool ReadInputFile(const std::string& path, std::string_view what, size_t maxBytes, std::string& text,
                   std::string& error);

}  // namespace lh
