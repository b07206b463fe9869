// Cloning templates: names, field values, remapped handles, position and hooks.
#include "support/WorldFixture.h"

namespace lhtest {
namespace {

using lh::Ref;
using lh::SceneObject;

// Builds one template tree in MakeTemplate and checks what world.Clone makes of it: names, field
// values, handles, placement and the hooks that run. The tree mixes handles that point inside the
// template with handles that point outside, so both remapping and keeping are covered.
// MakeTemplate must run before a test reads player. TakeEvents empties the event list as it reads
// it, so the order of checks in the hook test matters.
class PlatformCloning : public WorldTest {
 protected:
  // Enemy (Probe -> Body, peer Body probe, anchor Gun) / Body (Probe) / Gun; outside: Player.
  SceneObject& MakeTemplate() {
    player = &world.Create("Player");
    SceneObject& root = world.CreateTemplate("Enemy");
    root.SetTag("Enemy");
    SceneObject& body = world.CreateTemplate("Body", &root.GetTransform());
    SceneObject& gun = world.CreateTemplate("Gun", &root.GetTransform());
    gun.SetActive(false);
    gun.GetTransform().SetLocalPosition({0.5f, 0, 0});
    Probe& main = root.AddComponent<Probe>();
    Probe& bodyProbe = body.AddComponent<Probe>();
    main.number = 7;
    main.text = "seven";
    main.numbers = {1, 2, 3};
    main.target = body;
    main.peer = bodyProbe;
    main.anchor = gun.GetTransform();
    // One list holds both kinds of handle, so remapping has to work element by element: gun
    // becomes the clone's own Gun, while player stays the same object.
    main.targets = {player, &gun};
    bodyProbe.target = *player;  // outside the template: kept as it is
    lh::Collider2D& collider = root.AddComponent<lh::Collider2D>();
    collider.radius = 0.25f;
    collider.shape = lh::ColliderShape::Circle;
    collider.SetEnabled(false);
    root.GetTransform().SetRotationZ(45.0f);
    root.GetTransform().SetLocalScale({2, 2, 1});
    return root;
  }
  SceneObject* player = nullptr;
};

TEST_F(PlatformCloning, CopiesTheTreeWithFieldsAndRemapsHandles) {
  SceneObject& original = MakeTemplate();
  SceneObject* clone = world.Clone(original, {3, -1, 0});
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->Name(), "Enemy(Clone)");
  EXPECT_EQ(clone->Tag(), "Enemy");
  SceneObject& body = clone->GetTransform().Find("Body")->Object();  // children keep their names
  SceneObject& gun = clone->GetTransform().Find("Gun")->Object();
  EXPECT_FALSE(gun.ActiveSelf());

  Probe* main = clone->GetComponent<Probe>();
  ASSERT_NE(main, nullptr);
  EXPECT_NE(main, original.GetComponent<Probe>());
  EXPECT_EQ(main->number, 7);
  EXPECT_EQ(main->text, "seven");
  EXPECT_EQ(main->numbers, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(main->target.Get(), &body);
  EXPECT_EQ(main->peer.Get(), body.GetComponent<Probe>());
  EXPECT_EQ(main->anchor.Get(), &gun.GetTransform());
  ASSERT_EQ(main->targets.size(), 2u);
  EXPECT_EQ(main->targets[0].Get(), player);
  EXPECT_EQ(main->targets[1].Get(), &gun);
  EXPECT_EQ(body.GetComponent<Probe>()->target.Get(), player);

  lh::Collider2D* collider = clone->GetComponent<lh::Collider2D>();
  ASSERT_NE(collider, nullptr);
  EXPECT_FALSE(collider->Enabled());
  EXPECT_EQ(collider->shape, lh::ColliderShape::Circle);
  EXPECT_FLOAT_EQ(collider->radius, 0.25f);
}

TEST_F(PlatformCloning, PlacesTheCopyWithNoRotationAndKeepsScale) {
  SceneObject& original = MakeTemplate();
  SceneObject* clone = world.Clone(original, {3, -1, 0});
  EXPECT_EQ(clone->GetTransform().Position(), glm::vec3(3, -1, 0));
  EXPECT_FLOAT_EQ(clone->GetTransform().RotationZ(), 0.0f);
  EXPECT_EQ(clone->GetTransform().LocalScale(), glm::vec3(2, 2, 1));
  glm::vec3 gun = clone->GetTransform().Find("Gun")->Position();
  // Clone position 3 plus the local offset 0.5 times the scale 2 gives 4. Had the template's 45
  // degrees been kept, x would be about 3.71.
  EXPECT_NEAR(gun.x, 4.0f, 1e-5f);  // child offset scaled by 2, unrotated
}

TEST_F(PlatformCloning, RunsCreationHooksInsideTheCallAndNeverOnTemplates) {
  SceneObject& original = MakeTemplate();
  EXPECT_EQ(TakeEvents(), "");  // templates get no hooks
  // Lookups pass over templates as well: at this point the world's Probes and its "Enemy" tag
  // belong to the template.
  EXPECT_EQ(world.FindFirst<Probe>(), nullptr);
  EXPECT_EQ(world.FindWithTag("Enemy"), nullptr);
  Probe* seen = nullptr;
  SceneObject* clone = world.Clone(original, {});
  // Read before a Step, so these events must come from inside Clone itself, parent before child.
  // The start hooks wait for the next frame.
  EXPECT_EQ(TakeEvents(), "Enemy(Clone).create Body.create");
  seen = world.FindFirst<Probe>();
  EXPECT_EQ(seen, clone->GetComponent<Probe>());
  Step();
  EXPECT_EQ(TakeEvents(), "Enemy(Clone).start Body.start Enemy(Clone).frame Body.frame");
}

TEST_F(PlatformCloning, CloningACloneAddsTheSuffixAgainAndEmptyTemplatesFail) {
  SceneObject& original = MakeTemplate();
  SceneObject* first = world.Clone(original, {});
  SceneObject* second = world.Clone(*first, {});
  // The suffix is appended to the source's name as it stands, not replaced or counted up.
  EXPECT_EQ(second->Name(), "Enemy(Clone)(Clone)");
  lh::Template empty;
  EXPECT_EQ(world.Clone(empty, {}), nullptr);
  EXPECT_TRUE(log.Contains("empty template"));
}

TEST_F(PlatformCloning, ACloneDestroyedByItsOwnCreationHookReturnsNothing) {
  SceneObject& original = world.CreateTemplate("Doomed");
  original.AddComponent<Probe>();
  // The hook is not an authored field: set it on the clone through a creation-time lookup.
  Probe::events = nullptr;
  struct Suicide : lh::Behaviour {
    // Destroys the clone while the Clone call that made it is still running, so Clone has to
    // notice that its result is gone and return null.
    void OnCreate() override { GetWorld().DestroyNow(Object()); }
  };
  lh::ClassRegistry::Global().Add<Suicide>("Suicide");
  original.AddComponent<Suicide>();
  EXPECT_EQ(world.Clone(original, {}), nullptr);
  // Runs a frame after the destruction, so that work still queued for the dead clone would come to
  // light here.
  Step();
}

}  // namespace
}  // namespace lhtest
