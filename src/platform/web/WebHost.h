// The browser around the game (web build only): the persistent data directory, kept in the
// browser's IndexedDB through emscripten's IDBFS, the window's size, and the page told of the first frame.
//
// The data directory lives in memory while the page runs; IDBFS copies it from IndexedDB
// once before the game starts and back after every change Storage makes (a save replaced, a
// damaged save moved aside), so the browser keeps the same player.fun the desktop writes.
#pragma once

#include <functional>
#include <string>

namespace lh {
class World;
}

namespace lh::web {

// Mounts IndexedDB at `directory` and reads what it holds into it; `ready` runs once that is
// done, with an empty `problem`, or with one line saying why the browser keeps nothing (a
// private window, storage refused): the game then plays and saves in memory for this visit.
void MountPersistentDirectory(const std::string& directory, std::function<void(const std::string& problem)> ready);

// Writes the mounted directory back to IndexedDB. A request while a write is on its way
// makes one more write after it, so the last change is always the one kept.
void SyncPersistentDirectory();

// Whether a write to IndexedDB is still on its way (the page waits for it before it reloads).
bool SyncPending();

// The size of the browser window in CSS pixels, for the game's window.
void WindowSize(int& width, int& height);

// Tells the page the game has shown its first frame (Module.onFirstFrame).
void FirstFrameShown();

// Tells the page the run is over, with its exit code (Module.onRunOver).
void RunOver(int code);

// Runs `frame` on the browser's animation frames until it returns false, then `over` once; the
// page is told of the first frame shown (WebPage.cpp, with the page's calls into the engine).
void RunFrames(std::function<bool()> frame, std::function<void()> over);
// Stops the frames where they are (the page is about to reload).
void PauseFrames();

// What the page hiding does besides what a lost window focus does (the table's focusLost
// pressed on a game not paused), with the world that runs: the game saves.
void OnPageHidden(std::function<void(World& world)> hidden);

// Where the live buttons and sliders at or under `path` (below the root "Canvas", e.g.
// "Settings" or "MainMenu/Play") are on the page, in CSS pixels from its top left, as
// "{"x":..,"y":..,"w":..,"h":..}" (all of them in one box), or "null" while none shows: the
// page keeps its own bar clear of them, and its tests tap them.
std::string ControlsBox(const std::string& path);

}  // namespace lh::web
