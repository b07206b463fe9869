// Allowed: the registry names every game class.
#include "gameflow/GameManager.h"
#include "registry/GameClasses.h"
