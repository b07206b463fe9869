// Forbidden: a relative include finds the header beside the including file before any include
// path is searched, so no stand-in can stop it. Built as a file of src/platform would be: the
// include resolves to the real src/gameflow/GameStages.h, and only the source check refuses it.
#include "../gameflow/GameStages.h"
