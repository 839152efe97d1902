// The settings dialogs. The trackbar dialogs have no OK button: their value
// is taken when they are closed (the close box or Esc, both Cancel).
#include "app/settings_dialogs.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/env_data.h"
#include "app/shell_commands.h"
#include "app/texts.h"
#include "core/main_window.h"
#include "media/music.h"
#include "media/ogg_player.h"
#include "media/sound_channels.h"
#include "media/sound_services.h"
#include "media/sound_settings.h"
#include "platform/encoding.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "textwindow/text_window.h"
#include "textwindow/texts.h"
#include "textwindow/wait_modes.h"

namespace {

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;

// The combo box offers this single entry, the default device.
constexpr const char* kDefaultDrive = kDefaultItem;

// A one-shot timer: the dialogs fill their controls on its first tick, not during WM_INITDIALOG.
constexpr uintptr_t kSetupTimer = 1;
// Pixel width of the volume dialog once the music column is hidden.
constexpr int kNarrowVolumeWidth = 140;
// Size of the drive root text that the CD dialog copies, terminator included.
constexpr int kCdDriveRootSize = 256;

// Turns x, y, width and height into a rectangle: (7, 7, 57, 90) becomes left 7, top 7, right 64,
// bottom 97.
ControlTemplate Control(ControlKind kind, int id, const char* text, int x, int y, int w, int h, uint32_t style = 0) {
  return ControlTemplate{kind, id, text, platform::Rect{x, y, x + w, y + h}, style};
}

// Low in the low 16 bits, high in the upper 16: (0, 100) packs to 0x00640000; a negative low keeps
// only its low 16 bits.
platform::LResult PackRange(int32_t low, int32_t high) {
  return static_cast<platform::LResult>((static_cast<uint32_t>(high & 0xFFFF) << 16) |
                                        static_cast<uint32_t>(low & 0xFFFF));
}

int32_t TrackbarPosition(platform::WindowHandle dialog, int id) {
  return static_cast<int32_t>(platform::SendDlgItemMessage(dialog, id, platform::TBM_GETPOS, 0, 0));
}

// The range is set before the position, so the position is not clamped to the old range; wParam 1
// asks for a redraw.
void SetTrackbar(platform::WindowHandle dialog, int id, int32_t low, int32_t high, int32_t position) {
  platform::SendDlgItemMessage(dialog, id, platform::TBM_SETRANGE, 1, PackRange(low, high));
  platform::SendDlgItemMessage(dialog, id, platform::TBM_SETPOS, 1, position);
}

// A channel of the Ogg player takes the player's own level.
// Voices on channel 0, effects on 1-197, the music on 198 and 199. While a
// slider moves, an "mv" voice on the music path (no movie playing) keeps its
// level: the music path takes the music level when the dialog closes.
void ApplyDialogVolumes(platform::WindowHandle dialog, bool closing) {
  // All three levels are read from the sliders and clamped on every call.
  soundSettings.voiceVolume = ClampVolume(TrackbarPosition(dialog, kVoiceTrackbar));
  soundSettings.seVolume = ClampVolume(TrackbarPosition(dialog, kEffectTrackbar));
  musicPlayer.bgmVolume = ClampVolume(TrackbarPosition(dialog, kMusicTrackbar));
  // The music channels, from intro to loop, take the music level.
  for (int channel = kLoopBgmIntroChannel; channel <= kLoopBgmChannel; ++channel)
    ApplyChannelVolume(channel, musicPlayer.bgmVolume);
  // Channels 0 to kLastEffectChannel: the voice channel takes the voice level, every other one the
  // effect level.
  for (int channel = 0; channel <= kLastEffectChannel; ++channel)
    ApplyChannelVolume(channel, channel == kVoiceChannel ? soundSettings.voiceVolume : soundSettings.seVolume);
  // While a slider moves, an "mv" voice on the music path keeps its level, so the music player's
  // user level is not touched yet.
  if (!closing && !musicPlayer.movieActive && musicPlayer.VoiceOnBgmSounding()) return;
  musicPlayer.SetBgmUserVolume(musicPlayer.bgmVolume);
}

// The close box and Esc both arrive as IDCANCEL, so this test covers both ways out.
bool IsClose(uint32_t message, platform::WParam wParam) {
  return message == platform::WM_COMMAND && platform::LoWord(wParam) == static_cast<unsigned>(platform::IDCANCEL);
}

platform::LResult VolumeDialogProc(platform::WindowHandle dialog, uint32_t message, platform::WParam wParam,
                                   platform::LParam) {
  switch (message) {
    case platform::WM_INITDIALOG:
      // The timer is killed on its first tick, so the setup below runs once.
      platform::SetTimer(dialog, kSetupTimer, 1);
      return 1;
    case platform::WM_TIMER:
      platform::KillTimer(dialog, kSetupTimer);
      // All three sliders run from 0 to 100.
      SetTrackbar(dialog, kVoiceTrackbar, 0, 100, soundSettings.voiceVolume);
      SetTrackbar(dialog, kEffectTrackbar, 0, 100, soundSettings.seVolume);
      SetTrackbar(dialog, kMusicTrackbar, 0, 100, musicPlayer.bgmVolume);
      if (shellSettings.noBgmVolumeItem) {
        // The music slider keeps its position (the dialog still reads it)
        // but neither it nor its label is shown.
        platform::EnableWindow(platform::GetDlgItem(dialog, kMusicTrackbar), false);
        platform::ShowWindow(platform::GetDlgItem(dialog, kMusicTrackbar), platform::SW_HIDE);
        platform::ShowWindow(platform::GetDlgItem(dialog, kMusicLabelId), platform::SW_HIDE);
        // Only the width changes; the height is the template's, turned from dialog units into
        // pixels.
        platform::SetWindowPos(dialog, 0, 0, kNarrowVolumeWidth,
                               platform::DialogUnitsToPixelsY(VolumeDialogTemplate().height),
                               platform::SWP_NOMOVE | platform::SWP_NOZORDER);
      }
      return 1;
    // The vertical sliders report moves here, so levels apply while dragging.
    case platform::WM_VSCROLL:
      ApplyDialogVolumes(dialog, false);
      return 1;
    default:
      // Anything else but the close returns 0 and is left to the default handling.
      if (!IsClose(message, wParam)) return 0;
      // On close, closing=true lets the music path take the music level too.
      ApplyDialogVolumes(dialog, true);
      // The dialog always ends as Cancel; the values are already stored.
      platform::EndDialog(dialog, platform::IDCANCEL);
      return 1;
  }
}

// The two speed dialogs: a value clamped into the range when the dialog
// opens (and stored so), taken from the trackbar when it closes.
struct SpeedSetting {
  // The setting the dialog reads at open and writes at close.
  int32_t* value;
  int32_t low;
  int32_t high;
  // Null for the auto speed, which has no slow entry.
  int32_t* slowEntry;  // the text speed's slow entry follows the dialog
};
// Shared by both speed dialogs; RunSpeedDialog fills it before each modal run, so only one can use
// it at a time.
SpeedSetting openSpeed{};

platform::LResult SpeedDialogProc(platform::WindowHandle dialog, uint32_t message, platform::WParam wParam,
                                  platform::LParam) {
  switch (message) {
    case platform::WM_INITDIALOG:
      platform::SetTimer(dialog, kSetupTimer, 1);
      return 1;
    case platform::WM_TIMER: {
      platform::KillTimer(dialog, kSetupTimer);
      // The range is kept in 16 bits, as the trackbar keeps it.
      const int32_t low = static_cast<int16_t>(openSpeed.low);
      const int32_t high = static_cast<int16_t>(openSpeed.high);
      *openSpeed.value = std::max(low, std::min(*openSpeed.value, high));
      // The clamped value has already been stored back, so it persists even when the slider is
      // never moved.
      SetTrackbar(dialog, kSpeedTrackbar, low, high, *openSpeed.value);
      return 1;
    }
    default:
      if (!IsClose(message, wParam)) return 0;
      *openSpeed.value = TrackbarPosition(dialog, kSpeedTrackbar);
      // The text speed's slow entry takes the closing value too.
      if (openSpeed.slowEntry) *openSpeed.slowEntry = *openSpeed.value;
      platform::EndDialog(dialog, platform::IDCANCEL);
      return 1;
  }
}

// Stores the setting for SpeedDialogProc, then runs the dialog modally.
void RunSpeedDialog(const DialogTemplate& dialogTemplate, SpeedSetting setting) {
  openSpeed = setting;
  platform::DialogBox(mainWindow->window, dialogTemplate, SpeedDialogProc);
}

platform::LResult CdDriveDialogProc(platform::WindowHandle dialog, uint32_t message, platform::WParam wParam,
                                    platform::LParam) {
  // The list holds just the default entry, at index 0, selected.
  if (message == platform::WM_INITDIALOG) {
    // Drive letters mean nothing here: the list offers the default device.
    platform::SendDlgItemMessage(dialog, kCdDriveList, platform::CB_INSERTSTRING, 0,
                                 reinterpret_cast<platform::LParam>(kDefaultDrive));
    platform::SendDlgItemMessage(dialog, kCdDriveList, platform::CB_SETCURSEL, 0, 0);
    return 1;
  }
  if (message != platform::WM_COMMAND) return 0;
  const unsigned id = platform::LoWord(wParam);
  if (id == static_cast<unsigned>(platform::IDCANCEL)) {
    platform::EndDialog(dialog, platform::IDCANCEL);
    return 1;
  }
  if (id != static_cast<unsigned>(platform::IDOK)) return 0;
  // Index 0 (the default) or -1 (nothing chosen) both leave the root empty.
  const auto index = platform::SendDlgItemMessage(dialog, kCdDriveList, platform::CB_GETCURSEL, 0, 0);
  char* root = shellSettings.cdDriveRoot;
  if (index <= 0) {
    root[0] = '\0';
  } else {
    char entry[kCdDriveRootSize] = {};
    platform::SendDlgItemMessage(dialog, kCdDriveList, platform::CB_GETLBTEXT, static_cast<platform::WParam>(index),
                                 reinterpret_cast<platform::LParam>(entry));
    // The copy is bounded to kCdDriveRootSize bytes.
    platform::CopySjisBounded(root, kCdDriveRootSize, entry);
  }
  // A playing track starts again on the chosen drive.
  const int32_t track = mainWindow->cdTrack > 0 ? mainWindow->cdTrack : 0;
  const int32_t loop = mainWindow->cdLoop;
  // The track is cleared before the device closes, then replayed with its loop setting.
  if (track > 0) mainWindow->cdTrack = 0;
  musicPlayer.CloseCdDevice();
  if (track > 0) musicPlayer.PlayCdTrack(track, loop);
  platform::EndDialog(dialog, platform::IDOK);
  return 1;
}

}  // namespace

const DialogTemplate& CdDriveDialogTemplate() {
  // Sizes and positions are in dialog units; the template is built once, on first use.
  static const DialogTemplate dialog{kCdDriveCaption, 71, 45,
                                     {Control(ControlKind::ComboBox, kCdDriveList, "", 7, 7, 57, 90),
                                      Control(ControlKind::DefaultButton, platform::IDOK, "OK", 7, 24, 25, 14),
                                      Control(ControlKind::Button, platform::IDCANCEL, kCancelText, 36, 24, 28, 14)}};
  return dialog;
}

const DialogTemplate& VolumeDialogTemplate() {
  static const DialogTemplate dialog{
      kVolumeCaption, 115, 111,
      {Control(ControlKind::Static, -1, kVoiceLabel, 10, 14, 30, 14),
       Control(ControlKind::Static, -1, kEffectLabel, 43, 14, 30, 14),
       Control(ControlKind::Static, kMusicLabelId, kMusicLabel, 78, 14, 30, 14),
       Control(ControlKind::Trackbar, kVoiceTrackbar, "", 11, 28, 24, 67, platform::TBS_VERT),
       Control(ControlKind::Trackbar, kEffectTrackbar, "", 43, 27, 24, 67, platform::TBS_VERT),
       Control(ControlKind::Trackbar, kMusicTrackbar, "", 78, 28, 24, 67, platform::TBS_VERT)}};
  return dialog;
}

const DialogTemplate& TextSpeedDialogTemplate() {
  static const DialogTemplate dialog{kTextSpeedCaption, 187, 93,
                                     {Control(ControlKind::Static, -1, kTextSpeedLabel, 21, 13, 127, 11),
                                      Control(ControlKind::Static, -1, kSlowLabel, 150, 28, 30, 13),
                                      Control(ControlKind::Static, -1, kFastLabel, 21, 29, 30, 13),
                                      Control(ControlKind::Trackbar, kSpeedTrackbar, "", 16, 48, 152, 15)}};
  return dialog;
}

const DialogTemplate& AutoSpeedDialogTemplate() {
  static const DialogTemplate dialog{kAutoSpeedCaption, 187, 74,
                                     {Control(ControlKind::Static, -1, kAutoSpeedLabel, 6, 12, 148, 10),
                                      Control(ControlKind::Static, -1, kSlowLabel, 151, 28, 35, 12),
                                      Control(ControlKind::Static, -1, kFastLabel, 6, 29, 35, 12),
                                      Control(ControlKind::Trackbar, kSpeedTrackbar, "", 0, 44, 177, 14)}};
  return dialog;
}

// Both of these dialogs are modal and owned by the main window.
void RunCdDriveDialog() { platform::DialogBox(mainWindow->window, CdDriveDialogTemplate(), CdDriveDialogProc); }

void RunVolumeDialog() { platform::DialogBox(mainWindow->window, VolumeDialogTemplate(), VolumeDialogProc); }

void RunTextSpeedDialog() {
  // Range from the shell settings; the dialog's value also sets defaultTextSpeeds[0].
  RunSpeedDialog(TextSpeedDialogTemplate(),
                 {&textWindow.textSpeed, shellSettings.textSpeedDialogMin, shellSettings.textSpeedDialogMax, &textWindow.defaultTextSpeeds[0]});
}

void RunAutoSpeedDialog() {
  // Range from the wait modes; there is no slow entry to follow.
  RunSpeedDialog(AutoSpeedDialogTemplate(),
                 {&waitModes.autoModeWait, waitModes.autoModeWaitMin, waitModes.autoModeWaitMax, nullptr});
}
