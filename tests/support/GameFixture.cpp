/*
 * Brackets a test with resets of the game's process-wide values, so that one test's leftovers do
 * not reach the next, and gives it a data directory named by process id and a counter.
 */
#include "support/GameFixture.h"

#include <unistd.h>

#include "gameflow/GameClasses.h"
#include "gameflow/GameManager.h"
#include "platform/Audio.h"

namespace lhtest {

GameTest::GameTest() {
  RegisterGameClasses();
  ResetGameStatics();
  lh::AudioChannel::SetRecording(true);
  static int counter = 0;
  dataDir = std::filesystem::temp_directory_path() /
            ("lanehop-game-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  std::filesystem::remove_all(dataDir);
  world.GetStorage().SetDataDirectory(dataDir.string());
}

GameManager& GameTest::StartGame(lh::SceneObject* player) {
  lh::SceneObject& game = world.Create("Game");
  // Kept inactive until the fields below are set, so that activation finds the player and stage in
  // place.
  game.SetActive(false);
  GameManager& gm = game.AddComponent<GameManager>();
  gm.player = player;
  gm.gameStage = GameStages::STAGE_1;
  gm.testPickUps = false;
  game.SetActive(true);
  return gm;
}

GameTest::~GameTest() {
  ResetGameStatics();
  lh::AudioChannel::SetRecording(false);
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
}

}  // namespace lhtest
