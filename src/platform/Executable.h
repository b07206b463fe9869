// Where the running program lives, so an installed copy finds the files installed beside it.
#pragma once

#include <string>

namespace lh {

// The directory of the running executable, links resolved; empty where the system does not
// say (no /proc, as in a browser build).
std::string ExecutableDirectory();

}  // namespace lh
