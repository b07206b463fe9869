// The game's controls: which key, controller button and swipe does what, handed to the engine
// as its binding table (platform/KeyBindings.h). The named buttons are the ones the game reads:
// "Jump" and "Drop" (Jump.h), "Fire1" (MainPlayer.h), "Pause" (UIManager.h); mouse button 1
// released is the super jump. The screens' buttons are the focus navigator's
// (platform/FocusNavigator.h). The How to play screen lists these same keys.
#pragma once

#include "platform/KeyBindings.h"

const lh::InputBindings& GameControls();
// Makes the game's controls the engine's table; every program and test that plays the game
// does this once, before it feeds a key.
void UseGameControls();
