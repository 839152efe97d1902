// The sound thread: ducks the music under a voice on channel 0 and hands
// loopbgm over from its intro to its loop the moment the intro ends. It
// meets the virtual clock through its worker clock, and is joined (not just
// asked to end) before the channels go.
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

void SoundThreadProc(std::unique_ptr<platform::WorkerClock> clock) {
  while (!soundThreadExit) {
    const bool ducked = musicPlayer.DuckStep(clock->Now());
    const bool handedOver = musicPlayer.HandOverLoopBgm();
    if (soundThreadExit) break;
    clock->SleepFor(ducked || handedOver ? kBusyPassMs : kIdlePassMs);
  }
  // Done before the clock is let go, so the window thread stops moving time
  // the moment the request has been seen.
  soundThreadDone = true;
  clock.reset();
}

}  // namespace

void StartSoundThread() {
  if (soundThread.joinable()) return;
  soundThreadExit = 0;
  soundThreadDone = false;
  soundThread = std::thread(SoundThreadProc, platform::MakeWorkerClock());
}

void StopSoundThread() {
  if (!soundThread.joinable()) return;
  soundThreadExit = 1;
  // A sleeping worker wakes only as the engine's clock moves on: let it
  // move until the thread has seen the request.
  while (!soundThreadDone) platform::Sleep(kJoinStepMs);
  soundThread.join();
}
