// Forbidden: the game does not know which backend runs it.
#include "platform/sdl/Desktop.h"
