/*
 * Each change to an object's tag, active flag, components or place in the hierarchy is stored here
 * first and then reported to the world, which acts on the new state.
 */
#include "platform/SceneObject.h"

#include "platform/World.h"

namespace lh {

SceneObject::SceneObject(World& world, std::string name, bool isTemplate)
    : world_(&world), name_(std::move(name)), isTemplate_(isTemplate), transform_(*this) {
  id_ = ObjectRegistry::Add(this);
}

SceneObject::~SceneObject() {
  // Handles go empty before the components go, so no destructor can reach a half-gone object.
  if (ObjectRegistry::Resolve(id_) == this) ObjectRegistry::Remove(id_);
  components_.clear();
}

void SceneObject::SetTag(std::string tag) {
  if (tag == tag_) return;
  // TagChanged needs the old tag too, so it is saved before being overwritten.
  std::string old = std::move(tag_);
  tag_ = std::move(tag);
  world_->TagChanged(*this, old);
}

std::string SceneObject::Path() const {
  std::string path = name_;
  // Built from the leaf up: "Score", then "HUD/Score", then "Canvas/HUD/Score".
  for (SceneObject* p = Parent(); p; p = p->Parent()) path = p->name_ + "/" + path;
  return path;
}

void SceneObject::SetActive(bool active) {
  if (active == activeSelf_ || destroyed_) return;
  activeSelf_ = active;
  world_->Propagate(*this);
}

SceneObject* SceneObject::Parent() const {
  return transform_.Parent() ? &transform_.Parent()->Object() : nullptr;
}

Component& SceneObject::Attach(std::unique_ptr<Component> component) {
  // Taken before the move empties the pointer; the component itself stays put on the heap.
  Component& ref = *component;
  ref.object_ = this;
  ref.class_ = classes::NumberOf(typeid(ref));
  components_.push_back(std::move(component));
  // Comes last because a creation hook may run here and use the owner set above.
  world_->ComponentAttached(*this, ref);
  return ref;
}

void SceneObject::HierarchyChanged() {
  world_->RootsChanged();
  world_->Propagate(*this);
}

}  // namespace lh
