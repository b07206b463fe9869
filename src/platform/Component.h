// What a scene object carries: data components (sprites, colliders, audio channels, UI
// widgets) and behaviours, the game's own classes, which get the lifecycle hooks.
#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/Fields.h"
#include "platform/Routine.h"

namespace lh {

class SceneObject;
class Transform;
class World;
class Collider2D;

// Lookups by class (GetComponent, World::ForEach) in a frame compare small numbers, not the
// runtime's type information: each component's own class gets a number when it is attached, and
// whether that class is a T is asked of the runtime once per pair of classes, then remembered.
// The world runs on one thread; these tables are not shared between threads.
namespace classes {
// The number of a component's own class (the same for every component of that class).
uint32_t NumberOf(const std::type_info& type);
// A number for each class asked about, handed out on first use (for the world's class index).
uint32_t NextQuery();
template <class T>
uint32_t QueryNumber() {
  static const uint32_t number = NextQuery();
  return number;
}
}  // namespace classes

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  SceneObject& Object() const { return *object_; }
  bool Attached() const { return object_ != nullptr; }
  Transform& GetTransform() const;
  World& GetWorld() const;
  // The name of the scene object that carries this component.
  const std::string& Name() const;

  // A disabled behaviour gets no frame steps; a disabled collider touches nothing; a disabled
  // render part is not drawn.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, created, on an object that is active in the world (not a template), not destroyed.
  bool IsLive() const { return live_; }

  template <class T>
  T* GetComponent() const;

  // This component as a T (a class it is or derives from), or nullptr; the runtime is asked
  // once per class pair (see classes above).
  template <class T>
  T* As();
  template <class T>
  bool Is() const;

  // The fields that the level file sets and the cloner copies; see Fields.h.
  virtual void Authored(Fields&) {}

 protected:
  // For engine components: the component became live or stopped being live.
  virtual void LiveChanged(bool /*live*/) {}

 private:
  friend class World;
  friend class SceneObject;

  friend class Behaviour;

  SceneObject* object_ = nullptr;
  uint32_t class_ = UINT32_MAX;  // its own class's number, given when attached
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;
  bool isBehaviour_ = false;
};

template <class T>
bool Component::Is() const {
  // By the number of this component's own class: 0 not asked yet, 1 a T, 2 not.
  static std::vector<uint8_t> known;
  uint32_t c = class_ != UINT32_MAX ? class_ : classes::NumberOf(typeid(*this));
  if (c < known.size() && known[c]) return known[c] == 1;
  if (c >= known.size()) known.resize(c + 1, 0);
  known[c] = dynamic_cast<const T*>(this) ? 1 : 2;
  return known[c] == 1;
}

template <class T>
T* Component::As() {
  if (!Is<T>()) return nullptr;
  // A class built on Component is reached without the runtime; an interface beside it (Ticking)
  // takes the cross cast.
  if constexpr (requires(Component* c) { static_cast<T*>(c); })
    return static_cast<T*>(this);
  else
    return dynamic_cast<T*>(this);
}

// The base of every game class. The hooks are called by the world, never by game code.
class Behaviour : public Component {
 public:
  Behaviour() { isBehaviour_ = true; }

  // Creation hook: once, when the object is first active in the world (at load, clone or
  // activation), even if this behaviour is disabled. At load every object of the level
  // exists with its authored fields; hooks run in level-file order.
  virtual void OnCreate() {}
  // Start hook: once, at the start of the first frame in which the behaviour is live,
  // before its first frame step.
  virtual void OnStart() {}
  // Frame step: once per frame while live, in creation order.
  virtual void OnFrame() {}
  // Paused frame step: instead of the frame step, once per frame while the world is paused
  // (for what keeps menus and music alive during a pause). No game time passes meanwhile.
  virtual void OnPausedFrame() {}
  // Trigger contact: a trigger collider of another object began touching one of this
  // object's. Called after the physics step; creating and destroying objects here is safe.
  virtual void OnTriggerContact(Collider2D& /*other*/) {}
  // Disable hook: the behaviour stops being live (disabled, object deactivated or destroyed).
  // The object is still whole here.
  virtual void OnDisable() {}

  // Runs the routine at once up to its first wait. Fails (logs, empty handle) when the
  // behaviour's object is not active.
  RoutineHandle StartRoutine(Routine routine);
  // Stops the routine if it is still running and clears the handle.
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();
  bool IsRunning(RoutineHandle handle) const;

 private:
  friend class World;
  bool started_ = false;
  bool pendingStart_ = false;
  size_t slot_ = 0;  // position in the world's frame-step list
};

// Engine components that advance once per frame after the routines (audio, particles,
// animators), while live.
class Ticking {
 public:
  virtual ~Ticking() = default;
  virtual void Tick(float dt) = 0;
};

}  // namespace lh
