// Default bindings of the shell's seams: empty, but for the layer plug-ins of
// graphics.
#include "core/shell_seams.h"

#include "graphics/layer_plugins.h"
#include "media/dwave.h"
#include "media/movies.h"
#include "media/music.h"
#include "media/sound_channels.h"
#include "media/sound_services.h"
#include "textwindow/wait_modes.h"

namespace {
void Nothing() {}
void NothingBool(bool) {}
void NothingUnsigned(unsigned) {}
void NothingCheck(unsigned, bool) {}
void NothingText(char*) {}
void NothingConstText(const char*) {}
// Adapters that turn musicPlayer's member functions and StopDwave into plain functions that the
// seams table can point to.
void StopOneDwave(int channel) { StopDwave(channel); }
void StopWaveFile() { musicPlayer.StopMciWaveFile(); }
void StopWaveDevice() { musicPlayer.StopMciWave(); }
void CloseCd() { musicPlayer.CloseCdDevice(); }
void NotifyCd(uintptr_t flags, intptr_t device) { musicPlayer.CdNotify(flags, device); }
void SetMusicUserVolume(int32_t attenuation) { musicPlayer.SetBgmUserVolume(attenuation); }
void PlayCd(int32_t track, int32_t loop) { musicPlayer.PlayCdTrack(track, loop); }

// The virtual disc is the game's cd folder: the drive is only remembered.
char defaultCdDriveRoot[256] = {};
}  // namespace

// The default binding is built at compile time with designated initializers. The data seams point
// straight at fields of musicPlayer and waitModes, so reading or writing through the seam changes
// those fields. stopAllSound is bound to StopAllSoundAtOnce and stopAllSoundFading to
// StopAllSound. Font, menu, save and environment seams do nothing in this binding.
constexpr ShellSeams kDefaultShellSeams{
      .serviceSoundTimer = ServiceSoundTimer,
      .applyDefaultFont = Nothing,
      .applyScriptMenuBar = Nothing,
      .initializeLayers = InitializeLayers,
      .finalizeLayers = FinalizeLayers,
      .savePersistentData = Nothing,
      .runMenuCommand = NothingUnsigned,
      .attachMenuBar = NothingBool,
      .checkMenuItem = NothingCheck,
      .createDebugWindow = Nothing,
      .stopMciWaveFile = StopWaveFile,
      .finalizeOggBackend = FinalizeOggBackend,
      .releaseSoundChannels = ReleaseSoundChannels,
      .stopAllSound = StopAllSoundAtOnce,
      .stopAllSoundFading = StopAllSound,
      .stopMciWave = StopWaveDevice,
      .stopDwave = StopOneDwave,
      .closeCdDevice = CloseCd,
      .cdNotify = NotifyCd,
      .pauseMovie = PauseMovie,
      .resumeMovie = ResumeMovie,
      .releaseMovie = ReleaseMovie,
      .releaseGamepad = Nothing,
      .startProcessServices = StartSoundServices,
      .readEnvSaveDir = NothingText,
      .applyFullStartDefaults = Nothing,
      .readGlobalVariables = NothingConstText,
      .rebuildTextLayer = Nothing,
      .clearPluginLists = ClearSoundPlugins,
      .fillFontMenu = Nothing,
      .loadNameLogs = Nothing,
      .loadLookbackMarks = Nothing,
      .applyEnvData = Nothing,
      .resetSubsystems = Nothing,
      .bgmVolume = &musicPlayer.bgmVolume,
      .bgmUserVolume = &musicPlayer.bgmUserVolume,
      .bgmDuckOn = &musicPlayer.bgmDuckOn,
      .cdAudioEnabled = &musicPlayer.cdAudioEnabled,
      .cdDriveRoot = defaultCdDriveRoot,
      .autoModeWait = &waitModes.autoModeWait,
      .autoModeWaitMin = &waitModes.autoModeWaitMin,
      .autoModeWaitMax = &waitModes.autoModeWaitMax,
      .setBgmUserVolume = SetMusicUserVolume,
      .playCdTrack = PlayCd,
};

// Constant-initialised, so every seam is callable before the program entry.
ShellSeams shellSeams = kDefaultShellSeams;

// Returns the addresses of the six do-nothing functions as const void*, so a caller can compare a
// seam's current pointer against them.
std::vector<const void*> ShellSeamPlaceholders() {
  return {reinterpret_cast<const void*>(Nothing),         reinterpret_cast<const void*>(NothingBool),
          reinterpret_cast<const void*>(NothingUnsigned), reinterpret_cast<const void*>(NothingCheck),
          reinterpret_cast<const void*>(NothingText),     reinterpret_cast<const void*>(NothingConstText)};
}
