/*
 * Gives each test its own data directory and freshly reset game statics, then clears both away
 * when the test ends. The builders put their objects into the fixture's one world. StartGame and
 * MakeHero keep an object switched off until its fields are set, while MakeKiller builds on an
 * active one.
 */
#include "support/GameFixture.h"

#include <unistd.h>

#include "combat/Damage.h"
#include "combat/Enemy.h"
#include "registry/GameClasses.h"
#include "gameflow/GameManager.h"
#include "platform/Audio.h"
#include "platform/Physics2D.h"
#include "player/MainPlayer.h"

namespace lhtest {

GameTest::GameTest() {
  RegisterGameClasses();
  ResetGameStatics();
  lh::AudioChannel::SetRecording(true);
  static int counter = 0;
  // The process id keeps test programs running side by side apart, the counter the tests within
  // one: process 4012 starts with lanehop-game-4012-1.
  dataDir = std::filesystem::temp_directory_path() /
            ("lanehop-game-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  // Process ids come round again, so leftovers of a run that died could otherwise turn up as this
  // test's saves.
  std::filesystem::remove_all(dataDir);
  world.GetStorage().SetDataDirectory(dataDir.string());
}

GameManager& GameTest::StartGame(lh::SceneObject* player) {
  lh::SceneObject& game = world.Create("Game");
  game.SetActive(false);
  GameManager& gm = game.AddComponent<GameManager>();
  gm.player = player;
  gm.gameStage = GameStages::STAGE_1;
  gm.testPickUps = false;
  game.SetActive(true);
  return gm;
}

MainPlayer& GameTest::MakeHero(const std::function<void(lh::SceneObject&)>& parts,
                               const std::function<void(MainPlayer&)>& configure) {
  lh::SceneObject& p = world.Create("Player");
  p.SetActive(false);
  if (parts) parts(p);
  MainPlayer& player = p.AddComponent<MainPlayer>();
  player.hitPoints = 100;
  if (configure) configure(player);
  p.SetActive(true);
  return player;
}

lh::SceneObject& GameTest::MakeKiller(glm::vec3 at, std::string tag) {
  lh::SceneObject& enemy = world.Create("Killer");
  if (!tag.empty()) enemy.SetTag(std::move(tag));
  enemy.GetTransform().SetPosition(at);
  enemy.AddComponent<lh::Collider2D>();
  Damage& d = enemy.AddComponent<Damage>();
  d.damageAmount = -1;
  d.damageType = DamageType::EnemyBody;
  enemy.AddComponent<Enemy>();
  return enemy;
}

lh::LoadResult GameTest::LoadShippedLevel(std::string_view file) {
  const std::string assets = std::string(LH_SOURCE_DIR) + "/assets";
  world.GetAssets().SetRoot(assets);
  return lh::LevelLoader::LoadFile(world, assets + "/" + std::string(file));
}

GameTest::~GameTest() {
  ResetGameStatics();
  lh::AudioChannel::SetRecording(false);
  // With an error code a failed removal is ignored; thrown out of a destructor, it would end the
  // whole test program.
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
}

}  // namespace lhtest
