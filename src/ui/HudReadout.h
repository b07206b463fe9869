// UIManager's HUD read-out: every frame it rewrites the HUD's labels (time, score, hit points,
// rank, cash, best score, invincibility), the lives' icons, the hit-point bar, the sound
// captions and "Get ready!", and it runs the invincibility clock. The labels are the manager's
// authored fields; the clock is its class-wide values (UIManager::timer, maxTime).
#pragma once

#include <string>

class GameManager;
class MainPlayer;
class UIManager;

class HudReadout {
 public:
  explicit HudReadout(UIManager& ui) : ui_(ui) {}
  HudReadout(const HudReadout&) = delete;
  HudReadout& operator=(const HudReadout&) = delete;

  // The invincibility clock, then every label (when the level has a HUD).
  void Update();
  // The sound switches' captions: the one in force white, the other grey.
  void UpdateSoundCaptions();
  // The run time as the HUD shows it: at least three digits ("007", "042", "123", "1234").
  static std::string FormatTime(int time);

 private:
  // What the HUD shows beyond its labels: the bar, the maximum, the lives' panel, "Get ready!".
  void UpdateExtras(const MainPlayer* player, const GameManager* gm);

  UIManager& ui_;
};
