// Lets the player see the hero die: when its hit points run out, game time slows for a short
// stretch of real time, so the death plays out in slow motion, and the end screen is held back
// meanwhile (kept see-through, so it takes no input: a tap meant as a hop cannot press its
// Play again; its own fade then runs in full). The run's score and time are already settled by
// then; only the pace of time and the screen's look change. A run that starts before the
// moment is over ends it.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Ui.h"

class DeathMoment : public lh::Behaviour {
 public:
  float timeScale = 0.3f;           // game time against real time while it lasts
  float realSeconds = 0.45f;        // how long it lasts on the player's clock
  lh::Ref<lh::FadeGroup> holdBack;  // the end screen, kept see-through while it lasts

  void Authored(lh::Fields& f) override;
  void OnStart() override;
  void OnFrame() override;
  void OnDisable() override;

  bool Slowing() const { return left_ > 0.0f; }

 private:
  void End();

  bool wasDead_ = false;
  float left_ = 0.0f;
};
