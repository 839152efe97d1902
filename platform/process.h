// The running program: the single-instance lock, the private temporary
// folder, the game folder, the display's colour depth and the exit path.
#pragma once

#include <atomic>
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
// True when the lock is really held (not only granted for want of a place).
bool HoldsInstanceLock(const InstanceLock* lock);

// SIGTERM, SIGINT and SIGHUP end the game as a destroyed main window does
// (the persistent data written, no question): the handler only notes the
// signal, and the window thread's next message pump, or the interpreter's
// next statement, destroys the window (EndOnSignal). A second such signal
// ends the program at once. SIGXFSZ is ignored, so a write past the
// file-size limit fails with EFBIG like a full disk.
void CatchEndSignals();
namespace detail {
extern std::atomic<int> endSignal;
}
// The signal noted by the handler, 0 while none came: one relaxed load, cheap
// enough for every statement of a script.
inline int EndSignalReceived() { return detail::endSignal.load(std::memory_order_relaxed); }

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
