// A scene object: name, tag, active flag, transform, components and children.
// Objects are made and destroyed only through the World.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Transform.h"

namespace lh {

class World;

class SceneObject {
 public:
  SceneObject(World& world, std::string name, bool isTemplate);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  ObjectId Id() const { return id_; }
  World& GetWorld() const { return *world_; }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag);
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  // "Canvas/HUD/Score": the names from the root down.
  std::string Path() const;

  bool ActiveSelf() const { return activeSelf_; }
  // Active and every parent active (templates never are).
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  // Activation runs creation hooks that have not run yet; deactivation runs disable hooks
  // and stops the routines of the behaviours below.
  void SetActive(bool active);

  bool IsTemplate() const { return isTemplate_; }
  bool IsDestroyed() const { return destroyed_; }

  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }
  SceneObject* Parent() const;

  // --- Components ---
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    Attach(std::move(component));
    return ref;
  }
  // Adds a component; on an active object its creation hook runs at once.
  Component& Attach(std::unique_ptr<Component> component);

  // The first component of class T (derived classes included), or nullptr.
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (c->Is<T>()) return c->As<T>();
    return nullptr;
  }
  // This object first, then its children depth-first; inactive objects are skipped unless asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.Children())
      if (T* t = child->Object().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return;
    for (auto& c : components_)
      if (c->Is<T>()) out.push_back(c->As<T>());
    for (Transform* child : transform_.Children())
      child->Object().GetComponentsInChildren<T>(out, includeInactive);
  }

 private:
  friend class World;
  friend class Transform;

  void HierarchyChanged();

  World* world_;
  ObjectId id_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool isTemplate_;
  bool destroyed_ = false;
  bool suspended_ = false;  // a root still being built by the loader or cloner
  size_t worldIndex_ = 0;   // position in the world's creation-order list
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

template <class T>
Component* MatchComponent(SceneObject& object) {
  return object.GetComponent<T>();
}

}  // namespace lh
