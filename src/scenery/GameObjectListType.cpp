/*
 * Keeps scene objects in one static array shared by every instance, with a separate count that
 * bounds the valid indices.
 */
#include "scenery/GameObjectListType.h"

#include <algorithm>

#include "platform/Log.h"

lh::Ref<lh::SceneObject> GameObjectListType::GetGameObject(int32_t index) const {
  if (index < 0 || index >= listCount) {
    lh::Log::Error(lh::Concat("GameObjectListType: index ", index, " is outside the list of ", listCount, " entries"));
    return {};
  }
  return items[static_cast<size_t>(index)];
}

// Add must come first, as it makes the slot at index listCount: with 2 entries it leaves 3 slots
// and the object lands in slot 2.
void GameObjectListType::Insert(lh::SceneObject* inObject) {
  Add();
  items[static_cast<size_t>(listCount)] = inObject;
  ++listCount;
}

void GameObjectListType::Add() {
  // A new array, exactly one slot longer: the list never keeps spare capacity.
  std::vector<lh::Ref<lh::SceneObject>> grown(static_cast<size_t>(listCount) + 1);
  // Resetting the count leaves old slots in the storage; copying at most listCount entries drops
  // them here.
  size_t kept = std::min(items.size(), static_cast<size_t>(listCount));
  std::copy_n(items.begin(), kept, grown.begin());
  items = std::move(grown);
}

void GameObjectListType::DecreaseObjArraySize(std::vector<lh::Ref<lh::SceneObject>>& copyArray) {
  if (copyArray.empty()) return;
  copyArray = std::vector<lh::Ref<lh::SceneObject>>(copyArray.begin(), copyArray.end() - 1);
}

void GameObjectListType::ResetStatics() {
  items.clear();
  items.shrink_to_fit();
  listCount = 0;
}
