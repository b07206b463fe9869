// The trigger spawner: which contacts spawn, where the clone goes, and that it rides along
// with the parent of the spawn point.
#include "spawning/EnemySpawnerOnTrigger.h"

#include "gameflow/GameManager.h"
#include "support/GameFixture.h"

namespace lhtest {
namespace {

using lh::SceneObject;

// Holds one live spawner on a 2 by 2 region around the origin, so x and y from -1 to 1 count as
// inside. Each test makes its own points with Point() and brings them in with Enter().
class SpawningTriggerSpawning : public GameTest {
 protected:
  SpawningTriggerSpawning() {
    gm = &StartGame();
    SceneObject& t = world.CreateTemplate("Spawned");
    // The template carries the same tag as its clones, yet the tests expect zero hits before a
    // spawn: the tag search in Enter() has to leave templates out.
    t.SetTag("Spawned");
    prefab = lh::Template(&t);
    SceneObject& r = world.Create("Region");
    // Inactive until the settings below are in place, so the spawner never goes live half
    // configured.
    r.SetActive(false);
    r.AddComponent<lh::Collider2D>().size = {2, 2};
    spawner = &r.AddComponent<EnemySpawnerOnTrigger>();
    spawner->obstaclePrefab = prefab;
    spawner->spawnPointTag = "Point";
    spawner->spawnableStates = {GameStages::STAGE_1};
    r.SetActive(true);
    track = &world.Create("Track");
    Step();
    // The tests count errors exactly, none or one, so start-up messages must be gone by now.
    log.Clear();  // a manager without audio says so when it starts
  }
  // A spawn point far from the region, under the track when `parented`.
  SceneObject& Point(const char* tag, bool parented = true) {
    SceneObject& p = world.Create("SpawnPoint", parented ? &track->GetTransform() : nullptr);
    p.SetTag(tag);
    p.AddComponent<lh::Collider2D>().size = {0.2f, 0.2f};
    p.GetTransform().SetPosition({20, 0, 0});
    return p;
  }
  // Moves `what` into the region and steps one frame; returns the clones made.
  std::vector<SceneObject*> Enter(SceneObject& what, glm::vec3 at = {0.5f, 0.25f, 0}) {
    // One frame with the point still at its old place, so the move that follows is a fresh
    // contact.
    Step();
    what.GetTransform().SetPosition(at);
    Step();
    std::vector<SceneObject*> clones;
    // Finds every clone still alive, not just those of this call; a loop has to destroy its clones
    // to count from zero again.
    world.FindAllWithTag("Spawned", clones);
    return clones;
  }
  GameManager* gm;
  lh::Template prefab;
  EnemySpawnerOnTrigger* spawner;
  SceneObject* track;
};

TEST_F(SpawningTriggerSpawning, OnlyItsOwnSpawnPointsInItsStagesSpawn) {
  struct Case {
    GameStages stage;
    const char* pointTag;
    std::string spawnTag;
    bool spawns;
  };
  for (Case c :
       {Case{GameStages::STAGE_1, "Point", "Point", true}, Case{GameStages::STAGE_INIT, "Point", "Point", false},
        Case{GameStages::STAGE_END, "Point", "Point", false}, Case{GameStages::STAGE_1, "point", "Point", false},
        Case{GameStages::STAGE_1, "Enemy", "Point", false}, Case{GameStages::STAGE_1, "Point", "", false}}) {
    gm->gameStage = c.stage;
    spawner->spawnPointTag = c.spawnTag;
    SceneObject& p = Point(c.pointTag);
    std::vector<SceneObject*> clones = Enter(p);
    ASSERT_EQ(clones.size(), c.spawns ? 1u : 0u) << c.pointTag << " in " << lh::EnumName(c.stage);
    if (c.spawns) {
      EXPECT_EQ(clones[0]->Name(), "Spawned(Clone)");
      // The place of the point on contact, off centre so that it can't be mistaken for the
      // region's own origin.
      EXPECT_EQ(clones[0]->GetTransform().Position(), glm::vec3(0.5f, 0.25f, 0));
      world.DestroyNow(*clones[0]);
    }
    world.DestroyNow(p);
  }
  // A contact that is turned down is no error.
  EXPECT_TRUE(log.Errors().empty()) << testing::PrintToString(log.Errors());
}

TEST_F(SpawningTriggerSpawning, TheCloneRidesWithTheParentOfItsSpawnPointWhenAttached) {
  struct Case {
    bool attach, parented;
    bool rides;
  };
  for (Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
    spawner->attachToParent = c.attach;
    // The previous case left the track at -3, 1.
    track->GetTransform().SetPosition({0, 0, 0});
    SceneObject& p = Point("Point", c.parented);
    std::vector<SceneObject*> clones = Enter(p);
    ASSERT_EQ(clones.size(), 1u);
    SceneObject* clone = clones[0];
    EXPECT_EQ(clone->Parent(), c.rides ? track : nullptr);
    EXPECT_EQ(clone->GetTransform().Position(), glm::vec3(0.5f, 0.25f, 0));  // kept where it was made
    track->GetTransform().SetPosition({-3, 1, 0});
    // The track's move added to the clone's place: 0.5 - 3 = -2.5 and 0.25 + 1 = 1.25.
    EXPECT_EQ(clone->GetTransform().Position(), c.rides ? glm::vec3(-2.5f, 1.25f, 0) : glm::vec3(0.5f, 0.25f, 0));
    world.DestroyNow(*clone);
    world.DestroyNow(p);
  }
}

TEST_F(SpawningTriggerSpawning, EveryNewContactSpawnsAgain) {
  SceneObject& p = Point("Point", false);
  EXPECT_EQ(Enter(p).size(), 1u);
  Step(5);  // staying inside is one contact
  // Leaving spawns nothing; the one clone is the first, still alive.
  EXPECT_EQ(Enter(p, {20, 0, 0}).size(), 1u);
  // The first clone plus the one from coming back in.
  EXPECT_EQ(Enter(p, {-0.5f, -0.25f, 0}).size(), 2u);
}

TEST_F(SpawningTriggerSpawning, AnEmptyTemplateSpawnsNothingAndSaysSo) {
  spawner->obstaclePrefab = lh::Template();
  SceneObject& p = Point("Point");
  EXPECT_TRUE(Enter(p).empty());
  EXPECT_EQ(log.Errors().size(), 1u) << testing::PrintToString(log.Errors());
}

}  // namespace
}  // namespace lhtest
