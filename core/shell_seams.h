// Entry points of subsystems the shell calls but that are built elsewhere
// (playback upkeep, layer plug-ins, persistent data, menus, the debug window,
// movies). Each has a harmless default; the owner binds its routine when it
// lands, and tests bind recorders.
#pragma once

#include <atomic>

#include <cstdint>
#include <vector>

struct ShellSeams {
  // Playback upkeep on every tick of the 30 ms timer.
  void (*serviceSoundTimer)();
  // The end of the define block: the default font becomes the font, and a
  // menu bar built with resetmenu is attached with its check marks.
  void (*applyDefaultFont)();
  void (*applyScriptMenuBar)();
  // Layer plug-ins: every slot's Initialize (at `game`) and Finalize.
  void (*initializeLayers)();
  void (*finalizeLayers)();
  // Persistent data: read marks, global variables, envdata, name logs.
  void (*savePersistentData)();
  // A menu-bar command (40001-40031 and the font rows).
  void (*runMenuCommand)(unsigned command);
  // The menu bar: attach (true) or detach it from the main window; set a
  // check mark by command.
  void (*attachMenuBar)(bool attach);
  void (*checkMenuItem)(unsigned command, bool checked);
  // The debug window ('d' key with numbered-file scripts).
  void (*createDebugWindow)();
  // Sound: stop the voice on the waveaudio device; the shutdown order of
  // window destruction (Ogg back end, channels, all sound, CD).
  void (*stopMciWaveFile)();
  void (*finalizeOggBackend)();
  void (*releaseSoundChannels)();
  void (*stopAllSound)(int withLoops);
  // The same with the music and the CD fading as the script set them
  // (definereset, the full restart); stopAllSound stops them at once.
  void (*stopAllSoundFading)(int withLoops);
  void (*stopMciWave)();
  void (*stopDwave)(int channel);
  void (*closeCdDevice)();
  // The CD device's completion notice (MM_MCINOTIFY: flags, device id).
  void (*cdNotify)(uintptr_t flags, intptr_t device);
  // Movies: pause and hide, or show and run, the video window; release it.
  void (*pauseMovie)();
  void (*resumeMovie)();
  void (*releaseMovie)();
  // Gamepad release at close.
  void (*releaseGamepad)();

  // Start-up and reset steps of subsystems built elsewhere, in the order the
  // start-up routine calls them.
  void (*startProcessServices)();      // sound channels, Ogg back end, mixer, gamepad
  void (*readEnvSaveDir)(char* saveDir);  // 256 bytes: the save folder recorded in envdata
  void (*applyFullStartDefaults)();    // text, menus, sound and save settings of a full start
  void (*readGlobalVariables)(const char* path);  // gloval.sav from globalBorder on
  void (*rebuildTextLayer)();          // the text layer and its alpha map, cleared
  void (*clearPluginLists)();          // the sound plug-in list
  void (*fillFontMenu)();
  void (*loadNameLogs)();              // file and label logs when the script asked
  void (*loadLookbackMarks)();
  void (*applyEnvData)();
  void (*resetSubsystems)();           // reset steps of text, sound, save and picture state

  // The player settings of the menus, envdata and the settings dialogs that
  // live with the music, CD and auto-mode code: the cells are the owners'
  // own (the music player's and the auto-mode wait's),
  // so a menu pick or a dialog changes what plays.
  std::atomic<int32_t>* bgmVolume;       // attenuation of the music now (0..100)
  std::atomic<int32_t>* bgmUserVolume;   // the player's music attenuation
  std::atomic<int32_t>* bgmDuckOn;       // music lowered under voices
  int32_t* cdAudioEnabled;  // CD audio on
  char* cdDriveRoot;        // 256 bytes: "X:\" or empty for the default drive
  int32_t* autoModeWait;    // ms after a page in auto mode
  int32_t* autoModeWaitMin;  // the auto-speed dialog's range
  int32_t* autoModeWaitMax;
  void (*setBgmUserVolume)(int32_t attenuation);  // the player's music level, set and kept
  void (*playCdTrack)(int32_t track, int32_t loop);
};

extern ShellSeams shellSeams;
// The defaults that stand in for an owner not bound yet (for the start-up check).
std::vector<const void*> ShellSeamPlaceholders();

// Puts `step` in front of what `hook` already runs, once however often its
// owner binds: `step` calls `*previous` (when set) so the other steps still run.
inline void ChainShellStep(void (*&hook)(), void (*step)(), void (**previous)()) {
  if (hook == step) return;
  *previous = hook;
  hook = step;
}
