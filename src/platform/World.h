// The world: owns every scene object, runs the frame, and holds the engine services.
//
// One frame (World::Step), in this order:
//   1. time advances by the frame time step; input fed since the last frame becomes this frame's
//   2. physics: colliders follow their transforms, contacts that began are reported to the
//      behaviours of both objects (trigger contact hooks)
//   3. start hooks of live behaviours that have not started (also those created in this phase)
//   4. frame steps of started, live behaviours, in creation order; behaviours created during
//      this phase wait for the next frame; then the focused button of the showing screen
//      moves or is pressed (FocusNavigator.h)
//   5. timed routines whose wait is over resume
//   6. engine components advance (audio playback, particles, animators)
//   7. objects marked for the end of the frame, or whose destroy delay ran out, are destroyed
// Drawing happens after Step, in the backend.
//
// A time scale below 1 (SetTimeScale) slows all of it alike: the frame time step is the real
// step times the scale. The real step stays readable (Time::RealDelta).
//
// A paused world (SetPaused) stands still: no time passes (the frame time step reads 0, the
// clock and frame count keep their values), no contacts, start hooks, frame steps, routines or
// engine components run. Each paused frame only takes this frame's input, gives the paused
// frame step (OnPausedFrame) to started, live behaviours in creation order, moves or presses the
// focused button, and destroys what was marked for the end of the frame. Unpaused, the next frame goes on from the same values.
//
// Activation (loading, cloning, SetActive, re-parenting under an active object): first every
// object of the subtree that becomes active counts as active, then creation hooks run parent
// first, depth first, each object's components in order. So a creation hook finds its
// children present and active (it may collect their render parts or colliders), though their
// own creation hooks have not run yet. Deactivation goes parent first too: disable hooks,
// routines stopped, then the children.
//
// Changing the world while walking it is safe: new objects join at the next phase that takes
// them; DestroyNow empties handles and lookups at once but frees memory only at the end of
// the frame, so a behaviour may destroy its own object.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Assets.h"
#include "platform/Component.h"
#include "platform/FocusNavigator.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/SceneObject.h"
#include "platform/Storage.h"
#include "platform/Time.h"

namespace lh {

class Physics2D;
class Collider2D;

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world that static game operations (singleton lookups) search: the newest one alive.
  static World* Current();

  // --- Services ---
  Time& GetTime() { return time_; }
  const Time& GetTime() const { return time_; }
  Input& GetInput() { return input_; }
  // Which button of the showing screen keys and controllers work.
  const FocusNavigator& GetFocus() const { return focus_; }
  Random& GetRandom() { return random_; }
  Physics2D& GetPhysics() { return *physics_; }
  Assets& GetAssets() { return assets_; }
  Storage& GetStorage() { return storage_; }
  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }
  // The game stands still while paused; see the frame order above.
  void SetPaused(bool paused) { paused_ = paused; }
  bool Paused() const { return paused_; }
  // Game time runs at `scale` times real time from the next frame on (clamped to 0..1; not a
  // number counts as 1): timers, movers, routines, particles and animators all slow together.
  void SetTimeScale(float scale);

  // --- Levels ---
  // Asks the program to replace this world by a new one with the level file `path` (relative
  // to the assets directory unless absolute) at the end of the frame; see LevelSwitch.h. The
  // last request of a frame wins. `arrival` is handed to the new world (Arrival()): a word
  // the new level's behaviours may read, e.g. to start a run at once.
  void RequestLevel(std::string path, std::string arrival = {}) {
    requestedLevel_ = std::move(path);
    requestedArrival_ = std::move(arrival);
  }
  const std::string& RequestedLevel() const { return requestedLevel_; }
  const std::string& RequestedArrival() const { return requestedArrival_; }
  void ClearLevelRequest() { requestedLevel_.clear(), requestedArrival_.clear(); }
  // The level file this world was loaded from (set by LevelLoader::LoadFile), empty if none.
  const std::string& LevelFile() const { return levelFile_; }
  void SetLevelFile(std::string path) { levelFile_ = std::move(path); }
  // What the request that made this world asked of its level; empty for the first level.
  const std::string& Arrival() const { return arrival_; }
  void SetArrival(std::string arrival) { arrival_ = std::move(arrival); }

  // --- Making objects ---
  // A new, active object with no components, at the root or under `parent`.
  SceneObject& Create(std::string name, Transform* parent = nullptr);
  // A stored template: never active, never found by lookups, only cloned.
  SceneObject& CreateTemplate(std::string name, Transform* parent = nullptr);
  // Copies the object tree with every component's authored fields, at `position` with no
  // rotation, named after the original plus "(Clone)". Handles inside the tree are remapped
  // to the copy. Creation hooks of the copy run before this returns. Null, with one error
  // line per template, while the template has CloneFamilies::kMaxLiveClones live clones.
  SceneObject* Clone(const SceneObject& original, glm::vec3 position);
  SceneObject* Clone(const Template& original, glm::vec3 position);

  // --- Destroying ---
  // At the end of this frame, or once `delaySeconds` of game time have passed.
  void Destroy(SceneObject& object, float delaySeconds = 0.0f);
  // At once: disable hooks run, handles go empty, lookups stop finding it.
  void DestroyNow(SceneObject& object);

  // --- Finding (active objects only) ---
  SceneObject* Find(std::string_view name) const;
  SceneObject* FindWithTag(std::string_view tag);
  // Fills `out` (cleared first) in creation order.
  void FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out);
  // The first component of class T on an active object, in creation order.
  template <class T>
  T* FindFirst() {
    for (const IndexEntry& e : ClassIndexFor<T>().entries)
      if (ObjectRegistry::IsAlive(e.owner) && e.object->ActiveInHierarchy()) return static_cast<T*>(e.as);
    return nullptr;
  }
  // Calls fn(T&) for every component of class T (on active objects unless includeInactive).
  template <class T, class Fn>
  void ForEach(Fn&& fn, bool includeInactive = false) {
    auto& entries = ClassIndexFor<T>().entries;
    for (size_t i = 0; i < entries.size(); ++i) {
      const IndexEntry e = entries[i];
      if (!ObjectRegistry::IsAlive(e.owner)) continue;
      if (!includeInactive && !e.object->ActiveInHierarchy()) continue;
      fn(*static_cast<T*>(e.as));
    }
  }

  // Root objects of the level, in creation order (templates excluded).
  void Roots(std::vector<SceneObject*>& out) const;
  // The same, kept by the world from frame to frame: valid until an object is made, destroyed
  // or moved to another parent.
  const std::vector<SceneObject*>& Roots() const;
  // How many objects the level holds: inactive ones too, templates not; an object Destroy has
  // queued still counts until the end of the frame removes it.
  size_t ObjectCount() const;

  // --- The frame ---
  void Step(float dt);

  // --- Routines (through Behaviour) ---
  RoutineHandle StartRoutine(Behaviour& owner, Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopRoutinesOf(const Behaviour& owner);
  bool IsRunning(RoutineHandle handle) const;

  // --- Building (the level loader and the cloner) ---
  // While a build is open, new roots stay inactive; EndBuild activates them in order.
  void BeginBuild();
  void EndBuild();

 private:
  friend class SceneObject;
  friend class Component;

  struct IndexEntry {
    ObjectId owner;
    SceneObject* object;
    Component* component;
    void* as;  // the component as the index's class
  };
  struct ClassIndex {
    void* (*as)(Component*);  // the component as the class, or nullptr
    std::vector<IndexEntry> entries;
  };
  struct TagEntry {
    ObjectId id;
    SceneObject* object;
  };
  struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct RoutineSlot {
    Routine::Handle handle;
    Behaviour* owner = nullptr;
    ObjectId ownerId;
    uint32_t generation = 1;
    bool running = false;
    bool stopRequested = false;
  };
  struct Delayed {
    ObjectId id;
    double due;
  };

  template <class T>
  ClassIndex& ClassIndexFor() {
    uint32_t number = classes::QueryNumber<T>();
    if (number < classIndexes_.size() && classIndexes_[number]) return *classIndexes_[number];
    return MakeClassIndex(number, [](Component* c) -> void* {
      // Through void*, the pointer as T: a cross cast for an interface beside Component.
      return const_cast<std::remove_const_t<T>*>(c->As<T>());
    });
  }
  ClassIndex& MakeClassIndex(uint32_t number, void* (*as)(Component*));
  void RootsChanged() { rootsStale_ = true; }

  SceneObject& NewObject(std::string name, Transform* parent, bool isTemplate);
  void ComponentAttached(SceneObject& object, Component& component);
  bool ShouldBeActive(const SceneObject& object) const;
  void Propagate(SceneObject& object);
  void MarkActive(SceneObject& object);
  void Activate(SceneObject& object);
  void Deactivate(SceneObject& object);
  void CreateComponent(Component& component);
  void UpdateLive(Component& component);
  void SetEnabled(Component& component, bool enabled);
  void TagChanged(SceneObject& object, const std::string& oldTag);
  void RunStartHooks();
  void RunFrameSteps();
  void RunPausedSteps();
  void StepPaused();
  void ResumeRoutines();
  void TickEngineComponents(float dt);
  void RunDestroys();
  void DispatchContacts();
  void Resume(uint32_t slotIndex);
  void ReleaseRoutine(uint32_t slotIndex);
  void CollectGarbage();
  void Compact();

  Time time_;
  Input input_;
  FocusNavigator focus_;
  Random random_;
  Storage storage_;
  Assets assets_;
  std::unique_ptr<Physics2D> physics_;
  bool quitRequested_ = false;
  bool paused_ = false;
  std::string requestedLevel_, requestedArrival_, levelFile_, arrival_;
  int buildDepth_ = 0;

  std::vector<std::unique_ptr<SceneObject>> objects_;  // creation order; null once destroyed
  std::vector<std::unique_ptr<SceneObject>> graveyard_;
  std::vector<SceneObject*> building_;
  std::vector<ObjectId> activating_;  // objects whose creation hooks are due, as a stack of subtrees
  std::vector<Behaviour*> behaviours_;  // creation order; null once destroyed
  std::vector<Behaviour*> pendingStart_;
  std::vector<std::unique_ptr<ClassIndex>> classIndexes_;  // by the class's query number; some empty
  mutable std::vector<SceneObject*> roots_;  // the level's roots in creation order, when not stale
  mutable bool rootsStale_ = true;
  std::unordered_map<std::string, std::vector<TagEntry>, StringHash, std::equal_to<>> tags_;
  std::vector<ObjectId> endOfFrame_;
  std::vector<Delayed> delayed_;
  std::vector<ObjectId> dueNow_;
  std::vector<RoutineSlot> routines_;
  std::vector<uint32_t> freeRoutines_;
  size_t destroyedSinceCompact_ = 0;
  std::vector<std::pair<Ref<Collider2D>, Ref<Collider2D>>> contacts_;
  // Live clones by the template they come from (a clone of a clone counts for its template),
  // so that a template cloning itself cannot fill memory: Clone refuses past kMaxLiveClones.
  struct CloneFamilies {
    static constexpr size_t kMaxLiveClones = 10000;
    struct Family {
      std::vector<ObjectId> live;  // clone roots, some perhaps destroyed since
      size_t pruneAt = 64;
      uint64_t prunedFrame = UINT64_MAX;
      bool refusalLogged = false;
    };
    std::unordered_map<uint64_t, Family> byTemplate;  // by the template root's id
    std::unordered_map<uint64_t, uint64_t> templateOf;  // clone root id -> its template's id
  } cloneFamilies_;
};

}  // namespace lh
