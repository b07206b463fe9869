// Forbidden: the game does not know it runs in a browser.
#include "platform/web/WebHost.h"
