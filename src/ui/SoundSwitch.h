// The settings' sound switch: "On" and "Off" are the two halves of one track, and the half that
// holds is lit in its colour while the other stays plain, so the pair reads as one switch with
// its state at a glance. It follows the UI manager's soundOnOff, whatever set it (a press, the
// save, a scripted run).
#pragma once

#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Ui.h"

class SoundSwitch : public lh::Behaviour {
 public:
  lh::Ref<lh::Image> onFace, offFace;                // the faces of the two halves
  lh::Color onColor{0.239f, 0.745f, 0.353f, 1.0f};   // the "On" half's face while sound is on
  lh::Color offColor{0.753f, 0.314f, 0.302f, 1.0f};  // the "Off" half's face while sound is off
  lh::Color idleColor{1.0f, 1.0f, 1.0f, 0.0f};       // the face of the half that does not hold

  void Authored(lh::Fields& f) override;
  // Start hook and frame step, while the screen shows: each face in the colour of the state.
  void OnStart() override { Show(); }
  void OnFrame() override { Show(); }

 private:
  void Show();
};
