/*
 * Keeps transforms in one static array shared by every instance, where the count, not the array's
 * length, decides which indices are valid.
 */
#include "scenery/TransformListType.h"

#include <algorithm>

#include "platform/Log.h"

lh::Ref<lh::Transform> TransformListType::GetTransfrom(int32_t index) const {
  if (index < 0 || index >= listCount) {
    lh::Log::Error(lh::Concat("TransformListType: index ", index, " is outside the list of ", listCount, " entries"));
    return {};
  }
  return items[static_cast<size_t>(index)];
}

// The write relies on Add having just made slot listCount; the count rises last so that it still
// names that slot.
void TransformListType::Insert(lh::Transform* inTransfrom) {
  Add();
  items[static_cast<size_t>(listCount)] = inTransfrom;
  ++listCount;
}

void TransformListType::Add() {
  // A new array, exactly one slot longer: the list never keeps spare capacity.
  std::vector<lh::Ref<lh::Transform>> grown(static_cast<size_t>(listCount) + 1);
  // With the count reset to 0 over 5 old slots, nothing is kept and the new array has 1 slot.
  size_t kept = std::min(items.size(), static_cast<size_t>(listCount));
  std::copy_n(items.begin(), kept, grown.begin());
  items = std::move(grown);
}

void TransformListType::Remove() {
  if (listCount <= 0) return;
  // A spare slot left by Add goes too: 3 entries in 4 slots become 2 in 2.
  size_t kept = std::min(items.size(), static_cast<size_t>(listCount) - 1);
  items = std::vector<lh::Ref<lh::Transform>>(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(kept));
  --listCount;
}

void TransformListType::ResetStatics() {
  items.clear();
  items.shrink_to_fit();
  listCount = 0;
}
