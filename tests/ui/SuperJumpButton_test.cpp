// The HUD's super-jump button: the cooldown pie empties as the super jump comes back, and the
// button dims wherever a press would do nothing.
#include "ui/SuperJumpButton.h"

#include "gameflow/GameManager.h"
#include "platform/Ui.h"
#include "player/Jump.h"
#include "player/MainPlayer.h"
#include "support/GameFixture.h"

namespace lhtest {
namespace {

using lh::SceneObject;

constexpr float kLanes[] = {-1.03f, 0.07f, 1.17f};

class UiSuperJumpHud : public GameTest {
 protected:
  UiSuperJumpHud() {
    player = &MakeHero([&](SceneObject& p) {
      p.GetTransform().SetPosition({-6.8f, kLanes[0], 0});
      p.AddComponent<lh::SpriteDisplay>();
      jump = &p.AddComponent<Jump>();
      jump->MIN_Y = kLanes[0];
      jump->MAX_Y = kLanes[2];
    });

    SceneObject& b = world.Create("SuperJump");
    b.SetActive(false);
    group = &b.AddComponent<lh::FadeGroup>();
    fill = &b.AddComponent<lh::Image>();
    fill->fillMethod = lh::FillMethod::Radial;
    button = &b.AddComponent<SuperJumpButton>();
    button->jump = jump;
    button->cooldownFill = fill;
    button->dimGroup = group;
    b.SetActive(true);

    gm = &StartGame(&player->Object());
    Step();
    jump->superJumpCooldown = 1.0f;
    gm->gameScore = 7;         // past the first score tick
    GameManager::time = 1e9f;  // and the score clock held still
    dt = 0.25f;
  }
  void SetLane(int lane) { player->GetTransform().SetPosition({-6.8f, kLanes[lane], 0}); }

  Jump* jump = nullptr;
  MainPlayer* player = nullptr;
  GameManager* gm = nullptr;
  lh::FadeGroup* group = nullptr;
  lh::Image* fill = nullptr;
  SuperJumpButton* button = nullptr;
};

TEST_F(UiSuperJumpHud, DimsWhereAPressWouldDoNothing) {
  struct Case {
    int lane;
    bool cooling;
    int32_t hitPoints;
    bool works;
  };
  const Case cases[] = {
      {0, false, 100, true},  {1, false, 100, false},  // two lanes up from the middle would pass the ceiling
      {2, false, 100, false},                          // at the top lane
      {0, true, 100, false},                           // cooling down
      {0, false, 0, false},                            // the hero is down
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "lane " << c.lane << (c.cooling ? " cooling" : "") << " hp " << c.hitPoints);
    SetLane(c.lane);
    jump->startSuperJumpCooldown = c.cooling;
    jump->superJumpTimer = 0.0f;
    player->hitPoints = c.hitPoints;
    EXPECT_EQ(SuperJumpButton::WouldSuperJump(*jump), c.works);
    // What the controller itself does with a press agrees.
    jump->currentPosition = player->GetTransform().Position();
    float before = player->GetTransform().Position().y;
    jump->SuperJump();
    EXPECT_EQ(player->GetTransform().Position().y > before + 1.0f, c.works);
  }
  SetLane(1);
  jump->startSuperJumpCooldown = false;
  player->hitPoints = 100;
  dt = 0.0f;
  Step();
  EXPECT_FLOAT_EQ(group->Alpha(), button->dimAlpha);
  SetLane(0);
  Step();
  EXPECT_FLOAT_EQ(group->Alpha(), 1.0f);
}

TEST_F(UiSuperJumpHud, TheCooldownPieEmptiesAsTheSuperJumpComesBack) {
  Step();
  EXPECT_FLOAT_EQ(fill->FillAmount(), 0.0f);  // ready: no pie
  world.GetInput().ReleaseMouseButton(1);
  Step();
  ASSERT_TRUE(jump->startSuperJumpCooldown);
  std::vector<float> shown;
  for (int i = 0; i < 5; ++i) {
    SetLane(0);  // back on the ground, so only the cooldown dims it
    Step();
    shown.push_back(fill->FillAmount());
    EXPECT_EQ(group->Alpha() < 1.0f, jump->startSuperJumpCooldown) << i;
  }
  // A second of cooldown in steps of a quarter: 3/4, 1/2, 1/4, then 0 once it is over.
  EXPECT_NEAR(shown[0], 0.75f, 1e-4f);
  EXPECT_NEAR(shown[1], 0.5f, 1e-4f);
  EXPECT_NEAR(shown[2], 0.25f, 1e-4f);
  EXPECT_FLOAT_EQ(shown[4], 0.0f);
  EXPECT_FLOAT_EQ(group->Alpha(), 1.0f);
}

}  // namespace
}  // namespace lhtest
