// The screens' sounds: a click for every button press, on every screen, however the button was
// pressed (pointer, keyboard and controller focus, script), while sound effects are on.
// Buttons that answer with a sound of their own (a purchase made or refused) set clickSound
// off; a refusal's sound is the shared soft error clip, authored on the shop screens.
#pragma once

#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/Ref.h"

class UISounds : public lh::Behaviour {
 public:
  lh::SoundRef clickSound;
  lh::Ref<lh::AudioChannel> audioSource;  // where the click plays

  void Authored(lh::Fields& f) override;
  // Becomes the one listener to button clicks (the newest screens' sounds are the ones heard).
  void OnCreate() override;

  // Plays the click (when sound effects are on and there is a clip and a channel).
  void Click();
};
