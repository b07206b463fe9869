#include "scenery/ShipMovement.h"

#include "gameflow/WorldSettingsStuct.h"
#include "platform/Input.h"
#include "platform/Transform.h"
#include "platform/World.h"

void ShipMovement::Authored(lh::Fields& f) { LH_FIELDS(f, shipSpeed); }

void ShipMovement::OnFrame() {
  constexpr float kLowest = WorldSettingsStuct::LEVEL1HEIGHT;
  constexpr float kHighest = WorldSettingsStuct::LEVEL3HEIGHT;
  constexpr float kNudge = 0.1f;
  lh::World& world = GetWorld();
  lh::Transform& t = GetTransform();
  float dy = world.GetInput().Axis("Vertical") * shipSpeed * world.GetTime().Delta();
  // The lower test subtracts the step and the upper one looks at the height before the move:
  // the object may overshoot a bound by one step, and the nudge below brings it back.
  float y = t.Position().y;
  if (y - dy >= kLowest && y <= kHighest) t.Translate({0.0f, dy, 0.0f}, lh::Space::Self);
  glm::vec3 p = t.Position();
  if (p.y <= kLowest)
    t.SetPosition({p.x, p.y + kNudge, p.z});
  else if (p.y >= kHighest)
    t.SetPosition({p.x, p.y - kNudge, p.z});
}
