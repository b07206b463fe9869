// What a scene object carries: data components (sprites, colliders, audio channels, UI
// widgets) and behaviours, the game's own classes, which get the lifecycle hooks.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Fields.h"
#include "platform/Routine.h"

namespace lh {

class SceneObject;
class Transform;
class World;
class Collider2D;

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
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;
  bool isBehaviour_ = false;
};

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
