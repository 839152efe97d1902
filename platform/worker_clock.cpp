// The worker clock's calls, handed to the backend: a plain sleep on the real
// clock, the virtual clock's bookkeeping on the headless one.
#include "platform/worker_clock.h"

#include "platform/backend.h"

namespace platform {

WorkerClock::WorkerClock() : slot_(backend::RegisterWorker()) {}
WorkerClock::~WorkerClock() { backend::UnregisterWorker(slot_); }
void WorkerClock::Busy() { backend::SetWorkerBusy(slot_, true); }
void WorkerClock::Idle() { backend::SetWorkerBusy(slot_, false); }
void WorkerClock::SleepFor(uint32_t milliseconds) {
  backend::WorkerSleep(slot_, static_cast<uint64_t>(milliseconds) * 1000);
}
bool WorkersMayRest() { return backend::IdleMayRest(); }
uint32_t WorkerClock::Now() const { return static_cast<uint32_t>(backend::NowMicros() / 1000); }

}  // namespace platform
