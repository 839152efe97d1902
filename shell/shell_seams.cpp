// Default bindings of the shell's seams: empty, but for the layer plug-ins of
// graphics.
#include "shell/shell_seams.h"

#include "graphics/layer_plugins.h"

namespace {
void Nothing() {}
void NothingBool(bool) {}
void NothingInt(int) {}
void NothingUnsigned(unsigned) {}
void NothingCheck(unsigned, bool) {}
void NothingText(char*) {}
void NothingNotify(uintptr_t, intptr_t) {}
void NothingConstText(const char*) {}
}  // namespace

constexpr ShellSeams kDefaultShellSeams{
      .serviceSoundTimer = Nothing,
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
      .finalizeOggBackend = Nothing,
      .releaseSoundChannels = Nothing,
      .stopAllSound = NothingInt,
      .stopMciWave = Nothing,
      .stopDwave = NothingInt,
      .closeCdDevice = Nothing,
      .cdNotify = NothingNotify,
      .pauseMovie = Nothing,
      .resumeMovie = Nothing,
      .releaseMovie = Nothing,
      .releaseGamepad = Nothing,
      .startProcessServices = Nothing,
      .readEnvSaveDir = NothingText,
      .applyFullStartDefaults = Nothing,
      .readGlobalVariables = NothingConstText,
      .rebuildTextLayer = Nothing,
      .clearPluginLists = Nothing,
      .fillFontMenu = Nothing,
      .loadNameLogs = Nothing,
      .loadLookbackMarks = Nothing,
      .applyEnvData = Nothing,
      .resetSubsystems = Nothing,
};

// Constant-initialised, so every seam is callable before the program entry.
ShellSeams shellSeams = kDefaultShellSeams;
