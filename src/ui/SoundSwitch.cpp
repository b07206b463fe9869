/*
 * Repaints both halves from the manager's shared flag on every call, skipping a face that is not
 * set.
 */
#include "ui/SoundSwitch.h"

#include "ui/UIManager.h"

void SoundSwitch::Authored(lh::Fields& f) { LH_FIELDS(f, onFace, offFace, onColor, offColor, idleColor); }

void SoundSwitch::Show() {
  bool on = UIManager::soundOnOff;
  if (lh::Image* face = onFace.Get()) face->color = on ? onColor : idleColor;
  if (lh::Image* face = offFace.Get()) face->color = on ? idleColor : offColor;
}
