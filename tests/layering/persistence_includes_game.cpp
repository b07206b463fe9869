// Forbidden: the save code knows the record, not the classes the game builds it from.
#include "player/MainPlayer.h"
