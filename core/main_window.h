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
extern platform::AcceleratorTable accelTable;
// The private temporary folder, always ending in a separator.
extern char tempDirPath[256];
// Shared scratch text for messages, command strings, paths and the title.
extern char messageBuffer[2000];
// The logical screen size; the window's client area has this size.
extern int32_t screenWidth;
extern int32_t screenHeight;
// Status the process ends with when the main window is destroyed: 0 after a
// normal end, 1 after a script error.
extern int processExitStatus;
// Set while a general plug-in runs (and while a movie owns the window): the
// window procedure then does not paint from the display surface.
extern int32_t pluginPaintBusy;

// Asynchronous key state of the key while the main window is in front, else 0.
int IsKeyDown(int virtualKey);
// 0x8000 while the skip key (Ctrl, or Ctrl with Alt after `ctrlalt`) is held
// and the main window is in front, else 0.
int IsSkipKeyDown();
extern int32_t skipNeedsCtrlAlt;
