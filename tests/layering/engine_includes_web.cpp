// Forbidden: the browser backend sits above the engine, as the desktop one does.
#include "platform/web/WebHost.h"
