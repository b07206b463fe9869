// Forbidden: the demo shows the engine alone.
#include "player/MainPlayer.h"
