// The settings' sound switch as the game ships it: the half that holds is lit, the other plain,
// whatever set the state (a press on either half, or the state set elsewhere).
#include "ui/SoundSwitch.h"

#include <gtest/gtest.h>

#include "platform/LevelLoader.h"
#include "platform/Ui.h"
#include "support/GameFixture.h"
#include "ui/UIManager.h"

namespace lhtest {
namespace {

class UiShippedSoundSwitch : public GameTest {
 protected:
  UiShippedSoundSwitch() { world.GetAssets().SetRoot(std::string(LH_SOURCE_DIR) + "/assets"); }
  void Load() {
    lh::LoadResult r = LoadShippedLevel("level.json");
    ASSERT_TRUE(r.ok) << r.error;
    Step();
  }
  lh::SceneObject& At(const std::string& path) { return world.Find("Canvas")->GetTransform().Find(path)->Object(); }
  void Press(const std::string& path) {
    At(path).GetComponent<lh::Button>()->Click();
    Step();
  }
  // "on", "off" or "?" as the two faces show it.
  std::string Shown() {
    const SoundSwitch* lit = At("Settings").GetComponent<SoundSwitch>();
    if (!lit) return "no switch";
    const SoundSwitch& s = *lit;
    lh::Color on = At("Settings/SoundOn").GetComponent<lh::Image>()->color;
    lh::Color off = At("Settings/SoundOff").GetComponent<lh::Image>()->color;
    if (on == s.onColor && off == s.idleColor) return "on";
    if (on == s.idleColor && off == s.offColor) return "off";
    return "?";
  }
};

TEST_F(UiShippedSoundSwitch, TheHalfThatHoldsIsLitWhateverSetIt) {
  Load();
  Press("MainMenu/Settings");
  EXPECT_EQ(Shown(), "on");  // a first launch plays sounds
  Press("Settings/SoundOff");
  EXPECT_FALSE(UIManager::soundOnOff);
  EXPECT_EQ(Shown(), "off");
  Press("Settings/SoundOff");  // pressing the half that holds keeps it
  EXPECT_EQ(Shown(), "off");
  Press("Settings/SoundOn");
  EXPECT_EQ(Shown(), "on");
  // Set elsewhere (a saved choice read at start), the switch shows it when next seen.
  UIManager::soundOnOff = false;
  Step();
  EXPECT_EQ(Shown(), "off");
  const SoundSwitch* s = At("Settings").GetComponent<SoundSwitch>();
  ASSERT_NE(s, nullptr);
  EXPECT_NE(s->onColor, s->idleColor);
  EXPECT_NE(s->offColor, s->idleColor);
}

}  // namespace
}  // namespace lhtest
