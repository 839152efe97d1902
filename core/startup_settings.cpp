// The settings read at start-up.
#include "core/startup_settings.h"

int32_t variableEditorOn = 0;
int32_t cdFadeOff = 0;
char saveDir[256] = {};
