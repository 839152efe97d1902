// The shell's script commands: ending the define block, reset and restart,
// ending the engine, caption and cursor, window queries, message boxes, date
// and time, and the version box and dialog settings.
#pragma once

#include <cstdint>

// What a game's define block sets of the shell: the version box, the
// settings dialogs, and the player's CD drive.
struct ShellSettings {
  // The two lines of the version box.
  char versionText[256] = "Ombrel Version 2.82";
  char creditText[256] = "";
  // The text-speed dialog's range and the volume dialog without music.
  int32_t textSpeedDialogMin = 0;
  int32_t textSpeedDialogMax = 100;
  int32_t noBgmVolumeItem = 0;
  // The CD drive the player picked ("X:\\" or empty for the default). The
  // virtual disc is the game's cd folder, so the drive is only remembered.
  char cdDriveRoot[256] = {};
};

extern ShellSettings shellSettings;

inline constexpr int32_t kEngineVersion = 283;
