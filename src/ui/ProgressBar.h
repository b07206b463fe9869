// The rank bar. Once the player's character is dead after a run, one frame step turns the run's
// score into progress (one unit per 100 points), levels the rank up each time the segment
// fills, with a sound, and moves on to the next, longer segment. The mask image's fill amount
// shows the progress within the segment.
//
// On screen the bar may also have a label with the rank, and a filling slider that catches up
// with the mask's amount, with its sparks, each time the bar's screen shows. The bar re-arms
// itself when its screen hides, so the next run's end is counted whichever control led away.
#pragma once

#include <cstdint>

#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/Ui.h"

class MainPlayer;
class SliderBehaviour;

class ProgressBar : public lh::Behaviour {
 public:
  float maxinum = 0.0f;   // upper end of the current segment
  float minimum = 0.0f;   // lower end of the current segment
  float current = 0.0f;   // progress, one unit per 100 points of score
  float nextMaxPercent = 1.75f;  // each segment's upper end is the last one's times this
  lh::Ref<MainPlayer> player;    // whose death arms the count and whose rank rises
  lh::Ref<lh::Image> mask;       // its fill amount shows the progress within the segment
  lh::Ref<lh::Image> fill;       // coloured with `color`
  lh::Color color = lh::colors::kWhite;
  lh::SoundRef barLevelUpSound;
  lh::Ref<lh::AudioChannel> barAudioSource;
  lh::Ref<lh::TextLabel> rankText;   // optional: shows the rank
  // Optional: a slider that fills up to the mask's amount (from empty after a level-up); the
  // fill image then shows how far it has got.
  lh::Ref<SliderBehaviour> filler;

  // Start hook: reports a bar authored without its player, mask or fill.
  void OnStart() override;
  // Frame step: draws the fill, then makes the count if the bar is armed; the rank label and
  // the filling slider follow.
  void OnFrame() override;
  // Disable hook (the bar's screen hides: play again, the main menu): re-arms the count.
  void OnDisable() override { RestartBarCount(); }

  void GetCurrentFill();
  // The count, in one go; the bar is spent afterwards whether it counted or not.
  void UpdateBar();
  // Arms a new count from 0.
  void RestartBarCount();
  float GetProgress() const { return current; }
  void SetCurrent(float inCurrent) { current = inCurrent; }
  void SetMinThreshold(float minThreshold) { minimum = minThreshold; }
  void SetMaxThreshold(float maxThreshold) { maxinum = maxThreshold; }

  // Score points counted so far: one past the score after a count.
  int64_t TempCount() const { return tempCount; }
  bool Spent() const { return stopCounting; }

  void Authored(lh::Fields& f) override;

 private:
  void LevelUp();
  void ShowOnScreen();

  // Wider than the score: a count up to the largest score ends one past it.
  int64_t tempCount = 0;
  bool stopCounting = false;
  float aimed_ = 0.0f;  // where the filling slider was last sent, as a fraction of the segment
};
