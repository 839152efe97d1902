// The real-time watchdog. When the limit passes it asks the window thread to
// end the run (which writes the screenshot and the other exit-time files);
// a window thread that has not reached the backend a second later is busy in
// the script itself, and the process ends at once without those files.
#include "platform/headless/real_time_limit.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/backend.h"
#include "platform/headless/headless_config.h"

namespace platform::headless {
namespace {

constexpr auto kGrace = std::chrono::seconds(1);

std::atomic<bool> passed{false};
std::atomic<bool> reported{false};

}  // namespace

void StartRealTimeLimit(uint64_t limitMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  // Detached and touching only these atomics and standard error, so it may
  // still sleep while exit() runs.
  std::thread([deadline, limitMs] {
    std::this_thread::sleep_until(deadline);
    passed.store(true, std::memory_order_release);
    backend::Wake();  // a window thread resting in a wait looks at once
    std::this_thread::sleep_for(kGrace);
    // A window thread already ending the run is left to finish its files.
    if (ReportLimitReached("real-time", "--max-real-ms", limitMs)) ::_exit(kExitTimeLimit);
  }).detach();
}

bool RealTimeLimitPassed() { return passed.load(std::memory_order_acquire); }

bool ReportLimitReached(const char* limit, const char* option, uint64_t limitMs) {
  if (reported.exchange(true)) return false;
  std::fprintf(stderr, "ombrel-headless: the run reached its %s limit (%s %llu)\n", limit, option,
               static_cast<unsigned long long>(limitMs));
  std::fflush(stderr);
  return true;
}

}  // namespace platform::headless
