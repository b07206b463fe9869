// Trigger contacts: one begin per contact, to both objects, whatever moves the colliders.
#include <algorithm>

#include "support/WorldFixture.h"

namespace lhtest {
namespace {

using lh::Collider2D;
using lh::ColliderShape;
using lh::SceneObject;

// Places Probes with colliders in a world, steps it, and compares the touch reports as one sorted
// string. Body() builds an object, Step() advances the simulation and delivers the contacts found,
// and Touches() returns what was reported since its last call and clears the record, so a call
// whose result is ignored marks a new starting point. Boxes are one unit wide by default: two of
// them side by side at scale 1 touch when their centres are less than 1 apart.
class PlatformContacts : public WorldTest {
 protected:
  Probe& Body(std::string name, glm::vec2 at, ColliderShape shape = ColliderShape::Box) {
    Probe& p = MakeProbe(std::move(name));
    p.GetTransform().SetPosition({at, 0});
    Collider2D& c = p.Object().AddComponent<Collider2D>();
    c.shape = shape;
    return p;
  }
  // The touches recorded since the last call, sorted: the order within a pair is Box2D's.
  std::string Touches() {
    std::vector<std::string> touches;
    for (auto& e : events)
      if (e.find(".touch") != std::string::npos) touches.push_back(e);
    events.clear();
    std::sort(touches.begin(), touches.end());
    std::string out;
    for (auto& t : touches) out += (out.empty() ? "" : " ") + t;
    return out;
  }
};

TEST_F(PlatformContacts, OneBeginPerContactReportedToBothObjects) {
  Body("A", {0, 0});
  Body("B", {0.5f, 0});
  Step();
  EXPECT_EQ(Touches(), "A.touch B B.touch A");
  Step(10);
  EXPECT_EQ(Touches(), "");  // still touching: no new begin
}

TEST_F(PlatformContacts, AContactEndsAndBeginsAgainWhenTheyPartAndMeet) {
  Probe& a = Body("A", {0, 0});
  Body("B", {0.5f, 0}, ColliderShape::Circle);
  Step();
  Touches();
  a.GetTransform().SetPosition({5, 0, 0});  // teleported away
  Step(2);
  EXPECT_EQ(Touches(), "");
  // Moved back by steps of a mover, through its own axes.
  for (int i = 0; i < 10; ++i) {
    // Ten moves of -0.5 take A from 5 to 0. Several of the last steps end in overlap, yet the
    // approach yields a single begin.
    a.GetTransform().Translate({-0.5f, 0, 0}, lh::Space::Self);
    Step();
  }
  EXPECT_EQ(Touches(), "A.touch B B.touch A");
}

TEST_F(PlatformContacts, NoneWhileAColliderIsOffAndANewOneWhenItComesBack) {
  Probe& a = Body("A", {0, 0});
  Body("B", {0.2f, 0});
  Collider2D* ca = a.Object().GetComponent<Collider2D>();
  ca->SetEnabled(false);
  Step(3);
  EXPECT_EQ(Touches(), "");
  ca->SetEnabled(true);
  Step();
  EXPECT_EQ(Touches(), "A.touch B B.touch A");
  a.Object().SetActive(false);
  Step();
  a.Object().SetActive(true);
  Step();
  EXPECT_EQ(Touches(), "A.touch B B.touch A");
}

TEST_F(PlatformContacts, ScalingAnObjectKeepsItsContactAndShrinksItsShape) {
  Probe& a = Body("A", {0, 0});
  Probe& b = Body("B", {0.9f, 0});
  Step();
  EXPECT_EQ(Touches(), "A.touch B B.touch A");
  a.GetTransform().SetLocalScale({0.5f, 0.5f, 1});  // half-widths 0.25 + 0.5 < 0.9: apart
  Step();
  EXPECT_EQ(Touches(), "");
  // Half-widths 0.25 + 0.5 = 0.75 exceed the distance 0.7, so they touch again; the scaling after
  // this makes it 0.8, and they stay in touch.
  b.GetTransform().SetPosition({0.7f, 0, 0});
  Step();
  EXPECT_EQ(Touches(), "A.touch B B.touch A");
  a.GetTransform().SetLocalScale({0.6f, 0.6f, 1});  // still touching: the same contact
  Step();
  EXPECT_EQ(Touches(), "");
}

TEST_F(PlatformContacts, ChildrenFollowAMovingParentAndOneObjectNeverTouchesItself) {
  SceneObject& parent = world.Create("Parent");
  Probe& child = MakeProbe("Child", &parent.GetTransform());
  child.Object().AddComponent<Collider2D>();
  child.Object().AddComponent<Collider2D>();  // two on one object
  Body("Far", {10, 0});
  Step();
  EXPECT_EQ(Touches(), "");
  // Only the parent moves. Child's two colliders each meet Far, and each contact is told to both
  // sides, which makes four reports.
  parent.GetTransform().SetPosition({10, 0, 0});
  Step();
  EXPECT_EQ(Touches(), "Child.touch Far Child.touch Far Far.touch Child Far.touch Child");  // one per collider
}

TEST_F(PlatformContacts, HandlersMayDestroyAndCreateObjects) {
  Probe& a = Body("A", {0, 0});
  Body("B", {0.3f, 0});
  a.onTrigger = [this](Probe& self, Collider2D& other) {
    // The handler runs again in the second step, for Spawned; without this return it would destroy
    // that one and spawn another.
    if (other.Name() != "B") return;
    world.DestroyNow(other.Object());
    // Spawned overlaps A at once, but its contact is reported only in the next step.
    Body("Spawned", {0, 0});
    (void)self;
  };
  Step();
  EXPECT_EQ(Touches(), "A.touch B");  // B was gone before its own report
  Step();
  EXPECT_EQ(Touches(), "A.touch Spawned Spawned.touch A");
}

TEST_F(PlatformContacts, DestroyedCollidersLeaveThePhysicsWorld) {
  for (int i = 0; i < 20; ++i) Body("Temp", {static_cast<float>(i) * 3.0f, 0});
  Step();
  EXPECT_EQ(world.GetPhysics().BodyCount(), 20u);
  std::vector<SceneObject*> all;
  while (SceneObject* o = world.Find("Temp")) world.DestroyNow(*o);
  Step();
  EXPECT_EQ(world.GetPhysics().BodyCount(), 0u);
}

}  // namespace
}  // namespace lhtest
