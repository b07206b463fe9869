// Forbidden: the backend draws and plays what the engine holds, never game classes.
#include "ui/UIManager.h"
