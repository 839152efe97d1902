// The program entry: refuses a second instance and low-colour displays, seeds
// the random numbers, enters the game folder, prepares the temporary folder
// and builds the application object, whose window then runs the engine.
#include "app/program_entry.h"

#include <cstring>

#include "app/engine_startup.h"
#include "app/full_screen.h"
#include "app/texts.h"
#include "app/window_procedure.h"
#include "core/engine_settings.h"
#include "core/main_window.h"
#include "core/random_numbers.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/window.h"

void CreateMainWindow(MainWindow& application) {
  mainWindow = &application;
  std::memset(application.midiOpenParams, 0, sizeof application.midiOpenParams);
  accelTable = {{platform::VK_RETURN, platform::ACCEL_ALT, kToggleFullScreenCommand}};
  platform::WindowSpec spec;
  spec.procedure = MainWindowProc;
  spec.clientWidth = screenWidth;
  spec.clientHeight = screenHeight;
  spec.style = platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX | platform::WS_CLIPCHILDREN;
  spec.hasMenuBar = true;
  application.window = platform::CreateWindow(spec);
  application.fullScreen = 0;
  RunEngine(application);
}

void PrepareTempDir(char* buffer) {
  buffer[0] = '\0';
  auto path = platform::PreparePrivateTempDir(engine_settings::kTempFolderName);
  if (!path || path->size() >= 256) return;
  std::memcpy(buffer, path->c_str(), path->size() + 1);
}

void RemoveTempDir() { platform::RemovePrivateTempDir(engine_settings::kTempFolderName); }

int WinMain(platform::InstanceHandle instance, const char* commandLine, int showCommand) {
  platform::CatchEndSignals();
  platform::InstanceLock* lock = platform::AcquireInstanceLock(engine_settings::kInstanceLockName);
  if (!lock) {
    platform::MessageBox(nullptr, kSecondInstanceText, kStartupErrorCaption, platform::MB_OK | platform::MB_ICONSTOP);
    platform::ExitProcess(0);
  }
  instanceMutex = lock;

  int bitsPerPixel = platform::ScreenBitsPerPixel();
  if (bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8) {
    platform::MessageBox(nullptr, kColourDepthText, kStartupErrorCaption, platform::MB_OK);
    platform::ReleaseInstanceLock(instanceMutex);
    instanceMutex = nullptr;
    platform::ExitProcess(0);
  }

  SeedRandom(platform::TimeGetTime());

  // Every relative name of the engine is relative to the game folder; an
  // empty folder name leaves the current directory as it is.
  std::string folder = platform::GameFolder();
  if (!folder.empty()) platform::SetCurrentDirectory(folder);
  // Ours from a run that was killed mid-write: the lock says no one else writes.
  if (platform::HoldsInstanceLock(instanceMutex)) platform::RemoveLeftoverTempFiles(".");

  PrepareTempDir(tempDirPath);

  MainWindow application;
  application.showCommand = showCommand;
  application.commandLine = commandLine;
  application.instance = instance;
  application.cdTrack = -1;
  CreateMainWindow(application);
  return 0;
}
