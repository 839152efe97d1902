// Worker threads on the GTK backend's wall clock: nothing to hold, sleeping
// is sleeping.
#include <chrono>
#include <thread>

#include "platform/backend.h"

namespace platform::backend {

WorkerClock::Slot* RegisterWorker() { return nullptr; }
void UnregisterWorker(WorkerClock::Slot*) {}
void SetWorkerBusy(WorkerClock::Slot*, bool) {}
void WorkerSleep(WorkerClock::Slot*, uint64_t micros) { std::this_thread::sleep_for(std::chrono::microseconds(micros)); }

}  // namespace platform::backend
