// Forbidden: the engine knows nothing of the game.
#include "gameflow/GameManager.h"
