// The stage of the game. "In play" is STAGE_1 to STAGE_BOSS; a run stays in STAGE_1 from its
// start to its end.
#pragma once

#include <cstdint>

#include "platform/EnumNames.h"

enum class GameStages : int32_t {
  STAGE_INIT = -1,  // before the first run: the main menu
  STAGE_1 = 0,      // a run is in play
  STAGE_2 = 1,
  STAGE_3 = 2,
  STAGE_4 = 3,
  STAGE_BOSS = 4,
  STAGE_END = 5,  // the run is over: the end screen
  MAX_STAGES = 6,
};
LH_ENUM_NAMES(GameStages, {GameStages::STAGE_INIT, "STAGE_INIT"}, {GameStages::STAGE_1, "STAGE_1"},
              {GameStages::STAGE_2, "STAGE_2"}, {GameStages::STAGE_3, "STAGE_3"}, {GameStages::STAGE_4, "STAGE_4"},
              {GameStages::STAGE_BOSS, "STAGE_BOSS"}, {GameStages::STAGE_END, "STAGE_END"},
              {GameStages::MAX_STAGES, "MAX_STAGES"})

// In play: STAGE_1 to STAGE_BOSS. Before the first run and on the end screen the game is not.
constexpr bool IsInPlay(GameStages stage) {
  return stage >= GameStages::STAGE_1 && stage <= GameStages::STAGE_BOSS;
}
