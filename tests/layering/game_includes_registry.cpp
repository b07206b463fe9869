// Forbidden: the registry includes every game folder; a game folder that included it back would
// depend on them all.
#include "registry/GameClasses.h"
