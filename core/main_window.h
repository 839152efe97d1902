// The application object and the three message pumps that every wait, fade
// and plug-in call of the engine uses.
#pragma once

#include <cstdint>

#include "core/inclusive_rect.h"
#include "core/wave_state.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/types.h"

class MainWindow {
 public:
  MainWindow();   // clears the wave player's loop flag and nothing else
  ~MainWindow();  // runs only if CreateMainWindow ever returns

  // Each takes at most one message (accelerators, translation, dispatch) and
  // returns 1 when it handled one, 0 when the queue was empty.
  int PumpMessageAfterSleep();  // sleeps 2 ms first
  int PumpMessageOrSleep();     // sleeps 5 ms when the queue is empty
  int PumpOneMessage();         // never sleeps

  // Null rectangle: the whole client area.
  void InvalidateMainWindow(const platform::Rect* rect, int erase);

  int32_t showCommand = 0;
  const char* commandLine = nullptr;
  platform::InstanceHandle instance = nullptr;
  void* menu = nullptr;
  platform::WindowHandle window = nullptr;
  WaveState waveState;
  uint32_t midiOpenParams[5] = {};
  int32_t fullScreen = 0;
  int32_t cdLoop = 0;
  int32_t midiLoop = 0;
  int32_t waveLoop = 0;
  int32_t bgmLoop = 0;
  int32_t cdTrack = -1;
  char midiFileName[256] = {};
  char waveFileName[256] = {};
  char bgmFileName[256] = {};
  uint32_t lastMessage = 0;
  int32_t lastInputX = 0;
  int32_t lastInputY = 0;
};

extern MainWindow* mainWindow;
extern platform::InstanceLock* instanceMutex;
// The logical screen size; the window's client area has this size.
extern int32_t screenWidth;
extern int32_t screenHeight;

// The rest of the engine-wide record of the process.
struct EngineRecord {
  platform::AcceleratorTable accelTable;
  // The private temporary folder, always ending in a separator.
  char tempDirPath[256] = {};
  // Shared scratch text for messages, command strings, paths and the title.
  char messageBuffer[2000] = {};
  // Status the process ends with when the main window is destroyed: 0 after
  // a normal end, 1 after a script error.
  int processExitStatus = 0;
  // Set while a general plug-in runs (and while a movie owns the window): the
  // window procedure then does not paint from the display surface.
  int32_t pluginPaintBusy = 0;
  // ctrlalt: the skip key is Ctrl with Alt.
  int32_t skipNeedsCtrlAlt = 0;
  // Read once at start-up: the variable editor's marker file and
  // config.txt's CD fade switch.
  int32_t variableEditorOn = 0;
  int32_t cdFadeOff = 0;
  // The save folder recorded in envdata when the full start began.
  char saveDir[256] = {};
};

extern EngineRecord engineRecord;

// Asynchronous key state of the key while the main window is in front, else 0.
int IsKeyDown(int virtualKey);
// 0x8000 while the skip key (Ctrl, or Ctrl with Alt after `ctrlalt`) is held
// and the main window is in front, else 0.
int IsSkipKeyDown();
