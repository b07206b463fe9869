// Allowed: the game builds on the engine. This probe must compile, so the others fail for the
// reason they name and not because the probe set-up is broken.
#include "platform/World.h"
#include "gameflow/GameStages.h"
