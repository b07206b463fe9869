/*
 * Scales the authored speed by the frame's time step, so the turning rate does not depend on frame
 * rate: at 180, half a second turns 90 degrees.
 */
#include "scenery/Rotate.h"

#include "platform/Transform.h"
#include "platform/World.h"

void Rotate::Authored(lh::Fields& f) { LH_FIELDS(f, rotateSpeed); }

void Rotate::OnFrame() { GetTransform().RotateZ(rotateSpeed * GetWorld().GetTime().Delta(), lh::Space::Self); }
