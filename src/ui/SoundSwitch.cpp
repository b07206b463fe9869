#include "ui/SoundSwitch.h"

#include "ui/UIManager.h"

void SoundSwitch::Authored(lh::Fields& f) {
  f("onFace", onFace);
  f("offFace", offFace);
  f("onColor", onColor);
  f("offColor", offColor);
  f("idleColor", idleColor);
}

void SoundSwitch::Show() {
  bool on = UIManager::soundOnOff;
  if (lh::Image* face = onFace.Get()) face->color = on ? onColor : idleColor;
  if (lh::Image* face = offFace.Get()) face->color = on ? idleColor : offColor;
}
