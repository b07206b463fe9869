// The lifecycle of behaviours, destroy timing, handles and lookups.
#include "support/WorldFixture.h"

#include <cmath>

#include "platform/Rendering.h"

namespace lhtest {
namespace {

using lh::Ref;
using lh::SceneObject;

// Drives a world step by step and compares what happened with an exact, ordered string of events.
// Probes record their hooks as "Name.hook", and TakeEvents hands over what has gathered since the
// last call, so a call with its result ignored discards setup noise. The groups below cover hook
// order, destroying, lookups, transforms, pausing and time scale. The strings fix the order as
// well as the presence of hooks, so a change to the order of work within a frame shows up here.
class PlatformLifecycle : public WorldTest {};

TEST_F(PlatformLifecycle, CreationThenStartThenFrameSteps) {
  MakeProbe("A");
  EXPECT_EQ(TakeEvents(), "A.create");  // at once, on an active object
  Step();
  EXPECT_EQ(TakeEvents(), "A.start A.frame");
  Step();
  EXPECT_EQ(TakeEvents(), "A.frame");
}

// The names are out of alphabetical order on purpose of the check: a sort by name would give A, B,
// C and fail.
TEST_F(PlatformLifecycle, FrameStepsRunInCreationOrder) {
  MakeProbe("C");
  MakeProbe("A");
  MakeProbe("B");
  Step();
  TakeEvents();
  Step();
  EXPECT_EQ(TakeEvents(), "C.frame A.frame B.frame");
}

// The child's own flag is on throughout; the inactive parent alone holds back its creation hook.
// Start still waits for the next step, as it does for an object made active.
TEST_F(PlatformLifecycle, InactiveObjectWaitsForItsFirstActivation) {
  SceneObject& parent = world.Create("Parent");
  parent.SetActive(false);
  MakeProbe("Child", &parent.GetTransform());
  Step(3);
  EXPECT_EQ(TakeEvents(), "");
  parent.SetActive(true);
  EXPECT_EQ(TakeEvents(), "Child.create");
  Step();
  EXPECT_EQ(TakeEvents(), "Child.start Child.frame");
}

// Counts, in its creation hook, the render parts it can see in its object and children.
class PartsCounter : public lh::Behaviour {
 public:
  // Static, because the clone and load cases make their own instances, which the test holds no
  // reference to. It is shared between cases, so check clears it before each one.
  static inline std::vector<size_t> seen;
  void OnCreate() override {
    std::vector<lh::Renderer*> parts;
    Object().GetComponentsInChildren(parts);
    seen.push_back(parts.size());
  }
};

TEST_F(PlatformLifecycle, ACreationHookFindsItsChildrenActiveHowEverTheTreeComesAlive) {
  // The load case names this class as text in its JSON, so it is registered before any case runs.
  lh::ClassRegistry::Global().Add<PartsCounter>("PartsCounter");
  // Body (sprite, counter, probe) / Wing (sprite, probe) / Tip (sprite); Hidden (inactive, sprite).
  auto build = [&](bool asTemplate) -> SceneObject& {
    auto make = [&](std::string name, SceneObject* parent) -> SceneObject& {
      lh::Transform* t = parent ? &parent->GetTransform() : nullptr;
      return asTemplate ? world.CreateTemplate(std::move(name), t) : world.Create(std::move(name), t);
    };
    SceneObject& body = make("Body", nullptr);
    // Switched off before components are added, so that no creation hook runs on a half-built
    // tree. The activation case later switches it on in one go.
    if (!asTemplate) body.SetActive(false);
    SceneObject& wing = make("Wing", &body);
    SceneObject& tip = make("Tip", &wing);
    SceneObject& hidden = make("Hidden", &body);
    hidden.SetActive(false);
    for (SceneObject* o : {&body, &wing, &tip, &hidden}) o->AddComponent<lh::SpriteDisplay>();
    body.AddComponent<PartsCounter>();
    body.AddComponent<Probe>();
    wing.AddComponent<Probe>();
    return body;
  };
  auto check = [&](const char* how, auto&& bringToLife, const char* root = "Body") {
    SCOPED_TRACE(how);
    // Clearing happens before bringToLife, so the activation case, which builds inside it, also
    // shows that building the inactive tree fires no hook. What building the template leaves
    // behind is dropped here.
    PartsCounter::seen.clear();
    TakeEvents();
    bringToLife();
    // The braces make a list with the single element 3, not three elements. So the hook ran once
    // and saw the sprites of Body, Wing and Tip; a second run would add an element and fail.
    EXPECT_EQ(PartsCounter::seen, std::vector<size_t>{3});  // the inactive child's part is not one
    EXPECT_EQ(TakeEvents(), std::string(root) + ".create Wing.create");  // still parent first
  };
  check("activation", [&] { build(false).SetActive(true); });
  SceneObject& original = build(true);
  // The clone's name carries a suffix, so its expected event differs from the other cases, while
  // Wing keeps its name.
  check("clone", [&] { world.Clone(original, {0, 0, 0}); }, "Body(Clone)");
  check("load", [&] {
    // A failed ASSERT leaves just this lambda; check then still compares the counts and events.
    ASSERT_TRUE(Load(R"({ "objects": [ { "name": "Body",
        "components": [ { "class": "SpriteDisplay" }, { "class": "PartsCounter" }, { "class": "Probe" } ],
        "children": [ { "name": "Wing", "components": [ { "class": "SpriteDisplay" }, { "class": "Probe" } ],
                        "children": [ { "name": "Tip", "components": [ { "class": "SpriteDisplay" } ] } ] },
                      { "name": "Hidden", "active": false, "components": [ { "class": "SpriteDisplay" } ] } ] } ] })")
                    .ok);
  });
}

TEST_F(PlatformLifecycle, ACreationHookMaySwitchOffOrDestroyAChildBeforeItsHookRuns) {
  SceneObject& parent = world.Create("Parent");
  // The tree is built under an inactive parent so that a single activation brings every probe to
  // life together, with the parent's hook first.
  parent.SetActive(false);
  Probe& p = parent.AddComponent<Probe>();
  SceneObject& off = world.Create("Off", &parent.GetTransform());
  off.AddComponent<Probe>();
  MakeProbe("Grandchild", &off.GetTransform());
  SceneObject& gone = world.Create("Gone", &parent.GetTransform());
  gone.AddComponent<Probe>();
  MakeProbe("Kept", &parent.GetTransform());
  p.onCreate = [&](Probe&) {
    // The child already counts as active although its own hook has not run: flags are set for the
    // tree before the hooks begin.
    EXPECT_TRUE(off.ActiveInHierarchy());
    off.SetActive(false);
    world.DestroyNow(gone);
  };
  parent.SetActive(true);
  EXPECT_EQ(TakeEvents(), "Parent.create Kept.create");  // no hooks, not even disable, for the other two
  // The skipped hooks were put off, not lost. Off and its grandchild, which was inactive through
  // it, are created on this first real activation.
  off.SetActive(true);
  EXPECT_EQ(TakeEvents(), "Off.create Grandchild.create");
  Step();
}

TEST_F(PlatformLifecycle, ActiveFlagFollowsTheParentChain) {
  SceneObject& a = world.Create("A");
  SceneObject& b = world.Create("B", &a.GetTransform());
  SceneObject& c = world.Create("C", &b.GetTransform());
  b.SetActive(false);
  EXPECT_TRUE(a.ActiveInHierarchy());
  EXPECT_FALSE(c.ActiveInHierarchy());
  EXPECT_TRUE(c.ActiveSelf());
  // With A off, switching B on changes B's own flag but leaves C inactive. C comes back once A is
  // on again, without its own flag ever having been touched.
  a.SetActive(false);
  b.SetActive(true);
  EXPECT_FALSE(c.ActiveInHierarchy());
  a.SetActive(true);
  EXPECT_TRUE(c.ActiveInHierarchy());
  // Re-parenting under an inactive object deactivates.
  SceneObject& off = world.Create("Off");
  off.SetActive(false);
  c.GetTransform().SetParent(&off.GetTransform());
  EXPECT_FALSE(c.ActiveInHierarchy());
}

TEST_F(PlatformLifecycle, DisabledBehaviourIsCreatedButNotStartedOrStepped) {
  SceneObject& o = world.Create("A");
  // Inactive while the probe is added, so the probe can be disabled before its creation hook is
  // due. Activation then runs that hook despite the disabled state, while start waits for the
  // first step after enabling.
  o.SetActive(false);
  Probe& p = o.AddComponent<Probe>();
  p.SetEnabled(false);
  o.SetActive(true);
  Step(2);
  EXPECT_EQ(TakeEvents(), "A.create");
  p.SetEnabled(true);
  Step();
  EXPECT_EQ(TakeEvents(), "A.start A.frame");
}

TEST_F(PlatformLifecycle, DisableHookOnDisableDeactivateAndDestroy) {
  Probe& a = MakeProbe("A");
  Probe& b = MakeProbe("B");
  MakeProbe("C");
  Step();
  TakeEvents();
  // Three ways out, each giving one disable hook: the behaviour, its object, and destruction of a
  // live object.
  a.SetEnabled(false);
  b.Object().SetActive(false);
  world.DestroyNow(world.Find("C")->GetTransform().Object());
  EXPECT_EQ(TakeEvents(), "A.disable B.disable C.disable");
  // Disabled or inactive behaviours get no hook when they go further.
  world.DestroyNow(a.Object());
  world.DestroyNow(b.Object());
  EXPECT_EQ(TakeEvents(), "");
  // Start runs once only, even after a disable and enable.
  Probe& d = MakeProbe("D");
  Step();
  d.SetEnabled(false);
  d.SetEnabled(true);
  Step();
  EXPECT_EQ(TakeEvents(), "D.create D.start D.frame D.disable D.frame");
}

TEST_F(PlatformLifecycle, ObjectsMadeDuringFrameStepsStartNextFrame) {
  Probe& spawner = MakeProbe("Spawner");
  spawner.onFrame = [this](Probe& self) {
    // Frame 2 is the second Step below, which comes after the first one's events have been
    // discarded. Late is created at once, but the starts of that frame are over, so it gets
    // neither start nor frame step until frame 3. There its start comes before Spawner's frame
    // step, because starts run ahead of the frame steps.
    if (world.GetTime().Frame() == 2) MakeProbe("Late");
    (void)self;
  };
  Step();
  TakeEvents();
  Step();
  EXPECT_EQ(TakeEvents(), "Spawner.frame Late.create");
  Step();
  EXPECT_EQ(TakeEvents(), "Late.start Spawner.frame Late.frame");
}

TEST_F(PlatformLifecycle, StartHooksMayMakeObjectsThatStartInTheSameFrame) {
  Probe& a = MakeProbe("A");
  // Unlike an object made in a frame step, this one appears while starts are still being handled.
  // It is started in the same pass, before A's frame step, and gets its own frame step too.
  a.onStart = [this](Probe&) { MakeProbe("FromStart"); };
  Step();
  EXPECT_EQ(TakeEvents(), "A.create A.start FromStart.create FromStart.start A.frame FromStart.frame");
}

class PlatformDestroying : public WorldTest {};

TEST_F(PlatformDestroying, AtTheEndOfTheFrame) {
  // Made before the killer, so its frame step in frame 2 has already run when the killer marks it.
  // Its disable hook must therefore follow Killer.frame in the expected string.
  Probe& victim = MakeProbe("Victim");
  Probe& killer = MakeProbe("Killer");
  Ref<SceneObject> handle = victim.Object();
  killer.onFrame = [&](Probe&) {
    // Acting in frame 2 alone also keeps the hook from using the victim reference in frame 3, when
    // that object is gone.
    if (world.GetTime().Frame() != 2) return;
    world.Destroy(victim.Object());
    EXPECT_NE(world.Find("Victim"), nullptr);  // still here for the rest of the frame
  };
  Step(2);
  EXPECT_FALSE(handle);
  EXPECT_EQ(world.Find("Victim"), nullptr);
  Step();
  EXPECT_EQ(TakeEvents(), "Victim.create Killer.create Victim.start Killer.start Victim.frame Killer.frame "
                          "Victim.frame Killer.frame Victim.disable Killer.frame");
}

TEST_F(PlatformDestroying, NowEmptiesHandlesAndLookupsAtOnce) {
  Probe& p = MakeProbe("Gone");
  SceneObject& child = world.Create("Child", &p.GetTransform());
  p.Object().SetTag("Enemy");
  // One handle each to an object, a behaviour and a child's transform, since a single destroy has
  // to empty all three kinds.
  Ref<SceneObject> object = p.Object();
  Ref<Probe> behaviour = p;
  Ref<lh::Transform> childTransform = child.GetTransform();
  world.DestroyNow(p.Object());
  EXPECT_FALSE(object);
  EXPECT_FALSE(behaviour);
  EXPECT_FALSE(childTransform);  // children go with their parent
  EXPECT_EQ(world.FindWithTag("Enemy"), nullptr);
  EXPECT_EQ(world.FindFirst<Probe>(), nullptr);
  EXPECT_TRUE(object == Ref<SceneObject>());  // an empty handle equals one never set
  Step();
}

TEST_F(PlatformDestroying, AfterADelayOfGameTime) {
  dt = 0.1f;
  SceneObject& o = world.Create("Timed");
  Ref<SceneObject> handle = o;
  // Four steps bring the clock to about 0.4 s, short of the delay; the fifth brings it to 0.5 s
  // and the object goes at that step.
  world.Destroy(o, 0.5f);
  Step(4);
  EXPECT_TRUE(handle);
  Step();
  EXPECT_FALSE(handle);  // the fifth frame of 0.1 s
}

TEST_F(PlatformDestroying, ABehaviourMayDestroyItsOwnObjectNow) {
  Probe& p = MakeProbe("Self");
  p.onFrame = [this](Probe& self) {
    world.DestroyNow(self.Object());
    EXPECT_EQ(self.Name(), "Self");  // memory stays until the end of the frame
  };
  // The second step adds no events: the behaviour had its disable hook inside the first frame and
  // is not stepped again.
  Step(2);
  EXPECT_EQ(TakeEvents(), "Self.create Self.start Self.frame Self.disable");
}

TEST_F(PlatformDestroying, HandlesStayEmptyWhenTheSlotIsReused) {
  Ref<SceneObject> old = world.Create("Old");
  world.DestroyNow(*old.Get());
  // Memory of a destroyed object stays until the end of the frame, so a frame has to pass before
  // the ten new objects can take its place. The old handle must not then refer to one of them.
  Step();
  for (int i = 0; i < 10; ++i) world.Create("New");
  EXPECT_FALSE(old);
}

class PlatformFinding : public WorldTest {};

TEST_F(PlatformFinding, ByTagInCreationOrderActiveOnly) {
  SceneObject& a = world.Create("A");
  SceneObject& b = world.Create("B");
  SceneObject& c = world.Create("C");
  for (SceneObject* o : {&a, &b, &c}) o->SetTag("Enemy");
  b.SetActive(false);
  std::vector<SceneObject*> found;
  world.FindAllWithTag("Enemy", found);
  EXPECT_EQ(found, (std::vector<SceneObject*>{&a, &c}));
  a.SetTag("Friend");
  // The vector still holds A and C from the first search. The result is C alone, so a search
  // replaces the contents instead of appending.
  world.FindAllWithTag("Enemy", found);
  EXPECT_EQ(found, (std::vector<SceneObject*>{&c}));
  EXPECT_EQ(world.FindWithTag("Friend"), &a);
  EXPECT_EQ(world.FindWithTag("Nobody"), nullptr);
}

struct Base : lh::Behaviour {};
struct Derived : Base {};

TEST_F(PlatformFinding, FirstBehaviourOfAClassIncludesDerivedClasses) {
  SceneObject& off = world.Create("Off");
  off.SetActive(false);
  // An inactive object's behaviour is passed over, hence the null before a second object exists.
  // Once Off is activated it wins over On, so the order is that of creation and not of activation.
  off.AddComponent<Derived>();
  EXPECT_EQ(world.FindFirst<Base>(), nullptr);
  SceneObject& on = world.Create("On");
  Derived& d = on.AddComponent<Derived>();
  EXPECT_EQ(world.FindFirst<Base>(), &d);
  off.SetActive(true);
  EXPECT_EQ(world.FindFirst<Base>(), off.GetComponent<Base>());  // created first
  EXPECT_EQ(on.GetComponent<Probe>(), nullptr);
}

TEST_F(PlatformFinding, ByNameAndInChildren) {
  SceneObject& root = world.Create("Root");
  SceneObject& mid = world.Create("Mid", &root.GetTransform());
  SceneObject& leaf = world.Create("Leaf", &mid.GetTransform());
  Probe& p = leaf.AddComponent<Probe>();
  EXPECT_EQ(root.GetComponentInChildren<Probe>(), &p);
  EXPECT_EQ(root.GetTransform().Find("Mid/Leaf"), &leaf.GetTransform());
  EXPECT_EQ(root.GetTransform().Find("Leaf"), nullptr);  // direct children only
  EXPECT_EQ(world.Find("Leaf"), &leaf);
  // Leaf's own flag stays on; it is hidden from the searches through its parent. Passing true
  // makes the search in children take inactive objects as well.
  mid.SetActive(false);
  EXPECT_EQ(root.GetComponentInChildren<Probe>(), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<Probe>(true), &p);
  EXPECT_EQ(world.Find("Leaf"), nullptr);
}

TEST(PlatformTransformMath, WorldAndLocalSpace) {
  lh::World world;
  SceneObject& parent = world.Create("P");
  SceneObject& child = world.Create("C", &parent.GetTransform());
  lh::Transform& p = parent.GetTransform();
  lh::Transform& c = child.GetTransform();
  p.SetPosition({1, 2, 0});
  p.SetRotationZ(90.0f);
  p.SetLocalScale({2, 2, 1});
  // Scale comes first, then rotation, then position: (1, 0) doubles to (2, 0), turns to (0, 2),
  // and moves by (1, 2) to (1, 4).
  c.SetLocalPosition({1, 0, 0});
  glm::vec3 pos = c.Position();
  EXPECT_NEAR(pos.x, 1.0f, 1e-5f);
  EXPECT_NEAR(pos.y, 4.0f, 1e-5f);
  // A rotation about z by 90 degrees turns up (0, 1) to (-1, 0).
  EXPECT_NEAR(p.Up().x, -1.0f, 1e-5f);
  EXPECT_NEAR(p.Up().y, 0.0f, 1e-5f);
  // The step has length 1 in the world, not 2: the parent's scale does not stretch it, so y goes
  // from 4 to 5.
  c.Translate({1, 0, 0}, lh::Space::Self);  // along its own x, which points up in the world
  EXPECT_NEAR(c.Position().y, 5.0f, 1e-4f);
  c.Translate({1, 0, 0}, lh::Space::World);
  EXPECT_NEAR(c.Position().x, 2.0f, 1e-4f);
  // With true, the world placement is kept when the parent goes, so the parent's scale of 2 has to
  // move into the child's local scale.
  c.SetParent(nullptr, true);
  EXPECT_NEAR(c.Position().x, 2.0f, 1e-4f);
  EXPECT_NEAR(c.Position().y, 5.0f, 1e-4f);
  EXPECT_NEAR(c.LocalScale().x, 2.0f, 1e-5f);
}

}  // namespace
}  // namespace lhtest

namespace lhtest {
namespace {

class PlatformPausing : public WorldTest {};

TEST_F(PlatformPausing, APausedWorldStandsStillButForPausedStepsInputAndEndOfFrameDestroys) {
  dt = 0.1f;
  Probe& runner = MakeProbe("Runner");
  std::vector<uint64_t> resumed;
  // The lambda captures by reference and is a coroutine, so its body reaches the captures through
  // the lambda object. It must be a named local that outlives the routine; a temporary called in
  // place would leave the resumed body with dangling captures.
  auto wait = [&]() -> lh::Routine {
    co_await lh::Seconds(0.25f);
    resumed.push_back(world.GetTime().Frame());
  };
  runner.StartRoutine(wait());
  lh::Ref<lh::SceneObject> doomed = world.Create("Doomed");
  lh::Ref<lh::SceneObject> timed = world.Create("Timed");
  // Due after 0.35 s of game time, so in the step that takes the clock to 0.4. The 30 paused steps
  // would be 3 s if they counted.
  world.Destroy(*timed, 0.35f);
  Step();  // frame 1, clock 0.1
  TakeEvents();

  world.SetPaused(true);
  bool jumpSeenWhilePaused = false;
  runner.onPausedFrame = [&](Probe& p) {
    // Gathered with |= because a press need not show in every one of the 30 paused steps; one
    // sighting is enough.
    jumpSeenWhilePaused |= p.GetWorld().GetInput().ButtonDown("Jump");
    EXPECT_EQ(p.GetWorld().GetTime().Delta(), 0.0f);
  };
  Probe& late = MakeProbe("Late");  // made during the pause: created now, started only after it
  world.GetInput().PressButton("Jump");
  world.Destroy(*doomed);
  Step(30);
  std::string expected = "Late.create";
  for (int i = 0; i < 30; ++i) expected += " Runner.paused";  // Late has not started: no paused steps
  EXPECT_EQ(TakeEvents(), expected);
  EXPECT_TRUE(jumpSeenWhilePaused);   // the pause's own controls still read input
  EXPECT_FALSE(doomed);               // marked for the end of a frame: gone
  EXPECT_TRUE(timed);                 // its delay is game time, which stood still
  EXPECT_TRUE(resumed.empty());
  // Paused steps advance neither the frame number nor the clock, which is why the routine below
  // resumes in frame 3 and not 33.
  EXPECT_EQ(world.GetTime().Frame(), 1u);
  EXPECT_FLOAT_EQ(world.GetTime().Clock(), 0.1f);

  world.SetPaused(false);
  Step();  // frame 2, clock 0.2: as if the pause never happened
  EXPECT_EQ(TakeEvents(), "Late.start Runner.frame Late.frame");
  Step();  // frame 3, clock 0.3: the routine's 0.25 s are over
  EXPECT_EQ(resumed, std::vector<uint64_t>{3});
  EXPECT_TRUE(timed);
  Step();  // clock 0.4: the delayed destroy comes due
  EXPECT_FALSE(timed);
  (void)late;
}

class PlatformTimeScaling : public WorldTest {};

TEST_F(PlatformTimeScaling, SlowMotionSlowsClockRoutinesDelaysAndEngineComponentsAlikeAndEndsWhereItWasSet) {
  dt = 0.1f;
  Probe& runner = MakeProbe("Runner");
  std::vector<float> resumedAt;
  auto wait = [&]() -> lh::Routine {
    co_await lh::Seconds(0.25f);
    resumedAt.push_back(world.GetTime().Clock());
  };
  runner.StartRoutine(wait());
  lh::Ref<lh::SceneObject> timed = world.Create("Timed");
  // Chosen to fall between two slowed steps: the clock reads 0.2 after four of them and 0.225
  // after the fifth, which is when the object goes.
  world.Destroy(*timed, 0.21f);
  lh::SceneObject& puff = world.Create("Puff");
  auto& effect = puff.AddComponent<lh::ParticleEffect>();
  // Stopped while it is set up, then played, so the burst of one and the zero rate apply from the
  // start and leave exactly one particle to follow.
  effect.Stop();
  effect.burst = 1;
  effect.emissionRate = 0.0f;
  effect.lifetime = 0.5f;  // at full speed it would be gone within the next four frames
  effect.speed = 1.0f;
  effect.spreadDegrees = 0.0f;
  effect.Play();
  Step();  // clock 0.1 at full speed; the particle is born
  ASSERT_EQ(effect.Particles().size(), 1u);

  world.SetTimeScale(0.25f);
  // Each step adds 0.1 * 0.25 = 0.025 s, so the clock goes from 0.1 to 0.2, while the frame number
  // still rises by one per step.
  Step(4);  // 0.4 s of real time is 0.1 s of game time
  EXPECT_FLOAT_EQ(world.GetTime().Delta(), 0.025f);
  EXPECT_FLOAT_EQ(world.GetTime().RealDelta(), 0.1f);
  EXPECT_NEAR(world.GetTime().Clock(), 0.2f, 1e-6f);
  EXPECT_TRUE(timed) << "0.21 s of game time have not passed yet";
  EXPECT_TRUE(resumedAt.empty());
  EXPECT_EQ(world.GetTime().Frame(), 5u);
  EXPECT_EQ(effect.Particles().size(), 1u) << "the particle ages in game time too";
  Step();
  EXPECT_FALSE(timed);

  world.SetTimeScale(1.0f);
  // The clock stood at 0.225, still short of the routine's 0.25; one step at full speed takes it
  // to 0.325.
  Step();  // clock 0.325: the routine's 0.25 s are over
  ASSERT_EQ(resumedAt.size(), 1u);
  EXPECT_NEAR(resumedAt[0], 0.325f, 1e-6f);
  EXPECT_FLOAT_EQ(world.GetTime().Delta(), 0.1f);
}

TEST_F(PlatformTimeScaling, FrozenWorldStillStepsBehavioursAndOddScalesAreClamped) {
  dt = 0.1f;
  Probe& runner = MakeProbe("Runner");
  int frames = 0;
  runner.onFrame = [&](Probe&) { ++frames; };
  world.SetTimeScale(0.0f);
  Step(3);
  EXPECT_EQ(frames, 3) << "a freeze stops time, not the frame";
  // Compared exactly, since adding a delta of zero must leave the clock untouched. This differs
  // from a pause, where ordinary frame steps stop as well.
  EXPECT_EQ(world.GetTime().Clock(), 0.0f);
  struct Case {
    float set, expected;
  };
  // Scales are held to 0 through 1: -2 becomes 0, 3 becomes 1, and 0.5 is kept. NaN fails every
  // ordered comparison, so it needs a case of its own, and it ends at normal speed, 1.
  for (Case c : {Case{-2.0f, 0.0f}, Case{3.0f, 1.0f}, Case{std::nanf(""), 1.0f}, Case{0.5f, 0.5f}}) {
    world.SetTimeScale(c.set);
    EXPECT_EQ(world.GetTime().Scale(), c.expected) << "set " << c.set;
  }
}

}  // namespace
}  // namespace lhtest
