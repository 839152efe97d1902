// The engine's spine: the once-per-process services, the outer loop of full
// starts (script load, define block, player settings, window shown) and the
// inner loop of resets and game runs; `ResetEngine` and `config.txt`.
#pragma once

#include <cstdint>

extern int32_t variableEditorOn;
extern int32_t cdFadeOff;
// The save folder recorded in envdata when the full start began.
extern char saveDir[256];

void ResetEngine();
void ReadConfigTxt();
