// Storm keeps a lane open at the hero's column: the good bot plays the real level with no
// reaction time, and at every frame the lanes the hero could be in after one move are looked
// at through the colliders themselves (every object that hurts the hero, whatever its tag).
// One of them must be open, and nothing that hurts may be seen below the lowest lane.
#include <cstdio>
#include <sstream>

#include "app/Autoplay.h"
#include "combat/Damage.h"
#include "gameflow/GameManager.h"
#include "platform/Physics2D.h"
#include "player/Jump.h"
#include "player/MainPlayer.h"
#include "support/GameFixture.h"
#include "ui/UIManager.h"

namespace lhtest {
namespace {

using lh::SceneObject;

// Whether a collider of `o` touches a hero circle of radius `r` at `at`, as the physics sees it.
bool TouchesHero(SceneObject& o, glm::vec2 at, float r) {
  auto* c = o.GetComponent<lh::Collider2D>();
  if (!c || !c->Enabled()) return false;
  // At its full size: a hit halves an enemy, which says nothing of the lane it shut a moment before.
  glm::vec3 s{1.0f};
  glm::vec2 centre = glm::vec2(o.GetTransform().Position()) + c->offset * glm::vec2(s);
  if (c->shape == lh::ColliderShape::Circle) {
    float rr = c->radius * std::max(std::abs(s.x), std::abs(s.y));
    return glm::distance(centre, at) < rr + r;
  }
  glm::vec2 half{c->size.x * std::abs(s.x) / 2.0f, c->size.y * std::abs(s.y) / 2.0f};
  glm::vec2 nearest = glm::clamp(at, centre - half, centre + half);
  return glm::distance(nearest, at) < r;
}

struct Census {
  int frames = 0;
  int trapped = 0;      // frames with no open lane one move away
  int firstTrap = -1;
  std::string trapScene;
  int belowLowest = 0;  // frames with a hurting object on screen below the lowest lane
  std::string belowWhat;
  int hits = 0;
  float survived = 0.0f;
};

class LevelStormLanes : public GameTest {
 protected:
  LevelStormLanes() { world.GetAssets().SetRoot(std::string(LH_SOURCE_DIR) + "/assets"); }

  // The bot plays Storm on `seed` for `seconds` of its run, and each frame is counted.
  Census Play(uint64_t seed, float seconds, float reaction) {
    Census out;
    world.GetRandom().Seed(seed);
    lh::LoadResult r = LoadShippedLevel("storm.json");
    EXPECT_TRUE(r.ok) << r.error;
    if (!r.ok) return out;
    log.Clear();  // the missing save file's line
    lh::app::Autoplay bot(seed ^ 0xB07, {lh::app::BotKind::Good, reaction, 1});
    int lastHitPoints = -1;
    for (int frame = 1; frame < static_cast<int>((seconds + 2.0f) * 60.0f); ++frame) {
      bot.Play(world);
      Step();
      GameManager* gm = GameManager::Instance();
      MainPlayer* hero = GameManager::MainPlayer();
      if (!gm || !hero || !GameManager::IsGameInPlay()) {
        if (bot.Counts().runs > 0 && gm && gm->GameStage() == GameStages::STAGE_END) break;
        continue;
      }
      out.survived = gm->GameTime();
      if (out.survived >= seconds) break;
      if (lastHitPoints >= 0 && hero->HitPoints() < lastHitPoints) ++out.hits;
      lastHitPoints = hero->HitPoints();
      ++out.frames;
      Look(*hero, frame, out);
    }
    return out;
  }

  void Look(MainPlayer& hero, int frame, Census& out) {
    Jump* jump = hero.GetComponent<Jump>();
    auto* body = hero.GetComponent<lh::Collider2D>();
    float r = body ? body->radius : 0.42f;
    glm::vec3 at = hero.GetTransform().Position();
    std::vector<float> lanes;
    for (float y = jump->MIN_Y; y <= jump->MAX_Y + 1e-3f; y += jump->jumpHeight) lanes.push_back(y);
    int here = jump->LaneAt(at.y), top = static_cast<int>(lanes.size()) - 1;
    std::vector<int> reach = {here};
    if (here < top) reach.push_back(here + 1);
    if (here == 0 && top >= 2) reach.push_back(2);
    if (jump->allowDrop && here > 0) reach.push_back(here - 1);
    std::vector<bool> shut(lanes.size(), false);
    std::ostringstream scene;
    bool below = false;
    world.ForEach<Damage>([&](Damage& d) {
      SceneObject& o = d.Object();
      if (&o == &hero.Object() || d.DamageAmount() == 0) return;
      const auto& accepted = hero.acceptDamages;
      if (std::find(accepted.begin(), accepted.end(), d.Type()) == accepted.end()) return;
      glm::vec3 p = o.GetTransform().Position();
      for (size_t l = 0; l < lanes.size(); ++l)
        if (TouchesHero(o, {at.x, lanes[l]}, r)) {
          shut[l] = true;
          scene << " " << o.Name() << "@(" << p.x << "," << p.y << ")";
        }
      // On screen (the view is 16 by 9 around the origin) and lower than a hero in the lowest lane.
      if (std::abs(p.x) < 8.9f && std::abs(p.y) < 4.5f && p.y < jump->MIN_Y - 0.05f && !below) {
        below = true;
        if (out.belowWhat.empty())
          out.belowWhat = std::string(o.Name()) + " at (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                          ") at frame " + std::to_string(frame);
      }
    });
    if (below) ++out.belowLowest;
    bool open = std::any_of(reach.begin(), reach.end(), [&](int l) { return !shut[l]; });
    if (!open) {
      if (out.firstTrap < 0) {
        out.firstTrap = frame;
        out.trapScene = "hero in lane " + std::to_string(here + 1) + ":" + scene.str();
      }
      ++out.trapped;
    }
  }
};

TEST_F(LevelStormLanes, SeedSevensTrapIsGoneAndNothingHurtsFromBelowTheLowestLane) {
  // Before, at frame 1362 a pair shut the hero's lane and the one above while a leader with its
  // followers came up through the lane below, out of the ground.
  Census c = Play(7, 120.0f, 0.0f);
  EXPECT_GT(c.frames, 60 * 60);
  EXPECT_EQ(c.trapped, 0) << "first at frame " << c.firstTrap << ", " << c.trapScene;
  EXPECT_EQ(c.belowLowest, 0) << c.belowWhat;
  EXPECT_GE(c.survived, 119.0f) << c.hits << " hits";
}

class LevelStormLanesBySeed : public LevelStormLanes, public ::testing::WithParamInterface<int> {};

TEST_P(LevelStormLanesBySeed, TwoMinutesOfTheQuickBot) {
  Census c = Play(static_cast<uint64_t>(GetParam()), 120.0f, 0.0f);
  std::printf("seed %d: survived %.1f s, %d hits, %d trapped frames\n", GetParam(), c.survived, c.hits, c.trapped);
  EXPECT_EQ(c.trapped, 0) << "first at frame " << c.firstTrap << ", " << c.trapScene;
  EXPECT_EQ(c.belowLowest, 0) << c.belowWhat;
}

INSTANTIATE_TEST_SUITE_P(LevelSeeds, LevelStormLanesBySeed, ::testing::Range(1, 11));

}  // namespace
}  // namespace lhtest
