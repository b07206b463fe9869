// The class registry moved to registry/GameClasses.h (it includes every game folder, so it sits
// above them). These declarations keep code written against the old path building until it
// moves; they include nothing, so gameflow depends on no other folder through them.
#pragma once

void RegisterGameClasses();
void ResetGameStatics();
