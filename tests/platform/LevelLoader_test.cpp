// The level file: what it builds, the order of creation, and its error lines.
#include "support/WorldFixture.h"

#include "platform/Rendering.h"
#include "platform/Ui.h"

namespace lhtest {
namespace {

using lh::SceneObject;

class Loading : public WorldTest {};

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

TEST_F(Loading, BuildsObjectsFieldsReferencesAndTemplates) {
  lh::LoadResult result = Load(kLevel);
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_EQ(result.roots.size(), 2u);
  SceneObject& game = *result.roots[0];
  SceneObject& player = *result.roots[1];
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
  EXPECT_NEAR(p.tint.a, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(p.target.Get(), &player);
  EXPECT_EQ(p.anchor.Get(), game.GetTransform().Find("Gun"));
  EXPECT_EQ(p.peer.Get(), player.GetComponent<Probe>());
  ASSERT_TRUE(p.channel);
  EXPECT_FLOAT_EQ(p.channel->Volume(), 0.5f);
  ASSERT_TRUE(p.sound);
  EXPECT_NEAR(p.sound->Length(), 0.25f, 1e-6f);
  EXPECT_EQ(p.sound->Name(), "beep");
  EXPECT_EQ(p.numbers, (std::vector<int32_t>{1, 2}));
  ASSERT_EQ(p.targets.size(), 2u);
  EXPECT_FALSE(p.targets[1]);

  auto* sprite = player.GetComponent<lh::SpriteDisplay>();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->sprite->Name(), "dot");
  EXPECT_EQ(sprite->color, lh::Color(0, 1, 0, 1));
  EXPECT_FALSE(player.GetComponent<lh::Collider2D>()->Enabled());
  EXPECT_FALSE(game.GetTransform().Find("Gun")->Object().ActiveSelf());

  // The template is in the catalogue, untouched by hooks; its own handles point inside it.
  lh::Template bullet = world.GetAssets().LoadTemplate("Shots/Bullet");
  ASSERT_TRUE(bullet);
  EXPECT_TRUE(p.spawn == bullet);
  SceneObject* shot = world.Clone(bullet, {0, 0, 0});
  EXPECT_EQ(shot->Name(), "Bullet(Clone)");
  EXPECT_EQ(shot->GetComponent<Probe>()->target.Get(), &shot->GetTransform().Find("Trail")->Object());
  EXPECT_EQ(shot->GetComponent<Probe>()->number, 3);

  // Buttons call what the level binds.
  p.call.Invoke();
  EXPECT_TRUE(std::find(events.begin(), events.end(), "Player.poke 5") != events.end());
}

TEST_F(Loading, CreationHooksRunInFileOrderAfterEveryObjectExists) {
  bool sawPlayerFromGame = false;
  lh::LoadResult result = Load(R"({"objects": [
      { "name": "First", "components": [ { "class": "Probe", "target": "Second" } ] },
      { "name": "Second", "components": [ { "class": "Probe" } ],
        "children": [ { "name": "Inner", "components": [ { "class": "Probe" } ] } ] } ]})");
  ASSERT_TRUE(result.ok) << result.error;
  sawPlayerFromGame = result.roots[0]->GetComponent<Probe>()->target.Get() == result.roots[1];
  EXPECT_TRUE(sawPlayerFromGame);
  EXPECT_EQ(TakeEvents(), "First.create Second.create Inner.create");
  Step();
  EXPECT_EQ(TakeEvents(), "First.start Second.start Inner.start First.frame Second.frame Inner.frame");
}

TEST_F(Loading, MistakesStopWithOneLineNamingFileObjectAndField) {
  struct Case {
    const char* level;
    const char* error;
  };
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
      {R"({"objects": [ {"components": []} ]})", R"(test.json: every object needs a "name")"},
      {R"({"objects": [ {"name": "A"}, ]})", "test.json: parse error at line 1, column 30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    log.Clear();
    lh::LoadResult result = Load(c.level);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error.substr(0, std::string(c.error).size()), c.error);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(TakeEvents(), "");  // nothing of a failed level was created
    EXPECT_EQ(world.ObjectCount(), 0u);
  }
}

TEST_F(Loading, AMissingFileIsOneClearLine) {
  lh::LoadResult result = lh::LevelLoader::LoadFile(world, "/nonexistent/level.json");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"/nonexistent/level.json: cannot open the level file"});
}

}  // namespace
}  // namespace lhtest
