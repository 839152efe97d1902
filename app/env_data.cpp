// envdata: written from the owners' live settings and applied back to them.
#include "app/env_data.h"


#include "app/engine_startup.h"
#include "app/menu_bar.h"
#include "app/settings_dialogs.h"
#include "core/input_flags.h"
#include "core/main_window.h"
#include "core/save_state_seams.h"
#include "media/music.h"
#include "media/sound_settings.h"
#include "persist/read_marks.h"
#include "persist/save_stream.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/window.h"
#include "textwindow/text_window.h"
#include "textwindow/wait_modes.h"

// Zero-initialised. It is filled only by ApplyEnvData and written back by SaveEnvData.
char cdDriveRoot[256] = {};

namespace {

// How many message pumps ApplyEnvData runs after posting its menu commands.
constexpr int kApplyPumps = 100;
// The fields EncodeEnvData writes, each string kept to its capacity.
constexpr size_t kEnvIntFields = 11;
constexpr size_t kEnvStringFields = 3;
// The read limit for envdata: 11 × 4 + 3 × 256 = 812 bytes.
constexpr size_t kLargestEnvData = kEnvIntFields * sizeof(int32_t) + kEnvStringFields * kEnvStringCapacity;

// The default face posts kDefaultFont. Any other face posts its font row as the command id, and a
// face FindFontRow does not find posts nothing.
void PostFontCommand(const std::string& face) {
  if (face == textWindow.defaultFontFace) {
    PostMenuCommand(menu_command::kDefaultFont);
    return;
  }
  const int32_t row = FindFontRow(face.c_str());
  if (row >= 0) PostMenuCommand(static_cast<unsigned>(row));
}

}  // namespace

// The field order here must match DecodeEnvData exactly, because the file has no tags. There are
// fourteen fields: saveDir is the thirteenth and autoModeWait the last.
std::string EncodeEnvData(const EnvData& data) {
  SaveStream stream;
  stream.WriteInt(data.fullScreen);
  stream.WriteInt(data.soundEnabled);
  stream.WriteInt(data.textSpeedIndex);
  stream.WriteInt(data.pageMode);
  stream.WriteString(data.fontFace);
  stream.WriteInt(data.cdAudioEnabled);
  stream.WriteString(data.cdDriveRoot);
  stream.WriteInt(ClampVolume(data.voiceVolume));
  stream.WriteInt(ClampVolume(data.seVolume));
  stream.WriteInt(ClampVolume(data.bgmUserVolume));
  stream.WriteInt(data.skipReadOnly);
  stream.WriteInt(data.bgmDuckOn);
  stream.WriteString(data.saveDir);
  stream.WriteInt(data.autoModeWait);
  return std::string(stream.Image());
}

// Reads the fields in EncodeEnvData's order. Volumes are clamped on the way in as well as on the
// way out.
EnvData DecodeEnvData(std::string_view bytes) {
  SaveStream stream = SaveStream::ForReading(std::string(bytes));
  EnvData data;
  data.fullScreen = stream.ReadInt();
  data.soundEnabled = stream.ReadInt();
  data.textSpeedIndex = stream.ReadInt();
  data.pageMode = stream.ReadInt();
  data.fontFace = stream.ReadString(kEnvStringCapacity);
  data.cdAudioEnabled = stream.ReadInt();
  data.cdDriveRoot = stream.ReadString(kEnvStringCapacity);
  data.voiceVolume = ClampVolume(stream.ReadInt());
  data.seVolume = ClampVolume(stream.ReadInt());
  data.bgmUserVolume = ClampVolume(stream.ReadInt());
  data.skipReadOnly = stream.ReadInt();
  data.bgmDuckOn = stream.ReadInt();
  data.saveDir = stream.ReadString(kEnvStringCapacity);
  data.autoModeWait = stream.ReadInt();
  return data;
}

void SaveEnvData() {
  EnvData data;
  data.fullScreen = mainWindow->fullScreen;
  data.soundEnabled = soundEnabled;
  data.textSpeedIndex = inputFlags.textSpeedIndex;
  data.pageMode = inputFlags.pageMode;
  data.fontFace = textWindow.nextFontFace;
  data.cdAudioEnabled = musicPlayer.cdAudioEnabled;
  data.cdDriveRoot = cdDriveRoot;
  data.voiceVolume = voiceVolume;
  data.seVolume = seVolume;
  data.bgmUserVolume = musicPlayer.bgmUserVolume;
  data.skipReadOnly = skipReadOnly;
  data.bgmDuckOn = musicPlayer.bgmDuckOn;
  data.saveDir = ::saveDir;
  // A live wait of 0 is stored as kStoredZeroAutoWait, because a stored 0 means "keep the current
  // value" when the file is applied.
  data.autoModeWait = waitModes.autoModeWait == 0 ? kStoredZeroAutoWait : waitModes.autoModeWait;
  // Written through a temporary file and renamed, so a crash never leaves a
  // torn file; a folder that cannot be written keeps the old one.
  platform::WriteFileAtomic(kEnvDataFile, EncodeEnvData(data));
}

// Decodes the whole file but uses only the save folder field. A missing file leaves saveDirOut as
// it was.
void ReadEnvSaveDir(char* saveDirOut) {
  std::optional<std::string> bytes = platform::ReadFileBinary(kEnvDataFile, kLargestEnvData);
  if (!bytes) return;
  platform::CopySjisBounded(saveDirOut, kEnvStringCapacity, DecodeEnvData(*bytes).saveDir);
}

void ApplyEnvData() {
  std::optional<std::string> bytes = platform::ReadFileBinary(kEnvDataFile, kLargestEnvData);
  if (!bytes) return;
  const EnvData data = DecodeEnvData(*bytes);
  platform::CopySjisBounded(cdDriveRoot, kEnvStringCapacity, data.cdDriveRoot);
  voiceVolume = data.voiceVolume;
  seVolume = data.seVolume;
  musicPlayer.bgmUserVolume = data.bgmUserVolume;
  // The stored user volume also becomes the current BGM volume.
  musicPlayer.bgmVolume = data.bgmUserVolume;
  skipReadOnly = data.skipReadOnly;
  musicPlayer.bgmDuckOn = data.bgmDuckOn;
  platform::CopySjisBounded(::saveDir, sizeof ::saveDir, data.saveDir);
  // For example, a stored 99999 sets the wait to 0, a stored 0 keeps the current wait, and a
  // stored 500 sets it to 500.
  if (data.autoModeWait == kStoredZeroAutoWait) waitModes.autoModeWait = 0;
  else if (data.autoModeWait != 0) waitModes.autoModeWait = data.autoModeWait;
  platform::CopySjisBounded(textWindow.nextFontFace, sizeof textWindow.nextFontFace, data.fontFace);
  // Both the next and the current font face take the stored face.
  platform::CopySjisBounded(textWindow.fontFace, sizeof textWindow.fontFace, data.fontFace);
  // Only the states a full start does not already have are posted.
  if (data.fullScreen) PostMenuCommand(menu_command::kFull);
  if (!data.soundEnabled) PostMenuCommand(menu_command::kWaveOff);
  if (!data.cdAudioEnabled) PostMenuCommand(menu_command::kCdOff);
  // This tests the global just assigned from the file, not a field of data.
  if (!skipReadOnly) PostMenuCommand(menu_command::kReadSkipOff);
  if (data.pageMode) PostMenuCommand(menu_command::kClickPage);
  // Speed indexes 0 to 2 map to kTextSlow plus the index. Anything outside that range posts
  // nothing.
  if (data.textSpeedIndex >= 0 && data.textSpeedIndex <= 2)
    PostMenuCommand(menu_command::kTextSlow + static_cast<unsigned>(data.textSpeedIndex));
  PostFontCommand(data.fontFace);
  // The pumps let the posted menu commands run before RunEngine shows the window.
  for (int i = 0; i < kApplyPumps; ++i) mainWindow->PumpMessageAfterSleep();
}

void BindEnvData() {
  // SaveEnvData is bound as the save-state seam's settings writer.
  saveStateSeams.settings.saveEnvData = SaveEnvData;
}
