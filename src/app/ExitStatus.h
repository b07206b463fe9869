// The ways a run of lanehop ends and the exit status each one gives: decided in this table
// and nowhere else. The README ("Running headless") and the man page (EXIT STATUS) list it.
//
// 2 says "the command line asks for something that cannot be": fix the command. 1 says "what
// it names is there but broken, or the run could not be carried out". A damaged save is
// neither: it is kept aside and a new one started, and the run goes on.
#pragma once

namespace lh::app {

enum class Ending {
  kDone,           // the run went as asked: its limits reached, quit, the window closed, SIGTERM or
                   // SIGINT; --help and --version
  kBadOption,      // an unknown option, a bad or missing value, options that do not go together
  kBadPath,        // a file or directory named on the command line (or the default level, or the
                   // assets) is missing, not a regular file (not a directory for --assets and
                   // --data-dir), too large or unreadable; an output with nowhere to be written
  kBrokenContent,  // a level, script or replay that cannot be read as one; a level switch that
                   // leaves no level to run
  kNoDisplay,      // a window was asked for and no display can show it (--headless needs none)
  kNotWritten,     // an output (report, screenshot, replay) or the replay's own data directory
                   // could not be written when it was made
};

struct EndingStatus {
  Ending ending;
  int status;
};

// clang-format off
inline constexpr EndingStatus kExitStatuses[] = {
    {Ending::kDone,           0},
    {Ending::kBadOption,      2},
    {Ending::kBadPath,        2},
    {Ending::kBrokenContent,  1},
    {Ending::kNoDisplay,      1},
    {Ending::kNotWritten,     1},
};
// clang-format on

constexpr int ExitStatus(Ending ending) {
  for (const EndingStatus& row : kExitStatuses)
    if (row.ending == ending) return row.status;
  return 1;
}

}  // namespace lh::app
