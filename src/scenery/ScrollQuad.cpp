#include "scenery/ScrollQuad.h"

#include "gameflow/GameManager.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "scenery/Repeat.h"

void ScrollQuad::Authored(lh::Fields& f) { LH_FIELDS(f, scrollSpeed, tileSizeX); }

void ScrollQuad::OnStart() {
  startPosition = GetTransform().Position();
  if (!(tileSizeX > 0.0f))
    lh::Log::Error(lh::Concat("ScrollQuad on \"", Object().Path(), "\" has a tileSizeX of ", tileSizeX,
                              ": it must be greater than 0, so the background stays where it is"));
}

void ScrollQuad::OnFrame() {
  // Without a tile width there is nothing to wrap by: stay put rather than divide by zero.
  if (!GameManager::IsGameInPlay() || !(tileSizeX > 0.0f)) return;
  float x = scenery::Repeat(GetWorld().GetTime().Clock() * scrollSpeed, tileSizeX);
  GetTransform().SetPosition(startPosition + glm::vec3(x, 0.0f, 0.0f));
}
