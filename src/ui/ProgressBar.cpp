#include "ui/ProgressBar.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/AudioManager.h"
#include "platform/Log.h"
#include "platform/Saturate.h"
#include "platform/SceneObject.h"
#include "player/MainPlayer.h"
#include "ui/SliderBehaviour.h"
#include "ui/UIManager.h"

namespace {

constexpr float kFloatIntegerLimit = 16777216.0f;  // 2^24: from here on, adding 1 to a float can do nothing

// How many `x += 1` in a row stay exact after x. Below 2^24 in size, x is a multiple of its
// spacing and 1 is too, so sums are exact until they leave the power-of-two band of x.
int64_t ExactRun(float x) {
  if (!(std::fabs(x) < kFloatIntegerLimit)) return 0;
  double bound = x == 0.0f ? static_cast<double>(kFloatIntegerLimit) : std::ldexp(1.0, std::ilogb(x) + 1);
  return static_cast<int64_t>(std::ceil(bound - static_cast<double>(x))) - 1;  // the difference is exact
}

// Does what up to `n` float additions `x += 1` in a row do, stopping after the first one that
// brings x to `target`; returns the additions made. Exact runs are taken in one step, the
// rounding ones (at most two per power of two) one at a time, so this costs a few dozen steps
// at most. Expects x < target.
int64_t AddOnesUntil(float& x, int64_t n, float target) {
  int64_t made = 0;
  const double goal = target;
  while (made < n) {
    if (!std::isfinite(x) || x + 1.0f == x) return n;  // stuck: the rest change nothing
    int64_t run = std::min(ExactRun(x), n - made);
    if (run > 0) {
      double from = x;
      if (from + static_cast<double>(run) >= goal) {
        auto j = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(goal - from)));
        while (j > 1 && from + static_cast<double>(j - 1) >= goal) --j;
        while (from + static_cast<double>(j) < goal) ++j;
        x = static_cast<float>(from + static_cast<double>(j));
        return made + j;
      }
      x = static_cast<float>(from + static_cast<double>(run));
      made += run;
      continue;
    }
    x += 1.0f;
    ++made;
    if (x >= target) return made;
  }
  return made;
}

}  // namespace

void ProgressBar::Authored(lh::Fields& f) {
  LH_FIELDS(f, maxinum, minimum, current, nextMaxPercent, player, mask, fill, color, barLevelUpSound, barAudioSource,
            rankText, filler);
}

void ProgressBar::OnStart() {
  if (!player || !mask || !fill) lh::Log::Error("The rank bar " + Object().Path() + " needs a player, a mask and a fill");
}

void ProgressBar::OnFrame() {
  GetCurrentFill();
  UpdateBar();
  ShowOnScreen();
}

void ProgressBar::ShowOnScreen() {
  if (lh::TextLabel* label = rankText.Get()) label->text = std::to_string(MainPlayer::rank);
  SliderBehaviour* s = filler.Get();
  lh::Slider* slider = s ? s->GetComponent<lh::Slider>() : nullptr;
  if (!slider) return;
  float fraction = maxinum == minimum ? 0.0f : std::clamp((current - minimum) / (maxinum - minimum), 0.0f, 1.0f);
  if (std::isfinite(fraction)) {
    // A level-up starts a new segment lower down: the slider empties and fills again from there.
    if (fraction < aimed_) slider->SetValue(slider->MinValue());
    aimed_ = fraction;
    float target = slider->MinValue() + fraction * (slider->MaxValue() - slider->MinValue());
    s->IncrementProgress(target - slider->Value());
  }
  // The slider steps in its own frame step, after this one: the fill shows where it has got to.
  if (lh::Image* f = fill.Get()) f->SetFillAmount(slider->NormalizedValue());
}

void ProgressBar::GetCurrentFill() {
  if (lh::Image* m = mask.Get()) m->SetFillAmount((current - minimum) / (maxinum - minimum));
  if (lh::Image* f = fill.Get()) f->color = color;
}

void ProgressBar::RestartBarCount() {
  tempCount = 0;
  stopCounting = false;
}

void ProgressBar::LevelUp() {
  minimum = maxinum;
  maxinum = maxinum * nextMaxPercent;
  if (std::fmod(maxinum, 2.0f) != 0.0f) maxinum += 0.5f;
  AudioManager::PlayRandomSoundOnSource(barAudioSource.Get(), barLevelUpSound, 1.0f, 1.0f);
  if (MainPlayer* p = player.Get())
    p->SetRank(lh::SaturatingAdd(MainPlayer::rank, 1));
}

// The count walks the score point by point: at every positive multiple of 100 the progress
// rises by 1, and at every point where the progress has reached the segment's end the rank
// levels up. Walking a score near the int range point by point would take billions of steps
// in one frame, so the points where nothing but progress happens are skipped in bulk; the
// results (float rounding of the progress included) are those of the walk.
void ProgressBar::UpdateBar() {
  const int64_t score = UIManager::GetScore();
  const MainPlayer* p = player.Get();
  if (tempCount <= score && p && p->IsDead() && score != 0 && !stopCounting) {
    int64_t t = tempCount;
    while (t <= score) {
      if (t != 0 && t % 100 == 0) current += 1.0f;
      if (current >= maxinum) LevelUp();
      ++t;
      if (current >= maxinum) continue;  // the next point levels up again
      int64_t next = (t + 99) / 100 * 100;
      if (next > score) break;
      int64_t added = AddOnesUntil(current, (score - next) / 100 + 1, maxinum);
      t = next + (added - 1) * 100;  // the point of the last addition
      if (current >= maxinum) LevelUp();
      ++t;
    }
    tempCount = score + 1;
  }
  stopCounting = true;
}
