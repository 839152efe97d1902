// The player settings file "envdata" of the game folder: fourteen fields
// without header, 32-bit little-endian integers and NUL-terminated strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct EnvData {
  int32_t fullScreen = 0;
  int32_t soundEnabled = 0;
  int32_t textSpeedIndex = 0;
  int32_t pageMode = 0;
  std::string fontFace;  // Shift-JIS
  int32_t cdAudioEnabled = 0;
  std::string cdDriveRoot;
  int32_t voiceVolume = 0;  // attenuations 0..100
  int32_t seVolume = 0;
  int32_t bgmUserVolume = 0;
  int32_t skipReadOnly = 0;
  int32_t bgmDuckOn = 0;
  std::string saveDir;
  int32_t autoModeWait = 0;  // as stored: 99999 stands for 0, 0 for "keep"
};

inline constexpr const char* kEnvDataFile = "envdata";
// What an auto-mode wait of 0 is stored as.
inline constexpr int32_t kStoredZeroAutoWait = 99999;
// Strings keep at most this many bytes (the rest of a longer one is skipped).
inline constexpr size_t kEnvStringCapacity = 256;

// The file image; volumes are clamped to 0..100.
std::string EncodeEnvData(const EnvData& data);
// Any bytes: a field past the end reads as 0 (an integer) or as the part of
// the string that is there; strings are bounded, volumes clamped.
EnvData DecodeEnvData(std::string_view bytes);

// The CD drive the player picked ("X:\\" or empty for the default). The
// virtual disc is the game's cd folder, so the drive is only remembered.
extern char cdDriveRoot[256];

// SaveEnvData: the live settings into "envdata", replaced whole or not at all.
void SaveEnvData();
// Field 13 of "envdata" into `saveDir` (256 bytes), when the file exists.
void ReadEnvSaveDir(char* saveDir);
// The whole file applied after the define block, the menu kept in line by
// posted menu commands that run before the window is shown.
void ApplyEnvData();
// Binds the three routines into the shell's and the saves' seams.
void BindEnvData();
