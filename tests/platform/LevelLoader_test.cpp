// The level file: what it builds, the order of creation, and its error lines.
#include "support/WorldFixture.h"

#include <sys/stat.h>

#include <filesystem>

#include "support/Process.h"

#include "platform/Rendering.h"
#include "platform/Ui.h"

namespace lhtest {
namespace {

using lh::Concat;
using lh::SceneObject;

// Feeds level text and files to the loader and checks the objects built, the order of the hooks
// and the single error line that a bad level gives. Levels passed to Load appear as test.json in
// messages, while the tests of includes and file kinds write to a scratch directory and call
// LevelLoader::LoadFile. Table tests reuse one world, so each round clears the log and must leave
// no objects for the next. The last tests load valid levels that would grow or recurse without
// end, and check that a limit stops them.
class PlatformLoading : public WorldTest {};

// `pairs` objects, each in the "children" of the one before, around `innermost` (entries of the
// last one's children): 2 x `pairs` arrays and objects deep, and what `innermost` adds. Brackets
// in its comments are text, not nesting.
std::string ChildChain(std::string_view prefix, int pairs, std::string_view innermost) {
  std::string text;
  // Each round opens one object and one array. With prefix "N" and 2 pairs this gives N0 with N1
  // inside it, 4 levels deep. The brackets in the comment would upset a counter that does not skip
  // comments.
  for (int i = 0; i < pairs; ++i) text += Concat(R"({ "name": ")", prefix, i, R"(", /* ]] */ "children": [ )");
  text += innermost;
  for (int i = 0; i < pairs; ++i) text += " ] }";
  return text;
}

// Covers many field kinds in one level. Game refers to Player, which stands later in the file, so
// names must resolve whatever the order. Bullet's target is its own child, which has to resolve
// inside the template.
constexpr const char* kLevel = R"({
  // Comments are allowed.
  "templates": [
    { "name": "Bullet", "path": "Shots/Bullet", "tag": "Shot",
      "components": [ { "class": "Probe", "target": "Bullet/Trail", "number": 3 } ],
      "children": [ { "name": "Trail" } ] }
  ],
  "objects": [
    { "name": "Game", "position": [1, 2], "rotation": 90, "scale": 2,
      "components": [
        { "class": "Probe", "number": -4, "speed": 2.5, "flag": true, "text": "hi", "offset": [1, 2, 3],
          "tint": "#FF000080", "target": "Player", "anchor": "Game/Gun", "peer": "Player",
          "channel": "Game/Gun", "spawn": "Shots/Bullet", "sound": "sounds/beep.wav",
          "numbers": [1, 2], "targets": ["Player", null],
          "call": { "target": "Player", "call": "Probe.PokeWith", "arg": 5 } }
      ],
      "children": [ { "name": "Gun", "active": false,
                      "components": [ { "class": "AudioChannel", "volume": 0.5 } ] } ] },
    { "name": "Player", "tag": "Player",
      "components": [ { "class": "Probe" },
                      { "class": "SpriteDisplay", "sprite": "sprites/dot.svg", "color": [0, 1, 0] },
                      { "class": "Collider2D", "shape": "Circle", "radius": 0.4, "enabled": false } ] }
  ]
})";

TEST_F(PlatformLoading, BuildsObjectsFieldsReferencesAndTemplates) {
  lh::LoadResult result = Load(kLevel);
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_EQ(result.roots.size(), 2u);
  SceneObject& game = *result.roots[0];
  SceneObject& player = *result.roots[1];
  // A position of two numbers leaves z at 0, and the single scale number below fills all three
  // axes.
  EXPECT_EQ(game.GetTransform().Position(), glm::vec3(1, 2, 0));
  EXPECT_NEAR(game.GetTransform().RotationZ(), 90.0f, 1e-4f);
  EXPECT_EQ(game.GetTransform().LocalScale(), glm::vec3(2));
  EXPECT_EQ(player.Tag(), "Player");

  Probe& p = *game.GetComponent<Probe>();
  EXPECT_EQ(p.number, -4);
  EXPECT_FLOAT_EQ(p.speed, 2.5f);
  EXPECT_TRUE(p.flag);
  EXPECT_EQ(p.text, "hi");
  EXPECT_EQ(p.offset, glm::vec3(1, 2, 3));
  // The last two hex digits of #FF000080 are alpha: 80 is 128, so 128/255, about 0.5.
  EXPECT_NEAR(p.tint.a, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(p.target.Get(), &player);
  // Gun is authored inactive, yet the path "Game/Gun" still resolves to it.
  EXPECT_EQ(p.anchor.Get(), game.GetTransform().Find("Gun"));
  EXPECT_EQ(p.peer.Get(), player.GetComponent<Probe>());
  ASSERT_TRUE(p.channel);
  EXPECT_FLOAT_EQ(p.channel->Volume(), 0.5f);
  ASSERT_TRUE(p.sound);
  EXPECT_NEAR(p.sound->Length(), 0.25f, 1e-6f);
  // The asset's name is the file name without its directory and extension.
  EXPECT_EQ(p.sound->Name(), "beep");
  EXPECT_EQ(p.numbers, (std::vector<int32_t>{1, 2}));
  ASSERT_EQ(p.targets.size(), 2u);
  // A null in the list keeps its place as an empty handle, so the size above is 2 and not 1.
  EXPECT_FALSE(p.targets[1]);

  auto* sprite = player.GetComponent<lh::SpriteDisplay>();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->sprite->Name(), "dot");
  // Three numbers make an opaque colour: alpha is filled in as 1.
  EXPECT_EQ(sprite->color, lh::Color(0, 1, 0, 1));
  EXPECT_FALSE(player.GetComponent<lh::Collider2D>()->Enabled());
  EXPECT_FALSE(game.GetTransform().Find("Gun")->Object().ActiveSelf());

  // The template is in the catalogue, untouched by hooks; its own handles point inside it.
  lh::Template bullet = world.GetAssets().LoadTemplate("Shots/Bullet");
  ASSERT_TRUE(bullet);
  EXPECT_TRUE(p.spawn == bullet);
  SceneObject* shot = world.Clone(bullet, {0, 0, 0});
  EXPECT_EQ(shot->Name(), "Bullet(Clone)");
  // The clone is called "Bullet(Clone)", but the handle written as "Bullet/Trail" follows to the
  // clone's own Trail, not the template's.
  EXPECT_EQ(shot->GetComponent<Probe>()->target.Get(), &shot->GetTransform().Find("Trail")->Object());
  EXPECT_EQ(shot->GetComponent<Probe>()->number, 3);

  // Buttons call what the level binds.
  p.call.Invoke();
  // The list also holds the create events of the load and of the clone, so the test searches it
  // instead of comparing the whole.
  EXPECT_TRUE(std::find(events.begin(), events.end(), "Player.poke 5") != events.end());
}

TEST_F(PlatformLoading, CreationHooksRunInFileOrderAfterEveryObjectExists) {
  bool sawPlayerFromGame = false;
  lh::LoadResult result = Load(R"({"objects": [
      { "name": "First", "components": [ { "class": "Probe", "target": "Second" } ] },
      { "name": "Second", "components": [ { "class": "Probe" } ],
        "children": [ { "name": "Inner", "components": [ { "class": "Probe" } ] } ] } ]})");
  ASSERT_TRUE(result.ok) << result.error;
  sawPlayerFromGame = result.roots[0]->GetComponent<Probe>()->target.Get() == result.roots[1];
  EXPECT_TRUE(sawPlayerFromGame);
  // Depth first in file order: a parent, then its children, then the next root.
  EXPECT_EQ(TakeEvents(), "First.create Second.create Inner.create");
  Step();
  // The three start hooks run before the first frame hook, so an object's first frame can rely on
  // its neighbours having started.
  EXPECT_EQ(TakeEvents(), "First.start Second.start Inner.start First.frame Second.frame Inner.frame");
}

TEST_F(PlatformLoading, MistakesStopWithOneLineNamingFileObjectAndField) {
  struct Case {
    std::string level;
    std::string error;
  };
  // Only the start of each message is compared, so an entry may stop early, as the one for the
  // absent sound does. The numbers sit just past a limit: 3000000000 is above the int32 maximum of
  // 2147483647, -1e39 is beyond a float's range of about 3.4e38, and 1e999 is beyond a double's.
  // In the parse error, column 30 is the closing bracket after the trailing comma.
  const Case cases[] = {
      {R"({"objects": [ {"name": "A", "components": [ {"class": "Nope"} ]} ]})",
       R"(test.json: object "A": unknown class "Nope")"},
      {R"({"objects": [ {"name": "A", "components": [ {"class": "Probe", "numbr": 1} ]} ]})",
       R"(test.json: object "A": Probe field "numbr": Probe has no such field)"},
      {R"({"objects": [ {"name": "A", "components": [ {"class": "Probe", "number": 3.9} ]} ]})",
       R"(test.json: object "A": Probe field "number": expected a whole number, got 3.9)"},
      {R"({"objects": [ {"name": "A", "components": [ {"class": "Probe", "number": true} ]} ]})",
       R"(test.json: object "A": Probe field "number": expected a whole number, got true)"},
      {R"({"objects": [ {"name": "A", "components": [ {"class": "Probe", "number": 3000000000} ]} ]})",
       R"(test.json: object "A": Probe field "number": 3000000000 is out of range)"},
      {R"({"objects": [ {"name": "A", "children": [ {"name": "B", "components": [ {"class": "Probe", "target": "A/C"} ]} ]} ]})",
       R"(test.json: object "A/B": Probe field "target": no object "A/C")"},
      {R"({"objects": [ {"name": "A", "components": [ {"class": "Probe", "peer": "B"} ]}, {"name": "B"} ]})",
       R"(test.json: object "A": Probe field "peer": object "B" has no Probe)"},
      {R"({"objects": [ {"name": "A", "components": [ {"class": "Probe", "channel": "A"} ]} ]})",
       R"(test.json: object "A": Probe field "channel": object "A" has no AudioChannel)"},
      {R"({"objects": [ {"name": "A", "components": [ {"class": "Probe", "numbers": [1, "x"]} ]} ]})",
       R"(test.json: object "A": Probe field "numbers[1]": expected a whole number, got "x")"},
      {R"({"objects": [ {"name": "A", "components": [ {"class": "Probe", "spawn": "Ghost"} ]} ]})",
       R"(test.json: object "A": Probe field "spawn": no template named "Ghost")"},
      {R"({"objects": [ {"name": "A", "components": [ {"class": "Probe", "sound": "sounds/none.wav"} ]} ]})",
       "test.json: object \"A\": Probe field \"sound\": sound file "},
      {R"({"objects": [ {"name": "A", "components": [ {"class": "Collider2D", "shape": "Hexagon"} ]} ]})",
       R"(test.json: object "A": Collider2D field "shape": expected one of Box, Circle, got "Hexagon")"},
      {R"({"objects": [ {"name": "A", "components": [ {"class": "Probe", "call": {"target": "A", "call": "Probe.Poke", "arg": 1}} ]} ]})",
       R"(test.json: object "A": Probe field "call": Probe.Poke takes no argument)"},
      {R"({"objects": [ {"name": "A", "components": [ {"class": "Probe", "call": {"target": "A", "call": "Probe.Fly"}} ]} ]})",
       R"(test.json: object "A": Probe field "call": Probe has no operation "Fly")"},
      {R"({"objects": [ {"name": "A", "components": [ {"class": "Animator", "clips": [ {"trigger": "Death", "speed": 2} ]} ]} ]})",
       R"(test.json: object "A": Animator field "clips[0].speed": Animator has no such field)"},
      {R"({"templates": [ {"name": "T", "components": [ {"class": "Probe", "target": "Level"} ]} ], "objects": [ {"name": "Level"} ]})",
       R"(test.json: object "T": Probe field "target": no object "Level" inside template "T")"},
      {R"({"objects": [ {"name": "A", "position": [1]} ]})",
       R"(test.json: object "A": "position" must be [x, y] or [x, y, z], not an array)"},
      {R"({"objects": [ {"name": "A", "colour": 1} ]})", R"(test.json: object "A": unknown key "colour")"},
      {R"({"objects": [ {"components": []} ]})", R"(test.json: entry [0] of "objects": every object needs a "name")"},
      {R"({"objects": [ {"name": "A"}, ]})", "test.json: parse error at line 1, column 30"},
      // Which entry is wrong, wherever it stands.
      {R"({"objects": [ {"name": "A"}, 5 ]})", R"(test.json: entry [1] of "objects" must be a JSON object, not 5)"},
      {R"({"objects": [ {"name": "A", "children": [ {"name": "B"}, "C" ]} ]})",
       R"(test.json: object "A": entry [1] of "children" must be a JSON object, not "C")"},
      {R"({"objects": [ {"name": "A", "components": [ [] ]} ]})",
       R"(test.json: object "A": entry [0] of "components" must be a JSON object, not an array)"},
      // Numbers too large for a double, or for the float a field holds.
      {R"({"objects": [ {"name": "A", "position": [1e999, 0]} ]})", "test.json: number overflow parsing '1e999'"},
      {R"({"objects": [ {"name": "A", "components": [ {"class": "Probe", "speed": -1e39} ]} ]})",
       R"(test.json: object "A": Probe field "speed": -1e+39 is out of range)"},
      {R"({"objects": [ {"name": "A", "rotation": 1e300} ]})", R"(test.json: object "A": "rotation": 1e+300 is out of range)"},
      // Deep nesting stops at the limit, however deep the file goes.
      {R"({"objects": [ {"name": "A", "components": [ {"class": "Probe", "numbers": )" + std::string(10000, '[') +
           std::string(10000, ']') + "} ] } ] }",
       "test.json: arrays and objects nest deeper than 64 levels"},
      // Text from the file is quoted on one line, and cut short.
      {R"({"objects": [ {"name": "A", "bad\nkey": 1} ]})", R"(test.json: object "A": unknown key "bad\x0akey")"},
      {R"({"objects": [ {"name": "A", "active": ")" + std::string(5000, 'x') + R"("} ]})",
       R"(test.json: object "A": "active" must be true or false, not ")" + std::string(80, 'x') + "...\""},
  };
  for (const Case& c : cases) {
    // Cut short because one level carries 20,000 brackets and another a 5,000-letter value.
    SCOPED_TRACE(c.level.substr(0, 200));
    // Without this the count of one error below would include the lines of earlier cases.
    log.Clear();
    lh::LoadResult result = Load(c.level);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error.substr(0, c.error.size()), c.error);
    // Holds for the 5,000-letter value too, since quoted text is cut at 80 characters.
    EXPECT_LT(result.error.size(), 400u);
    EXPECT_EQ(result.error.find('\n'), std::string::npos);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(TakeEvents(), "");  // nothing of a failed level was created
    // A refused level leaves the world empty, which also gives the next case a clean start.
    EXPECT_EQ(world.ObjectCount(), 0u);
  }
}

TEST_F(PlatformLoading, ArraysAndObjectsNestAtMost64LevelsCountingNoBracketInACommentOrString) {
  const std::string deepLine = "test.json: arrays and objects nest deeper than 64 levels";
  const std::string parsed = R"(test.json: unknown key "deep" at the top)";  // read to the end, then refused
  // A level `levels` deep in arrays alone, objects alone, or both in turn (one that loads).
  auto arrays = [](int levels) {
    // The outer object is level 1 and the arrays add levels - 1: for 64 that is 1 + 63. The
    // brackets in both comments come on top and must not count.
    return Concat("{ // [[[[\n  \"objects\": [], \"deep\": ", std::string(levels - 1, '['), " /* [[ */ ",
                  std::string(levels - 1, ']'), " }");
  };
  auto objects = [](int levels) {
    std::string text = R"({ "objects": [], "deep": )";
    // The outer object and the innermost {} are two levels, and the loop adds levels - 2 between
    // them: 1 + 62 + 1 for 64. The key itself contains brackets, which a counter must skip because
    // they are inside a string.
    for (int i = 2; i < levels; ++i) text += R"({ /* { */ "a{[": )";
    return text + "{}" + std::string(levels - 2, '}') + " }";
  };
  auto mixed = [](int levels) {
    // The outer object and the "objects" array take two levels and each pair adds two more, so an
    // odd depth needs a single leaf object to come out exactly. 63 is 2 + 30 pairs + the leaf, 64
    // is 2 + 31 pairs.
    const bool leaf = levels % 2;
    return Concat("{ // {{\n  \"objects\": [ ",
                  ChildChain("N", (levels - 2 - leaf) / 2, leaf ? R"({ "name": "Leaf" })" : ""), " ] }");
  };
  struct Case {
    std::string level;
    std::string error;  // empty: it loads
  };
  std::vector<Case> cases;
  // One below the limit, exactly at it and one above. 64 itself must still be accepted.
  for (int levels : {63, 64, 65}) {
    const bool over = levels > lh::LevelLoader::kMaxNesting;
    cases.push_back({arrays(levels), over ? deepLine : parsed});
    cases.push_back({objects(levels), over ? deepLine : parsed});
    cases.push_back({mixed(levels), over ? deepLine : ""});
  }
  // Whichever fault comes first in the text is the one named.
  cases.push_back({R"({ "objects": [ 1 2 )" + std::string(100, '['), "test.json: parse error at line 1, column 18"});
  // The brackets come before the stray "1 2" here, so the depth is reported. In the case above the
  // order is reversed and the parse error at the 2, column 18, wins.
  cases.push_back({R"({ "deep": )" + std::string(100, '[') + " 1 2", deepLine});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.level.substr(0, 60) + " ... " + std::to_string(c.level.size()) + " chars");
    log.Clear();
    lh::LoadResult result = Load(c.level);
    if (c.error.empty()) {
      EXPECT_TRUE(result.ok) << result.error;
      // Both depths that load give the same count: 30 pairs and a leaf at 63, 31 pairs at 64.
      EXPECT_EQ(world.ObjectCount(), 31u);
    } else {
      EXPECT_FALSE(result.ok);
      EXPECT_EQ(result.error.substr(0, c.error.size()), c.error);
      // The whole log is compared: the line returned to the caller is the line logged, and it is
      // logged once.
      EXPECT_EQ(log.Errors(), std::vector<std::string>{result.error});
      EXPECT_EQ(world.ObjectCount(), 0u);
    }
    std::vector<SceneObject*> roots;
    // The roots are gathered in a list of their own first, so the loop below does not walk
    // something that DestroyNow changes.
    world.Roots(roots);
    for (SceneObject* o : roots) world.DestroyNow(*o);
  }
}

TEST_F(PlatformLoading, OnlyAPlainFileOfSaneSizeIsRead) {
  ScratchDir scratch("loader-files");
  std::string fifo = (scratch / "fifo.json").string(), big = (scratch / "big.json").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The comma operator runs WriteFile first and then passes on big: resize_file needs an existing
  // file. It grows the two-byte file to one byte over the limit without writing megabytes of
  // content.
  std::filesystem::resize_file((WriteFile(scratch / "big.json", "{}"), big), lh::LevelLoader::kMaxFileBytes + 1);
  const std::pair<std::string, std::string> cases[] = {
      {"/nonexistent/level.json", "/nonexistent/level.json: cannot open the level file: No such file or directory"},
      {scratch.Path().string(), scratch.Path().string() + ": the level file is a directory"},
      {fifo, fifo + ": the level file is not a regular file"},  // would block forever if opened to read
      {"/dev/zero", "/dev/zero: the level file is not a regular file"},  // would read without end
      {big, big + ": the level file is larger than 16 MB"},
  };
  for (const auto& [path, error] : cases) {
    SCOPED_TRACE(path);
    log.Clear();
    lh::LoadResult result = lh::LevelLoader::LoadFile(world, path);
    EXPECT_FALSE(result.ok);
    // Compared in full, unlike the tables that check only how a message begins.
    EXPECT_EQ(log.Errors(), std::vector<std::string>{error});
  }
}

// Levels that include other files, in a scratch assets directory.
class PlatformIncludes : public WorldTest {
 protected:
  PlatformIncludes() : scratch("includes"), assets((scratch / "assets").string()) {
    std::filesystem::create_directories(scratch / "assets/ui/panels");
    std::filesystem::create_directories(scratch / "assets/parts");
    // Include paths are resolved against this root, so it has to be set before a level is loaded.
    world.GetAssets().SetRoot(assets);
  }
  void Write(const std::string& path, const std::string& text) { WriteFile(assets + "/" + path, text); }
  lh::LoadResult LoadLevel(const std::string& text) {
    // The level lies inside the assets directory, which is what allows an included file to name it
    // and form a cycle. Each call overwrites the previous level.
    Write("level.json", text);
    return lh::LevelLoader::LoadFile(world, assets + "/level.json");
  }

  // Must be declared before assets: members are initialised in the order of declaration, and
  // assets is built from this path.
  ScratchDir scratch;
  std::string assets;
};

TEST_F(PlatformIncludes, BuildTheirObjectsWhereTheIncludeStands) {
  Write("ui/hud.json", R"(// one object
    { "name": "HUD", "children": [ { "name": "Score", "components": [ { "class": "Probe", "target": "Game" } ] } ] })");
  Write("ui/menus.json", R"([ { "name": "Main" }, { "include": "ui/panels/end.json" } ])");
  Write("ui/panels/end.json", R"({ "name": "End", "active": false })");
  Write("parts/shot.json", R"([ { "name": "Shot", "path": "Shots/Shot", "components": [ { "class": "Probe", "number": 7 } ] } ])");
  lh::LoadResult result = LoadLevel(R"({
    "templates": [ { "include": "parts/shot.json" } ],
    "objects": [
      { "name": "Game", "components": [ { "class": "Probe", "target": "Canvas/HUD/Score", "spawn": "Shot" } ] },
      { "name": "Canvas", "children": [ { "include": "ui/hud.json" }, { "include": "ui/menus.json" } ] } ]})");
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_EQ(result.roots.size(), 2u);
  std::vector<std::string> children;
  for (lh::Transform* t : result.roots[1]->GetTransform().Children()) children.push_back(t->Object().Name());
  // Included objects take the place of the include entry itself, with no wrapper object around
  // them. HUD comes from a file with one object, Main from a list, and End from a further include
  // inside that list.
  EXPECT_EQ(children, (std::vector<std::string>{"HUD", "Main", "End"}));
  // Find by name passes over inactive objects, although the list of children above does contain
  // End.
  EXPECT_FALSE(world.Find("End")) << "authored inactive";
  // References cross files both ways, and creation follows the order of the text.
  SceneObject& score = result.roots[1]->GetTransform().Find("HUD/Score")->Object();
  EXPECT_EQ(result.roots[0]->GetComponent<Probe>()->target.Get(), &score);
  EXPECT_EQ(score.GetComponent<Probe>()->target.Get(), result.roots[0]);
  EXPECT_EQ(TakeEvents(), "Game.create Score.create");
  // The level refers to this template by its name "Shot", while here it is fetched by its path.
  SceneObject* shot = world.Clone(world.GetAssets().LoadTemplate("Shots/Shot"), {0, 0, 0});
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->GetComponent<Probe>()->number, 7);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{});
}

TEST_F(PlatformIncludes, MistakesNameTheFileTheyAreIn) {
  const std::string level = assets + "/level.json", ui = assets + "/ui/";
  // These two files include each other, and back.json below includes the level that includes it.
  // The error is reported in the file whose include closes the ring.
  Write("ui/a.json", R"({ "include": "ui/b.json" })");
  Write("ui/b.json", R"([ { "include": "ui/a.json" } ])");
  Write("ui/back.json", R"({ "include": "level.json" })");
  // Each file includes the next. chain0 is the first include below the level and chain7 the
  // eighth, so the include of chain8 in chain7 is the one refused. The chain never gets as far as
  // chain10, which is not written.
  for (int i = 0; i < 10; ++i) Write(Concat("ui/chain", i, ".json"), Concat(R"({ "include": "ui/chain)", i + 1, R"(.json" })"));
  Write("ui/five.json", "5");
  Write("ui/badfield.json", R"({ "name": "HUD", "components": [ { "class": "Probe", "numbr": 1 } ] })");
  Write("ui/badref.json", R"({ "name": "X", "components": [ { "class": "Probe", "target": "Nowhere" } ] })");
  Write("ui/broken.json", R"({ "name": )");
  Write("ui/fine.json", R"({ "name": "Fine" })");
  // Blank padding around an empty list, so the file costs 1,100,002 bytes but adds no objects.
  Write("ui/big.json", "[" + std::string(1'100'000, ' ') + "]");
  // Written beside the assets directory. The file really exists, so the cases that point at it are
  // refused for where it lies and not because it cannot be found.
  WriteFile(scratch / "outside.json", R"({ "name": "Out" })");
  // A relative link target is resolved from the link's own directory, assets/ui, so two steps up
  // lead to the scratch directory.
  std::filesystem::create_symlink("../../outside.json", assets + "/ui/link.json");
  std::string seventeenBig;
  // A file counts again for each include of it. Fifteen make 16,500,030 bytes, under the
  // 16,777,216 of 16 MB, and the sixteenth passes it, which is why the expected error names entry
  // [15]. Naming one file repeatedly side by side is no cycle.
  for (int i = 0; i < 17; ++i) seventeenBig += std::string(i ? ", " : "") + R"({ "include": "ui/big.json" })";

  // Faults in the include entry itself are reported against the level and the entry's place in it.
  // Faults in the content of an included file start with that file's path instead, but keep the
  // object path from the level, such as "Canvas/HUD".
  const std::string at = level + R"(: object "Canvas": entry [0] of "children": )";
  const std::pair<std::string, std::string> cases[] = {
      {R"({ "include": "/etc/hostname" })", at + R"(include "/etc/hostname": the path must be relative to the assets directory)"},
      {R"({ "include": "ui/../../outside.json" })", at + R"(include "ui/../../outside.json": the path must stay inside the assets directory)"},
      {R"({ "include": "ui/link.json" })", at + R"(include "ui/link.json": the path must stay inside the assets directory (a link leads out))"},
      {R"({ "include": "ui/none.json" })", at + "include \"ui/none.json\": cannot open " + ui + "none.json: No such file or directory"},
      {R"({ "include": "ui/five.json", "name": "X" })", at + R"(an include has no other key than "include", not "name")"},
      {R"({ "include": 5 })", at + R"("include" must be a file path, not 5)"},
      {R"({ "include": "ui/a.json" })",
       ui + R"(b.json: object "Canvas": entry [0] of the file: include "ui/a.json": files include each other in a cycle (ui/a.json -> ui/b.json -> ui/a.json))"},
      {R"({ "include": "ui/back.json" })",
       ui + R"(back.json: object "Canvas": the file's object: include "level.json": files include each other in a cycle (level.json -> ui/back.json -> level.json))"},
      {R"({ "include": "ui/chain0.json" })",
       ui + R"(chain7.json: object "Canvas": the file's object: include "ui/chain8.json": files include each other more than 8 deep)"},
      {R"({ "include": "ui/five.json" })", ui + "five.json: an included file holds one object or a list of objects, not 5"},
      {R"({ "include": "ui/badfield.json" })", ui + R"(badfield.json: object "Canvas/HUD": Probe field "numbr": Probe has no such field)"},
      {R"({ "include": "ui/badref.json" })", ui + R"(badref.json: object "Canvas/X": Probe field "target": no object "Nowhere")"},
      {R"({ "include": "ui/broken.json" })", ui + "broken.json: parse error at line 1, column 11"},
      {R"({ "include": "ui/fine.json" }, { "name": "Late", "components": [ { "class": "Probe", "numbr": 1 } ] })",
       level + R"(: object "Canvas/Late": Probe field "numbr": Probe has no such field)"},
      {seventeenBig, level + R"(: object "Canvas": entry [15] of "children": include "ui/big.json": the level and its includes are larger than 16 MB together)"},
  };
  for (const auto& [entry, error] : cases) {
    SCOPED_TRACE(entry.substr(0, 100));
    log.Clear();
    // The text is pasted into Canvas's list of children, so a case can supply several entries
    // separated by commas, as the "Late" and 16 MB cases do.
    lh::LoadResult result = LoadLevel(R"({"objects": [ {"name": "Canvas", "children": [ )" + entry + " ]} ]}");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error.substr(0, error.size()), error);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(world.ObjectCount(), 0u);
  }
}

TEST_F(PlatformIncludes, NestingIsCountedInEachFileFromItsOwnTop) {
  // 64 deep in the level at a leaf beside the include, 64 deep again in the included file.
  Write("ui/deep.json", ChildChain("D", 32, ""));
  // The 32 pairs alone reach 64 levels, and the leaf object inside them is the 65th.
  Write("ui/deeper.json", ChildChain("D", 32, R"({ "name": "Leaf" })"));
  auto level = [](std::string_view file) {
    // The outer object, the "objects" array and 30 pairs make 62 levels. The leaf is the 63rd and
    // its empty "children" the 64th, so the level is at its limit while the include beside the
    // leaf opens another 64.
    return Concat(R"({ "objects": [ )",
                  ChildChain("N", 30, Concat(R"({ "include": ")", file, R"(" }, { "name": "Leaf", "children": [] })")),
                  " ] }");
  };
  lh::LoadResult result = LoadLevel(level("ui/deep.json"));
  ASSERT_TRUE(result.ok) << result.error;
  // The 30 chained objects of the level, its leaf, and the 32 from the included file.
  EXPECT_EQ(world.ObjectCount(), 30u + 1 + 32);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{});
  // Clears the first level, so that the count of 0 at the end speaks for the refused one.
  world.DestroyNow(*result.roots[0]);

  result = LoadLevel(level("ui/deeper.json"));
  EXPECT_FALSE(result.ok);
  // The line names the included file: the level is within the limit by itself.
  EXPECT_EQ(log.Errors(),
            std::vector<std::string>{assets + "/ui/deeper.json: arrays and objects nest deeper than 64 levels"});
  EXPECT_EQ(world.ObjectCount(), 0u);
}

// A behaviour that clones a template every frame; pointed at its own template, it doubles.
class SelfCloner : public lh::Behaviour {
 public:
  lh::Template what;
  // Lets the level file set this member under the name "what".
  void Authored(lh::Fields& f) override { LH_FIELDS(f, what); }
  // A clone of a template that holds this class clones in turn on its own frames, so the number of
  // cloners doubles with each step.
  void OnFrame() override { GetWorld().Clone(what, {0, 0, 0}); }
};

class PlatformRunawayContent : public WorldTest {
 protected:
  // The class must be registered before Load meets its name in a level. This runs again for each
  // test of the fixture, adding the same class under the same name.
  PlatformRunawayContent() { lh::ClassRegistry::Global().Add<SelfCloner>("SelfCloner"); }
};

TEST_F(PlatformRunawayContent, ATemplateThatClonesItselfStopsAtTheCapWithOneLine) {
  ASSERT_TRUE(Load(R"({
    "templates": [ { "name": "Swarm", "components": [ { "class": "SelfCloner", "what": "Swarm" } ] },
                   { "name": "Other" } ],
    "objects": [ { "name": "Seed", "components": [ { "class": "SelfCloner", "what": "Swarm" },
                                                   { "class": "Probe", "spawn": "Other" } ] } ]})").ok);
  // Doubling from the seed gives 8,192 objects after 13 steps, so the 14th reaches the cap and the
  // last two run entirely against it.
  Step(16);  // 65,536 clones uncapped
  // The cap of 10,000 covers the clones, and the seed comes on top. Templates are not in the
  // count.
  EXPECT_EQ(world.ObjectCount(), 10000u + 1);
  // Thousands of clones were refused over the last steps, yet the log holds a single line.
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"\"Swarm\" has 10000 live clones: no more are made while they live"});
  // The cap is per template...
  EXPECT_NE(world.Clone(world.Find("Seed")->GetComponent<Probe>()->spawn, {0, 0, 0}), nullptr);
  // ...and counts only clones that live.
  std::vector<SceneObject*> roots;
  world.Roots(roots);
  // Clones are named "Swarm(Clone)", so the test on the start of the name spares the seed and the
  // clone of Other.
  for (SceneObject* o : roots)
    if (o->Name().starts_with("Swarm")) world.DestroyNow(*o);
  // With the clones gone there is room again, and the seed, the one cloner left, makes exactly
  // one.
  Step();
  EXPECT_EQ(world.ObjectCount(), 3u);  // the seed, the other clone and the seed's new clone
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(PlatformRunawayContent, ACallAlreadyRunningIsRefusedNotRecursed) {
  struct Case {
    const char* objects;
    const char* events;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      // A button that clicks itself.
      {R"({ "name": "Loop", "components": [ { "class": "Button", "onClick": [ { "target": "Loop", "call": "Button.Click" } ] } ] })",
       "", {R"(Button.Click on "Loop" is already running: a call to it from inside itself is refused)"}},
      // Two that click each other.
      {R"({ "name": "Loop", "components": [ { "class": "Button", "onClick": [ { "target": "Other", "call": "Button.Click" } ] } ] },
          { "name": "Other", "components": [ { "class": "Probe" },
            { "class": "Button", "onClick": [ { "target": "Other", "call": "Probe.Poke" }, { "target": "Loop", "call": "Button.Click" } ] } ] })",
       "Other.poke",
       {R"(Button.Click on "Other" is already running: a call to it from inside itself is refused)"}},
      // The same call twice in a row is no recursion.
      {R"({ "name": "Loop", "components": [ { "class": "Probe" },
            { "class": "Button", "onClick": [ { "target": "Loop", "call": "Probe.Poke" }, { "target": "Loop", "call": "Probe.Poke" } ] } ] })",
       "Loop.poke Loop.poke", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objects);
    // The streamed text is evaluated only if the assertion fails, when the refused load has logged
    // a line, so front() does not meet an empty list.
    ASSERT_TRUE(Load(std::string(R"({"objects": [ )") + c.objects + "]}").ok) << log.Errors().front();
    // Drops the create events of the load, leaving the comparison below to what the click causes.
    TakeEvents();
    log.Clear();
    // This direct call is not one the guard tracks: it watches calls made through a binding. In
    // the second case the path is Loop, Other with its poke, Loop through Other's binding, then
    // Other again while its first call still runs. That last one is refused, so the error names
    // Other and there is a single poke.
    world.Find("Loop")->GetComponent<lh::Button>()->Click();
    EXPECT_EQ(TakeEvents(), c.events);
    EXPECT_EQ(log.Errors(), c.errors);
    std::vector<SceneObject*> roots;
    world.Roots(roots);
    // The cases reuse the names Loop and Other, so a leftover object could be the one that Find
    // returns in the next round.
    for (SceneObject* o : roots) world.DestroyNow(*o);
  }
}

}  // namespace
}  // namespace lhtest
