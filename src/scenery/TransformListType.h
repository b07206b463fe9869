// A process-wide list of transforms in an array that grows by exactly one slot per insertion
// and shrinks by one at Remove. Every instance works on the same list; creating one (or its
// start hook) starts the list afresh. Entries are weak: a destroyed object's transform stays
// listed as an empty reference.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Component.h"

class TransformListType : public lh::Behaviour {
 public:
  TransformListType() { listCount = 0; }

  int32_t GetTotalListCount() const { return listCount; }
  // The entry at `index`; outside 0..count-1 an empty reference, with an error line.
  lh::Ref<lh::Transform> GetTransfrom(int32_t index) const;
  void Insert(lh::Transform* inTransfrom);
  // Grows the storage by one empty slot; the count stays.
  void Add();
  // Drops the last entry and lowers the count with it, so the count always matches the
  // storage; nothing on an empty list.
  void Remove();

  void OnStart() override { listCount = 0; }

  // The storage as it stands (tests).
  static const std::vector<lh::Ref<lh::Transform>>& Items() { return items; }
  static void ResetStatics();

 private:
  static inline std::vector<lh::Ref<lh::Transform>> items;
  static inline int32_t listCount = 0;
};
