// The game as a program runs it: set up from the command line, then driven one frame at a time
// by a platform loop (the desktop's loop that sleeps to the next frame, a browser's animation
// frame callback), so every platform runs the same frame.
//
// A desktop frame takes the window's events, runs the fixed steps due by the real time (see
// FixedStep), and draws and presents once. A headless frame is one step of --dt and draws
// nothing. Scripted input and the bot are applied per step, by step number, so a run under a
// script is the same run on every machine and at every display rate.
//
// Every input the world receives can be recorded (--record, and always in a window, where the
// end screen of each run keeps the replay of the session so far in the data directory's
// replays/). A replay (--replay) runs from the save it recorded in a data directory of its
// own, never the player's. Both are the replay session's (ReplaySession.h); the frame calls it
// as it sets up, around each step and at the end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/Autoplay.h"
#include "app/ExitStatus.h"
#include "app/FixedStep.h"
#include "app/Options.h"
#include "app/ReplaySession.h"
#include "app/ScriptedInput.h"
#include "platform/UiLayout.h"

namespace lh {
class World;
namespace sdl {
class AudioBackend;
class Desktop;
}  // namespace sdl
}  // namespace lh

namespace lh::app {

class RunLog;

class Game {
 public:
  // Sets the game up: the log, the files named on the command line, the level, the window.
  // Null, with the exit status in `exitCode` (ExitStatus.h), when it cannot start at all; a
  // game whose window cannot open is returned over, so Finish still writes its report.
  static std::unique_ptr<Game> Start(const Options& options, int& exitCode);
  // From now on SIGTERM and SIGINT end the run at its next frame as closing the window does:
  // progress saved, the outputs written, a replay's temporary directory removed, exit status
  // 0. A second signal of the same kind ends the program at once. The desktop and headless
  // loops call it before Start; a browser page has no signals.
  static void EndOnStopSignals();
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // One frame at `now` (seconds on a monotonic clock; headless frames ignore it). False once
  // the run is over (its limits reached, quit, the window closed, a stop signal, an error that
  // stops it): call Finish then.
  bool Frame(double now);
  // Ends the run: the headless screenshot, the replays (--record, the desktop's shelf), the
  // state report. Returns the exit status.
  int Finish();

  bool Headless() const { return options_.headless; }
  // Fixed steps run so far (headless: frames).
  int64_t Steps() const { return steps_; }

 private:
  explicit Game(const Options& options);
  // The steps below, in this order. Each does one thing, or says why the game cannot start
  // and ends the start with that reason; those that cannot fail always go on (Ending::kDone).
  Ending Setup();
  // The replay played back (--replay): its input, seed and length, its own data directory.
  Ending OpenReplay();
  // The data directory, its lock, then the log: only the copy that holds the lock replaces
  // lanehop.log. A replay's log says first what plays where.
  Ending OpenDataDirectory();
  // Files and directories named on the command line, refused before anything runs.
  Ending CheckNamedPaths();
  // The classes a level may name: the game's and the engine demo's.
  Ending RegisterClasses();
  Ending LoadScript();
  // The save a recording starts from, as the run finds it before the level loads.
  Ending ReadStartingSave();
  // The seed: given, a replay's, 1 headless, else the clock's.
  Ending SeedRandom();
  Ending FindAssets();
  Ending MakeBot();
  // The level to load: the one given, the game's, or a replay's (which must be an asset).
  Ending ChooseLevel();
  // What a replay of this run starts from, and its recording when it is recorded.
  Ending BeginReplay();
  Ending LoadLevel();
  // A window, unless headless.
  Ending OpenWindow();
  // As closing the window: progress saved, the run over.
  void Close();
  bool HeadlessFrame();
  bool DesktopFrame(double now);
  // One fixed step: the step's script lines and bot, the world, a level switch. False when
  // the run cannot go on.
  bool Step(float dt);
  bool LimitReached() const;
  // The run fails for this reason (the first one given stands) and is over.
  void Fail(Ending ending) {
    SetEnding(ending);
    over_ = true;
  }
  void SetEnding(Ending ending) {
    if (ending_ == Ending::kDone) ending_ = ending;
  }

  // Declared first, so a replay's temporary data directory goes after everything that writes
  // into it.
  ReplaySession replay_;
  // Nothing on the terminal until the run's log says where its lines go (Stop's lines aside).
  struct QuietUntilLogged {
    bool previousEcho;
    QuietUntilLogged();
    ~QuietUntilLogged();
  } quiet_;
  Options options_;
  std::unique_ptr<RunLog> runLog_;
  std::string dataDir_;
  double launched_ = 0.0;
  uint64_t seed_ = 1;
  std::string assets_;
  std::string levelPath_;
  ScriptedInput script_;
  std::unique_ptr<World> world_;
  std::unique_ptr<Autoplay> bot_;
  std::unique_ptr<sdl::Desktop> desktop_;
  std::unique_ptr<sdl::AudioBackend> audio_;
  UiLayout layout_;
  FixedStep fixedStep_;
  int64_t steps_ = 0;
  double stepped_ = 0.0;  // seconds of the steps run, paused or not
  int64_t frames_ = 0;    // display frames drawn
  bool over_ = false;
  Ending ending_ = Ending::kDone;
};

}  // namespace lh::app
