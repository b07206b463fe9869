// Forbidden: the program sits above the game.
#include "app/Options.h"
