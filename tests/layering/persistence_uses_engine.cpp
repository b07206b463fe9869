// Allowed: the save code stands on the engine's files.
#include "persistence/SaveSystem.h"
#include "platform/Storage.h"
