// Start-up, full restart and reset. RunEngine never returns: the process ends
// inside the window procedure when the window is destroyed.
#include "app/engine_startup.h"
#include "app/engine_wiring.h"
#include "media/music.h"
#include "media/sound_services.h"
#include "persist/name_log_files.h"
#include "persist/persistent_data.h"
#include "textwindow/lookback_viewer.h"
#include "textwindow/text_window.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/debug_window.h"
#include "app/env_data.h"
#include "app/full_screen.h"
#include "app/menu_bar.h"
#include "app/persist_bindings.h"
#include "app/playback_timer.h"
#include "archive/archive_index.h"
#include "archive/archive_settings.h"
#include "archive/extraction.h"
#include "core/engine_settings.h"
#include "core/input_flags.h"
#include "core/main_window.h"
#include "core/random_numbers.h"
#include "core/report_error.h"
#include "core/seam_check.h"
#include "graphics/effects.h"
#include "graphics/image_load_settings.h"
#include "graphics/layer_state.h"
#include "graphics/shared_surfaces.h"
#include "interpreter/call_stack.h"
#include "interpreter/csv_file.h"
#include "interpreter/dispatcher.h"
#include "interpreter/error_text.h"
#include "interpreter/interpreter_loop.h"
#include "interpreter/labels.h"
#include "interpreter/script_buffer.h"
#include "interpreter/seams.h"
#include "interpreter/subroutine_commands.h"
#include "interpreter/variables.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/game_files.h"
#include "platform/gamepad.h"
#include "platform/process.h"
#include "platform/window.h"
#include "textwindow/text_window_seams.h"

namespace {

constexpr const char* kConfigFile = "config.txt";
constexpr const char* kGlobalVariablesFile = "gloval.sav";
constexpr const char* kStartLabel = "start";
// The pause after the window is shown and before the playback timer starts.
constexpr uint32_t kShowPauseMs = 500;
constexpr uint32_t kResetPauseMs = 5;
constexpr int kSurfaceBits = 24;

// Clears variables from 0 up to globalBorder. Those at or above the border are the ones
// ReadGlobalVariablesFile fills, and this call leaves them alone.
void ClearVariablesBelowBorder() { ClearVariables(0, script.globalBorder); }

// The old surface is released before a new 24-bit one of the current screen size is created in its
// place.
void RebuildSurface(Sprite& surface) {
  surface.ReleaseSpriteSurface();
  surface.CreateSurface(screenWidth, screenHeight, kSurfaceBits);
}

// The engine's own settings of a full start, then the other subsystems'
// in the order of the wiring's table.
void ApplyFullStartDefaults() {
  // The save folder is emptied first, so it stays empty when envdata cannot be read. The last byte
  // is forced to NUL afterwards whatever ReadEnvSaveDir wrote.
  engineRecord.saveDir[0] = '\0';
  ReadEnvSaveDir(engineRecord.saveDir);
  engineRecord.saveDir[sizeof engineRecord.saveDir - 1] = '\0';
  // Saves of a run that was killed mid-write left their temporary files here.
  if (engineRecord.saveDir[0] != '\0' && platform::HoldsInstanceLock(instanceMutex)) {
    if (auto folder = platform::ResolveExistingDirectory(engineRecord.saveDir)) platform::RemoveLeftoverTempFiles(*folder);
  }
  loopState.hooks = ScriptHooks{};
  std::memset(mainWindow->midiFileName, 0, sizeof mainWindow->midiFileName);
  std::memset(mainWindow->bgmFileName, 0, sizeof mainWindow->bgmFileName);
  mainWindow->cdTrack = -1;
  ClearIntLimits();
  variables.arrayCount = 0;
  archiveSettings.archiveDir.clear();
  inputFlags.textSpeedIndex = 1;
  debugWindow.debugLogOn = 0;
  labels.labelCount = 0;
  inputFlags.leftClicked = inputFlags.rightClicked = 0;
  loopState.resetPending = 0;
  // The subsystems' defaults run after the engine's own fields above are set.
  RunFullStartSteps();
  SeedRandom(platform::GetTickCount());
  StopAllSound(1);
}

void ReadGlobalVariablesFile() {
  // The file is looked for in the save folder when one is set, otherwise in the game folder. The
  // variables from the border upward are cleared first, so a missing file leaves them at zero.
  std::string path = engineRecord.saveDir[0] ? std::string(engineRecord.saveDir) + "\\" + kGlobalVariablesFile : kGlobalVariablesFile;
  ClearVariables(script.globalBorder, kVariableCount);
  if (platform::FileExists(path)) ReadGlobalVariables(path.c_str());
}

}  // namespace

// Only "cdfadeoff" is recognised, and only at the start of a 255-byte piece that lies wholly in
// its line. For example, in a 300-byte line it matches at offset 0 or 255 but not at offset 10. A
// missing file changes nothing.
void ReadConfigTxt() {
  auto text = platform::ReadGameTextFile(kConfigFile, platform::GameFileKind::kSettings);
  if (!text) return;
  size_t start = 0;
  while (start < text->size()) {
    size_t end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    // Lines are read 255 bytes at a time, as a fixed line buffer would.
    for (size_t piece = start; piece < end; piece += 255) {
      if (text->compare(piece, 9, "cdfadeoff") == 0 && piece + 9 <= end) engineRecord.cdFadeOff = 1;
    }
    start = end + 1;
  }
}

// Every game run starts here. Transient flags and traps are cleared, then the subsystems' reset
// steps run, then the surfaces are blacked. Finally the low variables are cleared and the script
// jumps to the start label with an empty call stack.
void ResetEngine() {
  loopState.inTextTag = 0;
  CloseCsvFile();
  if (archiveSettings.archivesOn) BuildArchiveIndex();
  inputFlags.clickResultOn = 0;
  inputFlags.skipMode = inputFlags.autoMode = inputFlags.autoClickOn = 0;
  loopState.resetPending = 0;
  ResetPersistState();
  loopState.trapLabel.Assign(nullptr);
  loopState.timerTrapLabel.Assign(nullptr);
  // The sound is stopped while the device names still tell what plays.
  RunResetSteps();
  mainWindow->cdTrack = -1;
  std::memset(mainWindow->bgmFileName, 0, sizeof mainWindow->bgmFileName);
  std::memset(mainWindow->waveFileName, 0, sizeof mainWindow->waveFileName);
  std::memset(mainWindow->midiFileName, 0, sizeof mainWindow->midiFileName);
  effectState.effectSpeed = 0;
  ResetLayerState();
  // A black screen, shown at once.
  for (Sprite* surface :
       {&sharedSurfaces.displaySurface, &sharedSurfaces.newSurface, &sharedSurfaces.backgroundSurface}) {
    // The spec is emptied so no surface records an image source. Only surfaces that have an image
    // are filled black.
    surface->spec[0] = '\0';
    if (surface->HasImage()) surface->FillSurfaceRect(0, 0, screenWidth, screenHeight, 0);
  }
  // The black display surface is blitted straight away rather than waiting for the next repaint.
  if (sharedSurfaces.displaySurface.HasImage())
    platform::BlitToWindow(mainWindow->window, 0, 0, screenWidth, screenHeight,
                           sharedSurfaces.displaySurface.dib.View(), 0, 0);
  ClearVariablesBelowBorder();
  JumpToLabel(kStartLabel);
  callStack.depth = 0;
}

// The outer loop is one full start: defaults, script load, surfaces, the define block
// (RunInterpreter(1)) and the player's settings. The inner loop repeats a reset and a game run
// (RunInterpreter(0)) until quitRequested is 1, then clears the script text and starts over.
void RunEngine(MainWindow& application) {
  StartSoundServices();
  ReadConfigTxt();
  if (platform::FileExists(engine_settings::kVariableEditorMarkerFile)) engineRecord.variableEditorOn = 1;
  loopState.quitRequested = 0;
  BindEngineSeams();
  // The seams are checked right after they are bound, before any subsystem can call through them.
  CheckSeamsBound();
  for (;;) {
    ApplyFullStartDefaults();
    LoadScript();
    layerState.standingSlots = StandingSlots::ForScreen(screenWidth, screenHeight);
    inputFlags.mouseCursor = nullptr;
    imageLoadSettings.defaultTransMode = 0;
    for (Sprite* surface : {&sharedSurfaces.displaySurface, &sharedSurfaces.newSurface,
                            &sharedSurfaces.backgroundSurface, &sharedSurfaces.tempSurface})
      RebuildSurface(*surface);
    ClearVariablesBelowBorder();
    ReadGlobalVariablesFile();
    RebuildTextLayer();
    ClearImagePlugins();
    ClearSoundPlugins();
    ClearExtractorRows();
    ClearEffectTable();
    ClearAliases();
    CheckMenuCommand(menu_command::kDefaultFont, true);
    // On the first pass quitRequested was zeroed above, so the menu bar is reattached only on a
    // full restart. Even then it is skipped if the bar was deleted or the window is full screen.
    if (loopState.quitRequested == 1 && !inputFlags.menuBarDeleted && !application.fullScreen) AttachMenuBar(true);
    loopState.quitRequested = 0;
    labels.labelCount = 0;
    BuildLabelTable();
    script.scriptPos = 0;  // the define block runs from the top
    RunInterpreter(1);
    FillBarFontMenu();
    LoadNameLogs();
    LoadDefaultLookbackMarks();
    // envdata is applied after the define block, so the player's stored settings override the
    // script's defaults.
    ApplyEnvData();
    platform::ShowWindow(application.window, application.showCommand);
    platform::UpdateWindow(application.window);
    platform::Sleep(kShowPauseMs);
    StartPlaybackTimer(application.window);
    // A do-while, so every full start gets at least one reset and game run.
    do {
      ResetEngine();
      platform::Sleep(kResetPauseMs);
      RunInterpreter(0);
    } while (loopState.quitRequested != 1);
    // The old script text is cleared before the next pass reloads the script.
    InstallScriptText(std::string());
  }
}
