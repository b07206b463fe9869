// Allowed: the engine includes its own headers from src/, on the same include path as the
// relative probe, so that one fails for the reason it names.
#include "platform/EnumNames.h"
#include "platform/World.h"
