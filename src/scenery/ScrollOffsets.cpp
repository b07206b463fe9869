/*
 * Computes the vertical texture offset afresh from the clock each frame, so no rounding error
 * builds up, and restores the saved offset when disabled.
 */
#include "scenery/ScrollOffsets.h"

#include "gameflow/GameManager.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "scenery/Repeat.h"

namespace {
constexpr const char* kMainTexture = "_MainTex";
}

void ScrollOffsets::Authored(lh::Fields& f) { LH_FIELDS(f, scrollSpeed); }

void ScrollOffsets::OnStart() {
  rend = GetComponent<lh::Renderer>();
  if (!rend) {
    lh::Log::Error(lh::Concat("ScrollOffsets on \"", Object().Path(), "\" has no render part to scroll"));
    return;
  }
  savedOffset = rend->TextureOffset(kMainTexture);
}

void ScrollOffsets::OnFrame() {
  if (!GameManager::IsGameInPlay() || !rend) return;
  // Wrapped to one picture: at speed 0.1 and clock 25, 2.5 becomes 0.5.
  float y = scenery::Repeat(GetWorld().GetTime().Clock() * scrollSpeed, 1.0f);
  rend->SetTextureOffset(kMainTexture, {savedOffset.x, y});
}

void ScrollOffsets::OnDisable() {
  // The check covers an object whose start hook found no renderer, where there is nothing to
  // restore.
  if (rend) rend->SetTextureOffset(kMainTexture, savedOffset);
}
