// The program entry: refuses a second instance and low-colour displays, seeds
// the random numbers, enters the game folder, prepares the temporary folder
// and builds the application object, whose window then runs the engine.
#include <cstring>

#include "core/engine_settings.h"
#include "core/main_window.h"
#include "core/random_numbers.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/process.h"

namespace {

constexpr const char* kSecondInstanceText = "\x93\xAF\x8E\x9E\x82\xC9\x93\xF1\x82\xC2\x8E\xC0\x8Ds\x82\xB5\x82\xC8"
                                            "\x82\xA2\x82\xC5\x82\xAD\x82\xBE\x82\xB3\x82\xA2";  // 同時に二つ実行しないでください
constexpr const char* kStartupErrorCaption = "\x8BN\x93\xAE\x83G\x83\x89\x81[";  // 起動エラー
// このプログラムの実行にはハイカラー以上の環境が必要です。
constexpr const char* kColourDepthText =
    "\x82\xB1\x82\xCC\x83v\x83\x8D\x83O\x83\x89\x83\x80\x82\xCC\x8E\xC0\x8Ds\x82\xC9\x82\xCD\x83n\x83""C"
    "\x83J\x83\x89\x81[\x88\xC8\x8F\xE3\x82\xCC\x8A\xC2\x8B\xAB\x82\xAA\x95K\x97v\x82\xC5\x82\xB7\x81""B";

}  // namespace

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
  application.CreateMainWindow();
  return 0;
}
