/*
 * Switches off the given scrollers at start and moves their pictures itself, adding speed times
 * scaled frame time to a distance kept for each. Lanes match scrollers by index, so the lists must
 * not grow after OnStart, as OnFrame reads the lanes without a bounds check. Disabling the
 * behaviour switches the scrollers on again.
 */
#include "feedback/ScrollPace.h"

#include <algorithm>

#include "gameflow/GameManager.h"
#include "platform/Rendering.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "scenery/Repeat.h"
#include "scenery/ScrollOffsets.h"
#include "scenery/ScrollQuad.h"
#include "spawning/EnemySpawner.h"

namespace {
constexpr const char* kMainTexture = "_MainTex";
}

void ScrollPace::Authored(lh::Fields& f) { LH_FIELDS(f, spawner, quads, offsets, baseSpeed); }

float ScrollPace::Factor() const {
  if (!spawner || !(baseSpeed > 0.0f)) return 1.0f;
  // A base of 6 with a bonus of 3 gives 1.5. A bonus of -6 or lower gives 0, so the scenery stops
  // rather than running backwards.
  return std::max(0.0f, 1.0f + spawner->speedMultiplier / baseSpeed);
}

void ScrollPace::OnStart() {
  quadLanes_.clear();
  offsetLanes_.clear();
  // The scrollers stand down; their authored speeds and tile widths are read from them here on.
  for (auto& q : quads) {
    // An empty reference still gets a lane, which keeps the indexes of both lists in step.
    quadLanes_.push_back({q ? q->GetTransform().Position() : glm::vec3(0.0f), glm::vec2(0.0f), 0.0f, {}});
    if (q) q->SetEnabled(false);
  }
  for (auto& o : offsets) {
    lh::Renderer* r = o ? o->Object().GetComponent<lh::Renderer>() : nullptr;
    offsetLanes_.push_back({glm::vec3(0.0f), r ? r->TextureOffset(kMainTexture) : glm::vec2(0.0f), 0.0f, r});
    if (o) o->SetEnabled(false);
  }
}

void ScrollPace::OnFrame() {
  if (!GameManager::IsGameInPlay()) return;
  float dt = GetWorld().GetTime().Delta() * Factor();
  for (size_t i = 0; i < quads.size(); ++i) {
    ScrollQuad* q = quads[i].Get();
    if (!q || !(q->tileSizeX > 0.0f)) continue;
    Lane& lane = quadLanes_[i];
    // Wrapping at the tile width keeps the distance small: with a width of 20, 19.9 plus 0.3
    // becomes 0.2.
    lane.travelled = scenery::Repeat(lane.travelled + q->scrollSpeed * dt, q->tileSizeX);
    q->GetTransform().SetPosition(lane.start + glm::vec3(lane.travelled, 0.0f, 0.0f));
  }
  for (size_t i = 0; i < offsets.size(); ++i) {
    ScrollOffsets* o = offsets[i].Get();
    Lane& lane = offsetLanes_[i];
    lh::Renderer* r = o ? lane.renderer.Get() : nullptr;
    if (!r) continue;
    lane.travelled = scenery::Repeat(lane.travelled + o->scrollSpeed * dt, 1.0f);
    // Only the vertical offset moves; the horizontal one stays as it was read at the start.
    r->SetTextureOffset(kMainTexture, {lane.offset.x, lane.travelled});
  }
}

void ScrollPace::OnDisable() {
  // Hand the scrollers back as they were.
  for (auto& q : quads)
    if (q) q->SetEnabled(true);
  // The second bound covers being disabled before OnStart has filled the lanes.
  for (size_t i = 0; i < offsets.size() && i < offsetLanes_.size(); ++i)
    if (ScrollOffsets* o = offsets[i].Get()) {
      if (lh::Renderer* r = offsetLanes_[i].renderer.Get()) r->SetTextureOffset(kMainTexture, offsetLanes_[i].offset);
      o->SetEnabled(true);
    }
}
