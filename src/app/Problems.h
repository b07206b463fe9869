// Telling the player what is wrong, and the checks of the paths the command line names before
// anything is written there: shared by the frame driver and its replay session.
#pragma once

#include <string>
#include <string_view>

namespace lh::app {

// An error that stops the program, or fails its run: logged, and on the terminal even when
// the log is not.
void Stop(std::string_view line, bool alreadyLogged = false);
// Something the player should know before the run plays, which does not stop it: logged, and
// on the terminal even when the log is not. Not an error of the run, so a replay's report
// stays the one its run gave.
void Warn(std::string_view line);

// What is wrong with writing the run's output (report, screenshot, replay) to `path`, or
// nothing: only a regular file is replaced, or a new one made, never a device, FIFO or
// directory.
std::string OutputProblem(const std::string& path);
// What is wrong with keeping the run's data in the directory `dir` given on the command line,
// or nothing: made when missing; anything else at the path is refused.
std::string DataDirectoryProblem(const std::string& dir);

}  // namespace lh::app
