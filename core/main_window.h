// The application object, the program entry and the three message pumps that
// every wait, fade and plug-in call of the engine uses.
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

  // Creates the hidden main window and hands control to RunEngine.
  void CreateMainWindow();
  // Starts the engine on the created window; never returns.
  void RunEngine();

  // Each takes at most one message (accelerators, translation, dispatch) and
  // returns 1 when it handled one, 0 when the queue was empty.
  int PumpMessageAfterSleep();  // sleeps 2 ms first
  int PumpMessageOrSleep();     // sleeps 5 ms when the queue is empty
  int PumpOneMessage();         // never sleeps

  // Null rectangle: the whole client area.
  void InvalidateMainWindow(const platform::Rect* rect, int erase);

  // Rebuilds the inclusive rectangle of newSurface from every layer (null: the
  // whole screen); touches neither dirtyRect nor the window.
  void ComposeScreenRect(const InclusiveRect* rect);
  void ComposeWholeScreen();
  // Moves the rectangle (inclusive; null: the whole screen) of newSurface onto
  // displaySurface and the window with transition `type`. The mask is an
  // image spec for the mask types, the plug-in text for type 99, else unused.
  void PlayEffect(int32_t type, int32_t durationMs, const char* mask, const InclusiveRect* rect);
  void PlayEffectPlugin(int32_t durationMs, const char* pluginText, const InclusiveRect* rect);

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

// The program entry, called by the backend's main() once the platform layer
// is configured; returns only in the ways the process can end early.
int WinMain(platform::InstanceHandle instance, const char* commandLine, int showCommand);

// The main window's procedure.
platform::LResult MainWindowProc(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
                                 platform::LParam lParam);

// Asynchronous key state of the key while the main window is in front, else 0.
int IsKeyDown(int virtualKey);
// 0x8000 while the skip key (Ctrl, or Ctrl with Alt after `ctrlalt`) is held
// and the main window is in front, else 0.
int IsSkipKeyDown();
extern int32_t skipNeedsCtrlAlt;

// Builds the temporary folder's path into `buffer` (256 bytes) and creates it.
void PrepareTempDir(char* buffer);
// Removes the temporary folder when it exists and is empty.
void RemoveTempDir();
