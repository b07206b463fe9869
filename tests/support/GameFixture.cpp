#include "support/GameFixture.h"

#include <unistd.h>

#include "gameflow/GameClasses.h"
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

GameTest::~GameTest() {
  ResetGameStatics();
  lh::AudioChannel::SetRecording(false);
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
}

}  // namespace lhtest
