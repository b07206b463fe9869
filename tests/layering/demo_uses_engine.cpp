// Allowed: the demo's behaviours stand on the engine.
#include "demo/DemoBehaviours.h"
#include "platform/World.h"
