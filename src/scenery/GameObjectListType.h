// A process-wide list of scene objects in an array that grows by exactly one slot per
// insertion. Every instance works on the same list; creating one (or its start hook) starts
// the list afresh. Entries are weak: a destroyed object stays listed as an empty reference.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Component.h"

class GameObjectListType : public lh::Behaviour {
 public:
  GameObjectListType() { listCount = 0; }

  int32_t GetTotalListCount() const { return listCount; }
  // The entry at `index`; outside 0..count-1 an empty reference, with an error line.
  lh::Ref<lh::SceneObject> GetGameObject(int32_t index) const;
  void Insert(lh::SceneObject* inObject);
  // Grows the storage by one empty slot; the count stays.
  void Add();
  // Shortens the caller's array (not the list) by its last slot; an empty array stays empty.
  void DecreaseObjArraySize(std::vector<lh::Ref<lh::SceneObject>>& copyArray);

  void OnStart() override { listCount = 0; }

  // The storage as it stands (tests).
  static const std::vector<lh::Ref<lh::SceneObject>>& Items() { return items; }
  static void ResetStatics();

 private:
  static inline std::vector<lh::Ref<lh::SceneObject>> items;
  static inline int32_t listCount = 0;
};
