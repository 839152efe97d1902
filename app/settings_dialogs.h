// The four modal settings dialogs of the menu: CD drive, volumes, text speed
// and auto-mode speed, each owned by the main window.
#pragma once

#include <cstdint>

#include "platform/dialog.h"

// Resource ids of the dialogs' controls.
inline constexpr int kCdDriveList = 1003;
inline constexpr int kVoiceTrackbar = 1006;
inline constexpr int kEffectTrackbar = 1007;
inline constexpr int kMusicTrackbar = 1008;
inline constexpr int kMusicLabelId = 1010;  // the label above it, hidden with it by delbgmvol
inline constexpr int kSpeedTrackbar = 1006;

// The templates (texts and layouts of the resources).
const platform::DialogTemplate& CdDriveDialogTemplate();
const platform::DialogTemplate& VolumeDialogTemplate();
const platform::DialogTemplate& TextSpeedDialogTemplate();
const platform::DialogTemplate& AutoSpeedDialogTemplate();

void RunCdDriveDialog();
void RunVolumeDialog();
void RunTextSpeedDialog();
void RunAutoSpeedDialog();

// Every volume the player sets is an attenuation of 0 (loudest) to 100.
inline int32_t ClampVolume(int32_t attenuation) {
  return attenuation < 0 ? 0 : attenuation > 100 ? 100 : attenuation;
}
