// The game's classes by the names the level file uses, and the reset of the game's
// process-wide values (for tests, which run many worlds in one process).
#pragma once

void RegisterGameClasses();
// Every game class back to its starting class-wide values (registering them first if needed).
void ResetGameStatics();
