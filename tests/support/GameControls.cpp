// The test program plays with the game's controls, as the game does once it registers its
// classes: tests that feed keys without a level of the game's see the same table. A test
// that hands the engine another table puts this one back.
#include "gameflow/GameControls.h"

namespace {

[[maybe_unused]] const bool kGameControls = (UseGameControls(), true);

}  // namespace
