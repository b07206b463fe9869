// Small steps the movers share: moving towards a point and taking the next index of
// a path that may wrap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>

namespace pathstep {

// From `from` straight towards `to` by `maxDistance`, or onto `to` when it is nearer.
inline glm::vec3 MoveTowards(glm::vec3 from, glm::vec3 to, float maxDistance) {
  glm::vec3 delta = to - from;
  float distance = glm::length(delta);
  if (distance <= maxDistance || distance == 0.0f) return to;
  return from + delta / distance * maxDistance;
}

// Takes the slot at `index` of a path of `count` points and advances `index`: back to 0 past
// the end when looping, else it stays at `count`. False (index unchanged) when the path is
// exhausted or empty.
inline bool TakeNext(int32_t& index, size_t count, bool loop, size_t& taken) {
  if (index < 0 || static_cast<size_t>(index) >= count) return false;
  taken = static_cast<size_t>(index);
  ++index;
  if (static_cast<size_t>(index) >= count) index = loop ? 0 : static_cast<int32_t>(count);
  return true;
}

}  // namespace pathstep
