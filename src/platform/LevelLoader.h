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
//         "children": [ ... ] }
//     ],
//     "templates": [ { "name": "EnemyMoney", "path": "Enemies/EnemyMoney", "components": [ ... ] } ]
//   }
//
// Field values: numbers, booleans and strings as JSON; vectors as [x, y] or [x, y, z];
// colours as [r, g, b(, a)] or "#RRGGBB(AA)"; enums by member name; objects, transforms and
// components by object path ("Canvas/HUD/Score"; inside a template, paths start at the
// template's own root); templates by name or catalogue path; sprites and sounds by file path
// under the assets directory; button calls as {"target": path, "call": "Class.Operation", "arg": value}.
#pragma once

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
  explicit operator bool() const { return ok; }
};

class LevelLoader {
 public:
  // Reads the file and loads it; asset paths are relative to the world's asset root.
  static LoadResult LoadFile(World& world, const std::string& path);
  // Loads level text; `fileName` is used in messages.
  static LoadResult LoadText(World& world, std::string_view text, std::string_view fileName);
};

}  // namespace lh
