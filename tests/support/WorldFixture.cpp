/*
 * Ties probes to the running test: the fixture points a shared static list at its own vector, and
 * each hook appends an entry there before calling the test's callback, if set. Tests step the
 * world, then take the joined entries to check their order.
 */
#include "support/WorldFixture.h"

namespace lhtest {

std::vector<std::string>* Probe::events = nullptr;

void Probe::Authored(lh::Fields& f) {
  LH_FIELDS(f, number, speed, flag, text, offset, tint, target, anchor, peer, channel, spawn, sound, numbers, targets,
            call);
}

// Drops the event while no fixture is alive, since the list is then null.
void Probe::Record(std::string_view hook) {
  if (events) events->push_back(Name() + "." + std::string(hook));
}

void Probe::OnCreate() {
  Record("create");
  if (onCreate) onCreate(*this);
}
void Probe::OnStart() {
  Record("start");
  if (onStart) onStart(*this);
}
void Probe::OnFrame() {
  Record("frame");
  if (onFrame) onFrame(*this);
}
void Probe::OnPausedFrame() {
  Record("paused");
  if (onPausedFrame) onPausedFrame(*this);
}
// Counted before the callback, which therefore sees this contact included.
void Probe::OnTriggerContact(lh::Collider2D& other) {
  ++triggers;
  Record("touch " + other.Name());
  if (onTrigger) onTrigger(*this, other);
}
void Probe::OnDisable() {
  Record("disable");
  if (onDisable) onDisable(*this);
}

WorldTest::WorldTest() {
  lh::RegisterEngineClasses(lh::ClassRegistry::Global());
  lh::ClassRegistry::Global().Add<Probe>("Probe").Op("Poke", &Probe::Poke).Op("PokeWith", &Probe::PokeWith);
  Probe::events = &events;
  world.GetAssets().SetRoot(std::string(LH_SOURCE_DIR) + "/tests/data");
}

// Runs before the members are destroyed, so hooks fired during the world's teardown record
// nothing.
WorldTest::~WorldTest() { Probe::events = nullptr; }

void WorldTest::Step(int frames) {
  for (int i = 0; i < frames; ++i) world.Step(dt);
}

Probe& WorldTest::MakeProbe(std::string name, lh::Transform* parent) {
  return world.Create(std::move(name), parent).AddComponent<Probe>();
}

lh::LoadResult WorldTest::Load(std::string_view json) { return lh::LevelLoader::LoadText(world, json, "test.json"); }

// Entries "a.create" and "a.start" give "a.create a.start"; a second call gives "".
std::string WorldTest::TakeEvents() {
  std::string joined;
  for (auto& e : events) joined += (joined.empty() ? "" : " ") + e;
  events.clear();
  return joined;
}

}  // namespace lhtest
