// The game in a browser page (web build only): the page's animation frames drive the same
// game the desktop loop does, one frame at a time, and the page calls in for what only the game
// knows (its state report, its steps, a save to import, how the run ended).
#pragma once

#include "app/Options.h"

namespace lh::app {

// Starts the game in the page's own places (the assets preloaded at /assets, the saves in the
// browser's storage, a window the size of the page) and returns at once: the runtime stays,
// and the page's frames and calls run on.
int RunInBrowser(Options options);

}  // namespace lh::app
