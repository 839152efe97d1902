// Settings read once at start-up that subsystems below the start-up code
// consult: config.txt's CD fade switch, the variable editor's marker file and
// the save folder recorded in envdata when the full start began.
#pragma once

#include <cstdint>

extern int32_t variableEditorOn;
extern int32_t cdFadeOff;
extern char saveDir[256];
