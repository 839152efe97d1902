// The shell's script commands: ending the define block, reset and restart,
// ending the engine, caption and cursor, window queries, message boxes, date
// and time, and the version box and dialog settings.
#pragma once

#include <cstdint>

// The two lines of the version box.
extern char versionText[256];
extern char creditText[256];
// The text-speed dialog's range and the volume dialog without music.
extern int32_t textSpeedDialogMin;
extern int32_t textSpeedDialogMax;
extern int32_t noBgmVolumeItem;

inline constexpr int32_t kEngineVersion = 283;
