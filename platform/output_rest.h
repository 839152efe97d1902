// The output device's rest while the mixer has nothing to play. A real
// device's thread wakes every period even when paused, so a device that has
// mixed only silence for a while is closed by a keeper thread, and the next
// sound opens it again on the thread that starts the sound.
#pragma once

#include <atomic>
#include <mutex>
#include <semaphore>
#include <thread>

#include "platform/audio.h"

namespace platform::audio {

class OutputRest {
 public:
  // The device's period: a new sound waits at most this long (23.2 ms) for
  // the device's thread to mix it, and the thread wakes 43 times a second
  // while anything plays. A power of two, so SDL takes it as it is on every
  // driver rather than re-cutting a rounded period through a converter.
  static constexpr uint32_t kPeriodFrames = 1024;
  // About one second of periods.
  static constexpr int kRestAfterPeriods = kOutputRate / kPeriodFrames;

  struct Device {
    virtual ~Device() = default;
    virtual bool Open() = 0;
    virtual void Close() = 0;
  };

  // `mixerIdle` tells whether the mixer has nothing listed (it may take the
  // mixer's lock, which is never held while this is called).
  OutputRest(Device& device, bool (*mixerIdle)()) : device_(device), mixerIdle_(mixerIdle) {}
  ~OutputRest() { Close(); }
  OutputRest(const OutputRest&) = delete;
  OutputRest& operator=(const OutputRest&) = delete;

  // Opens the device and starts the keeper; false when the device does not open.
  bool Open();
  // Stops the keeper and closes the device; Wake does nothing until Open.
  void Close();
  // From the device's callback after each period; `sounding` is false when
  // the mixer had nothing to play. Never blocks.
  void AfterPeriod(bool sounding);
  // Something was given to the mixer: a resting device opens again. Called
  // without the mixer's lock.
  void Wake();
  bool Resting();

 private:
  void Keep();

  Device& device_;
  bool (*mixerIdle_)();
  std::mutex lock_;  // the device's state; held while it opens or closes
  bool open_ = false;     // between Open and Close
  bool resting_ = false;  // open, but the device closed for silence
  int silentPeriods_ = 0;  // the callback's own count
  std::atomic<bool> restAsked_{false};
  std::atomic<bool> stopping_{false};
  // The callback's ask and Close's stop, at most one each.
  std::counting_semaphore<2> asked_{0};
  std::thread keeper_;
};

}  // namespace platform::audio
