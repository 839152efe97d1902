// The sound thread: ducks the music under a voice on channel 0 and hands
// loopbgm over from its intro to its loop the moment the intro ends. With
// neither to do it waits for WakeSoundThread on the real clock (so a quiet
// engine sleeps), and keeps its 50 ms round on the virtual one (its passes
// are part of a headless run). It meets the virtual clock through its worker
// clock, and is joined (not just asked to end) before the channels go.
#include <condition_variable>
#include <mutex>
#include <thread>

#include "media/music.h"
#include "media/sound_channels.h"
#include "platform/clock.h"
#include "platform/worker_clock.h"

namespace {

constexpr uint32_t kBusyPassMs = 5;
constexpr uint32_t kIdlePassMs = 50;
constexpr uint32_t kJoinStepMs = 5;

// Never destroyed: a process that ends without window destruction must not
// meet a joinable thread in a static destructor.
std::thread& soundThread = *new std::thread;
std::atomic<bool> soundThreadDone{false};
std::mutex& workLock = *new std::mutex;
std::condition_variable& workSignal = *new std::condition_variable;

bool HasWork() { return soundChannels.soundThreadExit || musicPlayer.SoundThreadHasWork(); }

// Nothing is held while it waits: wakers change their flags first and take
// the lock only to announce it, so no announcement is lost.
void RestUntilWork(platform::WorkerClock& clock) {
  clock.Idle();
  {
    std::unique_lock guard(workLock);
    workSignal.wait(guard, HasWork);
  }
  clock.Busy();
}

void SoundThreadProc(std::unique_ptr<platform::WorkerClock> clock) {
  const bool mayRest = platform::WorkersMayRest();
  while (!soundChannels.soundThreadExit) {
    const bool ducked = musicPlayer.DuckStep(clock->Now());
    const bool handedOver = musicPlayer.HandOverLoopBgm();
    if (soundChannels.soundThreadExit) break;
    if (ducked || handedOver) clock->SleepFor(kBusyPassMs);
    else if (mayRest && !HasWork()) RestUntilWork(*clock);
    else clock->SleepFor(kIdlePassMs);
  }
  // Done before the clock is let go, so the window thread stops moving time
  // the moment the request has been seen.
  soundThreadDone = true;
  clock.reset();
}

}  // namespace

void WakeSoundThread() {
  { std::lock_guard guard(workLock); }
  workSignal.notify_all();
}

void StartSoundThread() {
  if (soundThread.joinable()) return;
  soundChannels.soundThreadExit = 0;
  soundThreadDone = false;
  soundThread = std::thread(SoundThreadProc, platform::MakeWorkerClock());
}

void StopSoundThread() {
  if (!soundThread.joinable()) return;
  soundChannels.soundThreadExit = 1;
  WakeSoundThread();
  // A sleeping worker wakes only as the engine's clock moves on: let it
  // move until the thread has seen the request.
  while (!soundThreadDone) platform::Sleep(kJoinStepMs);
  soundThread.join();
}
