/*
 * Owns the scene's objects and drives them frame by frame: creation, cloning, activity,
 * destruction, routines and contacts. Activity flows down the tree through Propagate, and
 * UpdateLive turns it into each component's live state; both act on a change alone, so hooks do
 * not repeat. Hooks may create, destroy or switch objects at nearly any point, so loops run by
 * index and ids are resolved again before use. Destroyed objects leave null slots and wait in the
 * graveyard until CollectGarbage ends the step, which keeps raw pointers usable within the frame.
 */
#include "platform/World.h"

#include <algorithm>
#include <cmath>

#include "platform/ClassRegistry.h"
#include "platform/FieldCopy.h"
#include "platform/Log.h"
#include "platform/Physics2D.h"

namespace lh {
namespace {
// Live worlds, newest last: the newest is the current one.
std::vector<World*>& LiveWorlds() {
  static std::vector<World*> worlds;
  return worlds;
}
constexpr double kTimeEpsilon = 1e-5;  // as for routine waits

// Appends parents before their children and does not clear `out`; DestroyNow clears the list
// itself before it collects a second time.
void CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out) {
  out.push_back(&root);
  for (Transform* child : root.GetTransform().Children()) CollectSubtree(child->Object(), out);
}
}  // namespace

World::World() : physics_(std::make_unique<Physics2D>(*this)) { LiveWorlds().push_back(this); }

// Routine frames go first, while the objects their locals may refer to still exist, and physics
// goes after the objects. The world leaves LiveWorlds last, so Current() can still return it while
// its members are torn down.
World::~World() {
  for (uint32_t i = 0; i < routines_.size(); ++i)
    if (routines_[i].handle) routines_[i].handle.destroy();
  routines_.clear();
  graveyard_.clear();
  // Children before parents would not matter: nothing runs hooks here, objects just go.
  objects_.clear();
  physics_.reset();
  std::erase(LiveWorlds(), this);
}

// When the newest world goes, the one made before it becomes current again.
World* World::Current() { return LiveWorlds().empty() ? nullptr : LiveWorlds().back(); }

// --- Making objects ------------------------------------------------------------------------

SceneObject& World::NewObject(std::string name, Transform* parent, bool isTemplate) {
  // Templates and scene objects never share a tree: a parent of the other kind, or a destroyed
  // one, is refused and the object still gets made, at the root.
  if (parent && (parent->Object().IsTemplate() != isTemplate || parent->Object().IsDestroyed())) {
    Log::Error(Concat("\"", name, "\" cannot go under \"", parent->Object().Path(), "\"; made at the root instead"));
    parent = nullptr;
  }
  auto owned = std::make_unique<SceneObject>(*this, std::move(name), isTemplate);
  SceneObject& object = *owned;
  // The object's own slot in objects_: DestroyNow moves the owner out through it, and Compact
  // renumbers it whenever slots shift.
  object.worldIndex_ = objects_.size();
  objects_.push_back(std::move(owned));
  if (parent) {
    object.transform_.parent_ = parent;
    parent->children_.push_back(&object.transform_);
  } else {
    if (!isTemplate && !rootsStale_) roots_.push_back(&object);  // the newest object comes last
    // During a build only roots are suspended. Their descendants stay inactive anyway, because
    // ShouldBeActive asks for an active parent.
    if (buildDepth_ > 0) {
      object.suspended_ = true;
      building_.push_back(&object);
    }
  }
  if (!isTemplate) tags_[object.tag_].push_back({object.id_, &object});
  // The object has no components yet, so this settles its activity alone; components attached
  // later to an active object are created in ComponentAttached.
  Propagate(object);
  return object;
}

SceneObject& World::Create(std::string name, Transform* parent) { return NewObject(std::move(name), parent, false); }

SceneObject& World::CreateTemplate(std::string name, Transform* parent) {
  return NewObject(std::move(name), parent, true);
}

void World::BeginBuild() { ++buildDepth_; }

void World::EndBuild() {
  // A call without a matching BeginBuild does nothing, and in nested builds only the outermost end
  // activates the roots.
  if (buildDepth_ == 0 || --buildDepth_ > 0) return;
  // Creation hooks may clone (a nested build): take our roots first.
  std::vector<SceneObject*> roots;
  roots.swap(building_);
  // Ids rather than pointers, since the creation hooks of one root may destroy another before its
  // turn.
  std::vector<ObjectId> ids;
  ids.reserve(roots.size());
  for (SceneObject* root : roots) ids.push_back(root->Id());
  for (ObjectId id : ids) {
    if (SceneObject* root = ObjectRegistry::Resolve(id)) {
      // Must be cleared before Propagate, which would otherwise still find the root inactive.
      root->suspended_ = false;
      Propagate(*root);
    }
  }
}

SceneObject* World::Clone(const Template& original, glm::vec3 position) {
  SceneObject* root = original.Get();
  if (!root) {
    Log::Error("Cannot clone an empty template");
    return nullptr;
  }
  return Clone(*root, position);
}

SceneObject* World::Clone(const SceneObject& original, glm::vec3 position) {
  if (original.IsDestroyed()) return nullptr;

  // Count the clone for the template it comes from: the template above `original`, the
  // template a clone above it came from, or else `original` itself (a level object).
  auto key = [](ObjectId id) { return (uint64_t{id.index} << 32) | id.generation; };
  const SceneObject* top = &original;
  while (SceneObject* parent = top->Parent()) top = parent;
  // The key holds the index in the upper 32 bits and the generation in the lower: index 3,
  // generation 2 gives 12884901890. The error path below splits it the same way. templateOf is
  // keyed by clone roots, which is why the lookup starts from the topmost object.
  uint64_t family = key(original.id_);
  if (top->isTemplate_) {
    family = key(top->id_);
  } else if (auto it = cloneFamilies_.templateOf.find(key(top->id_)); it != cloneFamilies_.templateOf.end()) {
    family = it->second;
  }
  CloneFamilies::Family& clones = cloneFamilies_.byTemplate[family];
  // Forget destroyed clones now and then (as the list doubles, and at the cap once a frame).
  bool atCap = clones.live.size() >= CloneFamilies::kMaxLiveClones;
  // After a prune that leaves 10 clones the next comes at 64; after one that leaves 100, at 200.
  // At the cap the doubled threshold would lie out of reach, so a prune is also tried there, at
  // most once for a given frame number.
  if (clones.live.size() >= clones.pruneAt || (atCap && clones.prunedFrame != time_.Frame())) {
    std::erase_if(clones.live, [&](ObjectId id) {
      if (ObjectRegistry::IsAlive(id)) return false;
      // Dropping the reverse entry along with the dead clone keeps templateOf from growing with
      // every clone ever made.
      cloneFamilies_.templateOf.erase(key(id));
      return true;
    });
    clones.pruneAt = std::max<size_t>(64, clones.live.size() * 2);
    clones.prunedFrame = time_.Frame();
  }
  // Checked after pruning, so destroyed clones do not count towards the cap. The refusal is logged
  // once per family, though each refused call returns nullptr.
  if (clones.live.size() >= CloneFamilies::kMaxLiveClones) {
    if (!clones.refusalLogged) {
      SceneObject* source = ObjectRegistry::Resolve({static_cast<uint32_t>(family >> 32), static_cast<uint32_t>(family)});
      Log::Error(Concat("\"", (source ? source : &original)->Path(), "\" has ", CloneFamilies::kMaxLiveClones,
                        " live clones: no more are made while they live"));
    }
    clones.refusalLogged = true;
    return nullptr;
  }

  CloneMap map;
  std::vector<std::pair<Component*, Component*>> pairs;
  const ClassRegistry& registry = ClassRegistry::Global();

  // Copies the tree depth first and takes itself as `self`, because a lambda cannot name itself to
  // recurse. It records each original with its copy in `map` and leaves the authored fields for a
  // later pass.
  auto copyTree = [&](auto& self, const SceneObject& from, Transform* parent) -> SceneObject& {
    SceneObject& to = NewObject(from.name_, parent, false);
    to.activeSelf_ = from.activeSelf_;
    to.SetTag(from.tag_);
    to.transform_.localPosition_ = from.transform_.localPosition_;
    to.transform_.localRotation_ = from.transform_.localRotation_;
    to.transform_.localScale_ = from.transform_.localScale_;
    map.objects[&from] = &to;
    for (auto& component : from.components_) {
      const ClassInfo* info = registry.Find(*component);
      // An unregistered class costs the clone that one component; the rest of the tree is still
      // copied.
      if (!info) {
        Log::Error(Concat("Cannot clone a component of \"", from.Path(), "\": its class is not registered"));
        continue;
      }
      auto copy = info->make();
      // Set directly and before Attach: SetEnabled reads the component's object, which the copy
      // does not have yet.
      copy->enabled_ = component->enabled_;
      Component& added = to.Attach(std::move(copy));
      map.components[component.get()] = &added;
      pairs.emplace_back(component.get(), &added);
    }
    for (Transform* child : from.transform_.Children()) self(self, child->Object(), &to.transform_);
    return to;
  };

  // Keeps the new root suspended, so no creation hook runs until the tree is complete and its
  // fields are filled in.
  BeginBuild();
  SceneObject& root = copyTree(copyTree, original, nullptr);
  root.name_ = original.name_ + "(Clone)";
  // The root has no parent, so its local position is its world position. The original's root
  // rotation is replaced by none, while its scale and the children's placement are kept.
  root.transform_.localPosition_ = position;
  root.transform_.localRotation_ = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  // A second pass, because a field may refer to an object or component later in the tree; by now
  // `map` knows them all.
  for (auto& [from, to] : pairs) CopyAuthoredFields(*from, *to, map);
  ObjectId id = root.Id();
  // Recorded before EndBuild, whose hooks may clone the same family: they must find this clone
  // counted. It also means `clones` is not used after a nested call may have changed the tables.
  clones.live.push_back(id);
  cloneFamilies_.templateOf[key(id)] = family;
  EndBuild();
  return ObjectRegistry::Resolve(id);  // a creation hook may have destroyed it already
}

void World::ComponentAttached(SceneObject& object, Component& component) {
  // Templates stay out of the behaviour list and the class indexes, and their components get no
  // creation hook.
  if (object.isTemplate_ || object.destroyed_) return;
  if (component.isBehaviour_) {
    auto& behaviour = static_cast<Behaviour&>(component);
    // The position in behaviours_ lets DestroyNow blank the entry without a search.
    behaviour.slot_ = behaviours_.size();
    behaviours_.push_back(&behaviour);
  }
  for (auto& index : classIndexes_)
    if (index)
      if (void* as = index->as(&component)) index->entries.push_back({object.id_, &object, &component, as});
  // On an inactive object the component waits: Activate creates it when the object is first
  // switched on.
  if (object.activeInHierarchy_) {
    CreateComponent(component);
    UpdateLive(component);
  }
}

// --- Activity and the lifecycle ---------------------------------------------------------------

bool World::ShouldBeActive(const SceneObject& object) const {
  // Reads the parent's stored state instead of walking to the root, so a parent must be updated
  // before its children, as MarkActive and Deactivate do.
  const SceneObject* parent = object.Parent();
  return !object.isTemplate_ && !object.destroyed_ && !object.suspended_ && object.activeSelf_ &&
         (!parent || parent->activeInHierarchy_);
}

void World::Propagate(SceneObject& object) {
  bool active = ShouldBeActive(object);
  if (active == object.activeInHierarchy_) return;
  if (active)
    Activate(object);
  else
    Deactivate(object);
}

// Marks parents before children and notes their ids in that order, which becomes the order of the
// creation hooks. A child that is switched off itself is skipped with everything below it.
void World::MarkActive(SceneObject& object) {
  object.activeInHierarchy_ = true;
  activating_.push_back(object.id_);
  for (Transform* child : object.transform_.children_) {
    SceneObject& c = child->Object();
    if (!c.activeInHierarchy_ && ShouldBeActive(c)) MarkActive(c);
  }
}

void World::Activate(SceneObject& object) {
  // The whole subtree is active before the first creation hook runs. Hooks may activate
  // more (a nested call works above `end` and trims back to it) or switch these off again.
  size_t begin = activating_.size();
  MarkActive(object);
  size_t end = activating_.size();
  // With three objects marked from an empty list, begin is 0 and end is 3. A hook that activates
  // two more fills entries 3 and 4, runs them and trims back to 3, so this loop still finds its
  // own entries. Indexing also survives the list being reallocated.
  for (size_t i = begin; i < end; ++i) {
    SceneObject* o = ObjectRegistry::Resolve(activating_[i]);
    if (!o || !o->activeInHierarchy_) continue;  // switched off or destroyed by a hook: done there
    // The size is read anew because a hook may attach components. Those were already created in
    // ComponentAttached, and the created_ test keeps OnCreate from running twice for them.
    for (size_t c = 0; c < o->components_.size() && o->activeInHierarchy_; ++c) {
      Component& component = *o->components_[c];
      if (!component.created_) CreateComponent(component);
      UpdateLive(component);
    }
  }
  activating_.resize(begin);
}

// The flag drops first so that UpdateLive sees the object as inactive. Then come the disable
// hooks, the object's routines and finally the children.
void World::Deactivate(SceneObject& object) {
  object.activeInHierarchy_ = false;
  for (size_t i = 0; i < object.components_.size(); ++i) {
    // A disable hook may have switched the object on again; that call has done the rest.
    if (object.activeInHierarchy_) return;
    UpdateLive(*object.components_[i]);
  }
  for (auto& component : object.components_)
    if (component->isBehaviour_) StopRoutinesOf(static_cast<Behaviour&>(*component));
  if (object.activeInHierarchy_) return;
  // Works on a copy, since hooks further down may re-parent or destroy children; the parent_ test
  // skips those that have left meanwhile.
  std::vector<Transform*> children = object.transform_.children_;
  for (Transform* child : children)
    if (child->parent_ == &object.transform_) Propagate(child->Object());
}

void World::CreateComponent(Component& component) {
  // Set before the hook, so an OnCreate that switches its object off and on again does not get
  // called a second time.
  component.created_ = true;
  if (component.isBehaviour_) static_cast<Behaviour&>(component).OnCreate();
}

void World::UpdateLive(Component& component) {
  SceneObject& object = *component.object_;
  bool live = component.created_ && component.enabled_ && object.activeInHierarchy_ && !object.destroyed_;
  if (live == component.live_) return;
  // Stored before the hooks run, so a nested call from a hook compares against the new state and
  // does not repeat the change.
  component.live_ = live;
  if (component.isBehaviour_) {
    auto& behaviour = static_cast<Behaviour&>(component);
    if (!live) {
      behaviour.OnDisable();
    } else if (!behaviour.started_ && !behaviour.pendingStart_) {
      // Prevents a second entry when a behaviour is switched off and on again before its OnStart
      // has run.
      behaviour.pendingStart_ = true;
      pendingStart_.push_back(&behaviour);
    }
  }
  component.LiveChanged(live);
}

void World::SetEnabled(Component& component, bool enabled) {
  if (component.enabled_ == enabled) return;
  component.enabled_ = enabled;
  // A template just keeps the flag, which Clone copies.
  if (!component.object_->isTemplate_) UpdateLive(component);
}

void World::TagChanged(SceneObject& object, const std::string& oldTag) {
  if (object.isTemplate_ || object.destroyed_) return;
  // object.tag_ already holds the new tag here. The old entry has to go at once, because
  // FindAllWithTag does not compare tags and would still return the object under the old one.
  if (auto it = tags_.find(oldTag); it != tags_.end()) {
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const TagEntry& e) { return e.id == object.id_; }),
               list.end());
  }
  tags_[object.tag_].push_back({object.id_, &object});
}

// --- Destroying ---------------------------------------------------------------------------------

void World::Destroy(SceneObject& object, float delaySeconds) {
  // Both lists hold ids, so asking twice is harmless: the second id no longer resolves. A positive
  // delay counts in game time: 0.5 asked at clock 10 is due at 10.5, and slow motion or a pause
  // stretches the wait.
  if (object.destroyed_) return;
  if (delaySeconds <= 0.0f)
    endOfFrame_.push_back(object.id_);
  else
    delayed_.push_back({object.id_, time_.ClockPrecise() + delaySeconds});
}

// Works in phases: mark the subtree destroyed, run its disable hooks, detach it, then unregister
// its objects and move them to the graveyard. Unlike Destroy, it acts at once.
void World::DestroyNow(SceneObject& object) {
  if (object.destroyed_) return;
  std::vector<SceneObject*> subtree;
  CollectSubtree(object, subtree);
  // Inactive first, while everything is whole: disable hooks run and routines stop.
  for (SceneObject* o : subtree) o->destroyed_ = true;
  Propagate(object);
  // Propagate returns straight away for an object that was already inactive, so routines are
  // stopped here whatever its state was.
  for (SceneObject* o : subtree)
    for (auto& component : o->components_)
      if (component->isBehaviour_) StopRoutinesOf(static_cast<Behaviour&>(*component));

  if (Transform* parent = object.transform_.parent_) {
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &object.transform_), siblings.end());
    object.transform_.parent_ = nullptr;
  } else if (!object.isTemplate_ && !rootsStale_) {
    std::erase(roots_, &object);
  }
  subtree.clear();
  CollectSubtree(object, subtree);  // disable hooks may have added children
  for (SceneObject* o : subtree) {
    o->destroyed_ = true;
    o->activeInHierarchy_ = false;
    for (auto& component : o->components_) {
      component->live_ = false;
      if (!component->isBehaviour_) continue;
      auto& behaviour = static_cast<Behaviour&>(*component);
      // Blanked, not erased: RunFrameSteps may be walking this list by index, and erasing would
      // make it skip a behaviour.
      if (!o->isTemplate_ && behaviour.slot_ < behaviours_.size() && behaviours_[behaviour.slot_] == &behaviour)
        behaviours_[behaviour.slot_] = nullptr;
      if (behaviour.pendingStart_) {
        std::replace(pendingStart_.begin(), pendingStart_.end(), &behaviour, static_cast<Behaviour*>(nullptr));
        behaviour.pendingStart_ = false;
      }
    }
    // From here on the id no longer resolves, which is how queued destroys, routines and index
    // entries learn that the object is gone.
    ObjectRegistry::Remove(o->id_);
    // Keeps the memory until CollectGarbage, since a hook of this very object may still be on the
    // call stack. The slot in objects_ stays null until Compact.
    graveyard_.push_back(std::move(objects_[o->worldIndex_]));
    ++destroyedSinceCompact_;
  }
}

void World::RunDestroys() {
  for (size_t i = 0; i < endOfFrame_.size(); ++i)  // disable hooks may ask for more
    if (SceneObject* object = ObjectRegistry::Resolve(endOfFrame_[i])) DestroyNow(*object);
  endOfFrame_.clear();

  // Due ones out, the rest kept in order; both lists keep their capacity from frame to frame.
  double now = time_.ClockPrecise();
  dueNow_.clear();
  size_t kept = 0;
  // Filters in place: due ids move to dueNow_, the others slide down. With the tolerance, a
  // destroy due at 2.0 already goes at clock 1.999995. Destroying starts after the filter, because
  // disable hooks may append to delayed_.
  for (const Delayed& d : delayed_) {
    if (now >= d.due - kTimeEpsilon)
      dueNow_.push_back(d.id);
    else
      delayed_[kept++] = d;
  }
  delayed_.resize(kept);
  for (ObjectId id : dueNow_)
    if (SceneObject* object = ObjectRegistry::Resolve(id)) DestroyNow(*object);
}

// Closes the gaps left by DestroyNow while keeping the order, so hooks and searches still go by
// age. It shifts positions, so it must not run inside a loop over these lists; with slots A, null,
// C, the slot_ of C changes from 2 to 1.
void World::Compact() {
  if (destroyedSinceCompact_ == 0) return;
  destroyedSinceCompact_ = 0;
  size_t n = 0;
  for (Behaviour* b : behaviours_) {
    if (!b) continue;
    b->slot_ = n;
    behaviours_[n++] = b;
  }
  behaviours_.resize(n);
  n = 0;
  for (auto& object : objects_) {
    if (!object) continue;
    object->worldIndex_ = n;
    // With no gap before it an object is moved onto itself, which unique_ptr leaves intact.
    objects_[n++] = std::move(object);
  }
  objects_.resize(n);
  for (auto& index : classIndexes_) {
    if (!index) continue;
    auto& e = index->entries;
    e.erase(std::remove_if(e.begin(), e.end(), [](const IndexEntry& x) { return !ObjectRegistry::IsAlive(x.owner); }),
            e.end());
  }
  for (auto it = tags_.begin(); it != tags_.end();) {
    auto& e = it->second;
    e.erase(std::remove_if(e.begin(), e.end(), [](const TagEntry& x) { return !ObjectRegistry::IsAlive(x.id); }),
            e.end());
    it = e.empty() ? tags_.erase(it) : std::next(it);
  }
  pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), nullptr), pendingStart_.end());
}

void World::CollectGarbage() {
  // Goes first because class index and tag entries hold raw pointers to the objects that the next
  // line frees.
  Compact();
  graveyard_.clear();
}

// --- Finding ------------------------------------------------------------------------------------

SceneObject* World::Find(std::string_view name) const {
  // Returns the oldest active match. Templates are never active, so they are not found.
  for (auto& object : objects_)
    if (object && object->activeInHierarchy_ && object->name_ == name) return object.get();
  return nullptr;
}

SceneObject* World::FindWithTag(std::string_view tag) {
  auto it = tags_.find(tag);
  if (it == tags_.end()) return nullptr;
  // Entries of destroyed objects stay listed until Compact, so the id is checked before the
  // pointer is followed.
  for (const TagEntry& e : it->second)
    if (ObjectRegistry::IsAlive(e.id) && e.object->activeInHierarchy_ && e.object->tag_ == tag) return e.object;
  return nullptr;
}

void World::FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) {
  out.clear();
  auto it = tags_.find(tag);
  if (it == tags_.end()) return;
  for (const TagEntry& e : it->second)
    if (ObjectRegistry::IsAlive(e.id) && e.object->activeInHierarchy_) out.push_back(e.object);
}

World::ClassIndex& World::MakeClassIndex(uint32_t number, void* (*as)(Component*)) {
  // First query for this class: one scan, kept up to date from then on.
  auto index = std::make_unique<ClassIndex>(ClassIndex{as, {}});
  for (auto& object : objects_) {
    if (!object || object->isTemplate_ || object->destroyed_) continue;
    for (auto& component : object->components_)
      if (void* cast = as(component.get())) index->entries.push_back({object->id_, object.get(), component.get(), cast});
  }
  if (number >= classIndexes_.size()) classIndexes_.resize(number + 1);
  // The index lives on the heap, so references to it survive a later resize of classIndexes_;
  // TickEngineComponents holds one while it calls Tick.
  classIndexes_[number] = std::move(index);
  return *classIndexes_[number];
}

const std::vector<SceneObject*>& World::Roots() const {
  // Rebuilt from objects_, so roots come in creation order. The returned reference is to the live
  // list, which NewObject and DestroyNow change; the overload below copies it for callers that do
  // either while looping.
  if (rootsStale_) {
    roots_.clear();
    for (auto& object : objects_)
      if (object && !object->isTemplate_ && !object->destroyed_ && !object->transform_.Parent())
        roots_.push_back(object.get());
    rootsStale_ = false;
  }
  return roots_;
}

void World::Roots(std::vector<SceneObject*>& out) const { out = Roots(); }

// Inactive objects count too; templates and destroyed objects do not.
size_t World::ObjectCount() const {
  size_t n = 0;
  for (auto& object : objects_)
    if (object && !object->isTemplate_ && !object->destroyed_) ++n;
  return n;
}

// --- Routines -----------------------------------------------------------------------------------

RoutineHandle World::StartRoutine(Behaviour& owner, Routine routine) {
  if (!routine) return {};
  SceneObject& object = owner.Object();
  if (!object.activeInHierarchy_) {
    Log::Error(Concat("A routine of \"", object.Path(), "\" could not start: the object is not active"));
    return {};
  }
  uint32_t index;
  // Reuses the slot freed last. Its generation went up on release, so handles to the earlier
  // routine do not match the new one.
  if (!freeRoutines_.empty()) {
    index = freeRoutines_.back();
    freeRoutines_.pop_back();
  } else {
    index = static_cast<uint32_t>(routines_.size());
    routines_.emplace_back();
  }
  RoutineSlot& slot = routines_[index];
  slot.handle = routine.Release();
  slot.owner = &owner;
  slot.ownerId = object.Id();
  slot.running = false;
  slot.stopRequested = false;
  slot.handle.promise().world = this;
  // Taken before Resume, which runs the routine to its first wait. If it finishes there, the
  // slot's generation moves on and the caller gets a handle for which IsRunning is false.
  RoutineHandle handle{index, slot.generation};
  Resume(index);
  return handle;
}

void World::Resume(uint32_t index) {
  routines_[index].running = true;
  // Copied out of the slot, because a routine started meanwhile may reallocate routines_.
  Routine::Handle handle = routines_[index].handle;
  handle.resume();  // may start routines: no references into routines_ across this call
  RoutineSlot& slot = routines_[index];
  slot.running = false;
  if (handle.done() || slot.stopRequested) ReleaseRoutine(index);
}

void World::ReleaseRoutine(uint32_t index) {
  RoutineSlot& slot = routines_[index];
  if (!slot.handle) return;
  Routine::Handle handle = slot.handle;
  // The slot is emptied, renumbered and freed before the frame is destroyed, since destructors of
  // the routine's locals may call back into this world and even reuse the slot.
  slot.handle = {};
  slot.owner = nullptr;
  slot.stopRequested = false;
  // Skips 0 when the counter wraps around.
  if (++slot.generation == 0) slot.generation = 1;
  freeRoutines_.push_back(index);
  handle.destroy();
}

void World::StopRoutine(RoutineHandle handle) {
  if (handle.index >= routines_.size()) return;
  RoutineSlot& slot = routines_[handle.index];
  // A handle whose routine has ended no longer matches the generation, so stopping it again cannot
  // hit the slot's next user.
  if (slot.generation != handle.generation || !slot.handle) return;
  if (slot.running)
    slot.stopRequested = true;  // it is on the stack: end it when it next suspends
  else
    ReleaseRoutine(handle.index);
}

void World::StopRoutinesOf(const Behaviour& owner) {
  for (uint32_t i = 0; i < routines_.size(); ++i)
    if (routines_[i].handle && routines_[i].owner == &owner) StopRoutine({i, routines_[i].generation});
}

bool World::IsRunning(RoutineHandle handle) const {
  if (handle.index >= routines_.size()) return false;
  const RoutineSlot& slot = routines_[handle.index];
  // A routine asked to stop while on the stack already counts as not running.
  return slot.generation == handle.generation && slot.handle && !slot.stopRequested;
}

void World::ResumeRoutines() {
  // Fixed up front, so slots appended during this pass wait for the next frame. `slot` is not
  // touched after Resume, which may move the slots.
  size_t count = routines_.size();
  for (uint32_t i = 0; i < count; ++i) {
    RoutineSlot& slot = routines_[i];
    if (!slot.handle || slot.running || slot.stopRequested) continue;
    if (!ObjectRegistry::IsAlive(slot.ownerId)) {
      ReleaseRoutine(i);
      continue;
    }
    if (slot.handle.promise().WaitOver()) Resume(i);
  }
}

// --- The frame ----------------------------------------------------------------------------------

void World::DispatchContacts() {
  contacts_.clear();
  // Physics gathers all contacts before any is delivered, so handlers do not run in the middle of
  // the physics step.
  physics_->Step(contacts_);
  auto deliver = [](const Ref<Collider2D>& self, const Ref<Collider2D>& other) {
    Collider2D* mine = self.Get();
    if (!mine || !mine->IsLive()) return;
    SceneObject& object = mine->Object();
    for (size_t i = 0; i < object.Components().size(); ++i) {
      Collider2D* theirs = other.Get();
      // Checked again before each component, because the previous handler may have destroyed or
      // disabled either collider.
      if (!self.Get() || !mine->IsLive() || !theirs || !theirs->IsLive()) return;
      Component* component = object.Components()[i].get();
      if (component->isBehaviour_ && component->live_) static_cast<Behaviour*>(component)->OnTriggerContact(*theirs);
    }
  };
  for (auto& [a, b] : contacts_) {
    deliver(a, b);
    deliver(b, a);
  }
}

void World::RunStartHooks() {
  for (size_t i = 0; i < pendingStart_.size(); ++i) {  // start hooks may add more
    Behaviour* behaviour = pendingStart_[i];
    if (!behaviour) continue;
    pendingStart_[i] = nullptr;
    // Cleared even when OnStart does not follow: a behaviour disabled while waiting is queued
    // again by UpdateLive once it is live.
    behaviour->pendingStart_ = false;
    if (behaviour->live_ && !behaviour->started_) {
      behaviour->started_ = true;
      behaviour->OnStart();
    }
  }
  pendingStart_.clear();
}

void World::RunFrameSteps() {
  size_t count = behaviours_.size();  // behaviours made during this phase wait for the next frame
  for (size_t i = 0; i < count; ++i) {
    Behaviour* behaviour = behaviours_[i];
    // Requires started_, so OnFrame never comes before OnStart. A behaviour that first goes live
    // during this phase gets its OnStart in the next unpaused step.
    if (behaviour && behaviour->live_ && behaviour->started_) behaviour->OnFrame();
  }
}

void World::TickEngineComponents(float dt) {
  auto& entries = ClassIndexFor<Ticking>().entries;
  for (size_t i = 0; i < entries.size(); ++i) {
    // A copy, because Tick may attach components and reallocate the entries. The cast uses `as`,
    // which was stored as a Ticking pointer; a void pointer must be turned back into the type it
    // was made from.
    const IndexEntry e = entries[i];
    if (ObjectRegistry::IsAlive(e.owner) && e.object->activeInHierarchy_ && e.component->live_)
      static_cast<Ticking*>(e.as)->Tick(dt);
  }
}

void World::RunPausedSteps() {
  size_t count = behaviours_.size();
  for (size_t i = 0; i < count; ++i) {
    Behaviour* behaviour = behaviours_[i];
    if (behaviour && behaviour->live_ && behaviour->started_) behaviour->OnPausedFrame();
  }
}

void World::StepPaused() {
  // Clock and frame count stand still as well, so delayed destroys do not come due while paused,
  // but those asked for without a delay still run below. Start hooks, contacts, routines and ticks
  // wait.
  time_.delta_ = 0.0f;
  input_.BeginFrame();
  RunPausedSteps();
  focus_.Step(*this);
  RunDestroys();
  CollectGarbage();
}

void World::SetTimeScale(float scale) {
  // A scale of 2 becomes 1. NaN needs its own test because std::clamp would let it through, and
  // the clock would then stay NaN.
  time_.scale_ = std::isnan(scale) ? 1.0f : std::clamp(scale, 0.0f, 1.0f);
}

// Start hooks precede the frame hooks, and routines resume after them, so they see this frame's
// changes. A step of 0.02 at scale 0.5 ticks components with 0.01. Destroys and cleanup come last,
// when no loop over the lists is running.
void World::Step(float dt) {
  if (paused_) return StepPaused();
  // Written as a negated comparison so that NaN becomes 0 along with negative steps.
  if (!(dt >= 0.0f)) dt = 0.0f;
  time_.Advance(dt);
  input_.BeginFrame();
  DispatchContacts();
  RunStartHooks();
  RunFrameSteps();
  focus_.Step(*this);
  ResumeRoutines();
  TickEngineComponents(time_.Delta());
  RunDestroys();
  CollectGarbage();
}

}  // namespace lh
