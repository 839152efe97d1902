// The running program: the single-instance lock, the private temporary
// folder, the game folder, the display's colour depth and the exit path.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Takes the per-user lock of that name. Nothing (and no lock) when another
// process holds it; the lock is released by ReleaseInstanceLock or at exit.
struct InstanceLock;
InstanceLock* AcquireInstanceLock(std::string_view name);
// Idempotent; null is allowed.
void ReleaseInstanceLock(InstanceLock* lock);

// Creates (when missing) the private per-user folder of that name (mode
// 0700, owned by us, not a link) and returns its path ending in '/'.
// Nothing when it cannot be made safely.
std::optional<std::string> PreparePrivateTempDir(std::string_view name);
// Removes the folder when it exists and is empty.
void RemovePrivateTempDir(std::string_view name);

// The folder the game is played from, as the program entry chose it.
std::string GameFolder();
bool SetCurrentDirectory(const std::string& hostPath);

// Bits per pixel of the display (24 or 32 on any display we open).
int ScreenBitsPerPixel();
void GetScreenSize(int* width, int* height);

// Work to do when the process ends through ExitProcess, before the backend's
// own (run in the order added).
void AddExitHook(std::function<void(int status)> hook);

// Ends the process: runs the exit hooks, the backend's exit work (the headless screenshot and
// transcript) and then the C library's exit with that status.
[[noreturn]] void ExitProcess(int status);

}  // namespace platform
