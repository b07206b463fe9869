// Copies the authored fields of one component to another of the same class, remapping
// handles that point into the copied tree (the cloner's half of the binding).
#pragma once

#include <unordered_map>

namespace lh {

class Component;
class SceneObject;

struct CloneMap {
  std::unordered_map<const SceneObject*, SceneObject*> objects;
  std::unordered_map<const Component*, Component*> components;
};

void CopyAuthoredFields(Component& from, Component& to, const CloneMap& map);

}  // namespace lh
