// The output device's rest: the callback counts silent periods, the keeper
// closes the device once the mixer is still idle, Wake opens it again.
#include "platform/output_rest.h"

namespace platform::audio {

bool OutputRest::Open() {
  std::lock_guard guard(lock_);
  if (open_) return true;
  silentPeriods_ = 0;
  if (!device_.Open()) return false;
  open_ = true;
  resting_ = false;
  stopping_ = false;
  restAsked_ = false;
  keeper_ = std::thread([this] { Keep(); });
  return true;
}

void OutputRest::Close() {
  std::thread keeper;
  {
    std::lock_guard guard(lock_);
    if (!open_) return;
    open_ = false;
    keeper = std::move(keeper_);
  }
  stopping_ = true;
  asked_.release();
  keeper.join();
  // The keeper is gone and Wake sees the output closed: nobody else touches the device.
  std::lock_guard guard(lock_);
  if (!resting_) device_.Close();
  resting_ = false;
  // A pending ask of the callback may still be counted.
  while (asked_.try_acquire()) {
  }
}

void OutputRest::AfterPeriod(bool sounding) {
  if (sounding) {
    silentPeriods_ = 0;
    return;
  }
  // Asked once per stretch of silence; the keeper looks at the mixer again.
  if (++silentPeriods_ == kRestAfterPeriods && !restAsked_.exchange(true)) asked_.release();
}

void OutputRest::Wake() {
  std::lock_guard guard(lock_);
  if (!open_ || !resting_) return;
  // The callback is not running, so its count may start again here.
  silentPeriods_ = 0;
  resting_ = !device_.Open();
}

bool OutputRest::Resting() {
  std::lock_guard guard(lock_);
  return resting_;
}

void OutputRest::Keep() {
  for (;;) {
    asked_.acquire();
    if (stopping_) return;
    restAsked_ = false;
    std::lock_guard guard(lock_);
    // A sound may have started since the callback asked.
    if (!open_ || resting_ || !mixerIdle_()) continue;
    device_.Close();
    resting_ = true;
  }
}

}  // namespace platform::audio
