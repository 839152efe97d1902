// The engine's spine: the once-per-process services, the outer loop of full
// starts (script load, define block, player settings, window shown) and the
// inner loop of resets and game runs; `ResetEngine` and `config.txt`.
#pragma once

#include "core/main_window.h"
#include "core/startup_settings.h"

// Starts the engine on the created window; never returns.
void RunEngine(MainWindow& application);
void ResetEngine();
void ReadConfigTxt();
