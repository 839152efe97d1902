// Default bindings of the shell's seams: empty, but for the layer plug-ins of
// graphics.
#include "shell/shell_seams.h"

#include "graphics/layer_plugins.h"
#include "media/dwave.h"
#include "media/movies.h"
#include "media/sound_channels.h"
#include "media/sound_services.h"

namespace {
// No-op targets, one for each seam signature used below, so those seams hold a function instead of
// null.
void Nothing() {}
void NothingBool(bool) {}
void NothingUnsigned(unsigned) {}
void NothingCheck(unsigned, bool) {}
void NothingText(char*) {}
void NothingNotify(uintptr_t, intptr_t) {}
void NothingConstText(const char*) {}
// Adapts StopDwave to the plain one-int function the stopDwave seam takes.
void StopOneDwave(int channel) { StopDwave(channel); }
}  // namespace

// Designated initialisers must keep the field order of ShellSeams. A seam left out is
// value-initialised to a null function pointer, unless ShellSeams gives it a default member
// initialiser.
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
      .stopMciWaveFile = Nothing,
      .finalizeOggBackend = FinalizeOggBackend,
      .releaseSoundChannels = ReleaseSoundChannels,
      .stopAllSound = StopAllSound,
      .stopMciWave = Nothing,
      .stopDwave = StopOneDwave,
      .closeCdDevice = Nothing,
      .cdNotify = NothingNotify,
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
};

// Constant-initialised, so every seam is callable before the program entry.
ShellSeams shellSeams = kDefaultShellSeams;
