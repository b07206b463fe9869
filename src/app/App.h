// The program: sets the game up and runs its platform loop, the desktop's (a window, sound,
// frames paced to the display) or the headless one (no window, no sound, as fast as the CPU
// allows). Both drive the same Game::Frame.
#pragma once

#include "app/Options.h"

namespace lh::app {

// Runs the game as the options say; returns the process exit code.
int Run(const Options& options);

}  // namespace lh::app
