#include "ui/UISounds.h"

#include "platform/Ui.h"
#include "ui/UIManager.h"

void UISounds::Authored(lh::Fields& f) { LH_FIELDS(f, clickSound, audioSource); }

void UISounds::OnCreate() {
  // A handle, not a pointer: a listener left behind by a world that has gone does nothing.
  lh::Ref<UISounds> self(this);
  lh::Button::SetClickListener([self](const lh::Button&) {
    if (UISounds* sounds = self.Get()) sounds->Click();
  });
}

void UISounds::Click() {
  lh::AudioChannel* channel = audioSource.Get();
  if (!channel || !clickSound || !UIManager::soundOnOff || !IsLive()) return;
  // Its own pitch every time, and no random draw: pressing buttons leaves a run's rolls alone.
  channel->clip = clickSound;
  channel->SetPitch(1.0f);
  channel->Play();
}
