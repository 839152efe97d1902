// How the engine's other threads (the sound thread, decoders, the movie
// player, a launched program's watcher) meet the clock of the window thread.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {

// A worker's place on the clock. Create it on the window thread *before*
// starting the thread that uses it, hand it over, and let the thread drop it
// when it ends.
//
// On the real backend the clock is the wall clock and every call below is a
// plain sleep or nothing. On the headless backend's virtual clock the window
// thread never lets time pass while a worker is Busy: what a busy worker posts
// arrives at the virtual moment it was started, however long it takes in real
// time. A worker in SleepFor holds the clock at its wake time: the window
// thread runs time up to that moment, lets the worker run (busy again), and
// only then goes on. An Idle worker (waiting for the window thread) does not
// hold the clock. Runs are therefore the same every time.
//
// Only PostMessage, SetTimer and KillTimer of the platform layer may be called
// from a worker (see window.h); time is read through Now().
class WorkerClock {
 public:
  WorkerClock();  // registers the worker as Busy
  ~WorkerClock();
  WorkerClock(const WorkerClock&) = delete;
  WorkerClock& operator=(const WorkerClock&) = delete;

  // Working, or waiting for the outside world (a pipe, a decoder library):
  // time stands still until Idle, SleepFor or the end.
  void Busy();
  // Waiting for the window thread (a request, a condition variable it
  // signals): time may pass.
  void Idle();
  // Sleeps that many milliseconds of the engine's clock, then is Busy.
  void SleepFor(uint32_t milliseconds);
  // The engine's clock in milliseconds (what timeGetTime gives), without the
  // side effects the window thread's clock reads have.
  uint32_t Now() const;

  struct Slot;

 private:
  Slot* slot_;
};

// Whether a worker with nothing to do may wait for a signal (Idle, then Busy
// again) rather than wake on its period: on the real clock yes; on the
// virtual clock a worker's periodic passes are part of the run and stay.
bool WorkersMayRest();

// Makes a worker clock to hand to a new thread.
inline std::unique_ptr<WorkerClock> MakeWorkerClock() { return std::make_unique<WorkerClock>(); }

}  // namespace platform
