// The program: the desktop loop (window, real time step, sound) and the headless loop
// (no window, no sound, fixed time step, as fast as the CPU allows).
#pragma once

#include "app/Options.h"

namespace lh::app {

// Runs the game as the options say; returns the process exit code.
int Run(const Options& options);

}  // namespace lh::app
