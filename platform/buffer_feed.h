// The feeder of a streamed audio buffer: a thread reads the source ahead
// into a ring of 16-bit stereo frames in the order they will sound (at the
// end of the data it goes on from the loop start), and the mixer drains it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio.h"

namespace platform::audio {

class BufferFeed {
 public:
  BufferFeed(const PcmFormat& format, uint32_t frames, std::unique_ptr<FrameSource> source);
  ~BufferFeed();
  BufferFeed(const BufferFeed&) = delete;
  BufferFeed& operator=(const BufferFeed&) = delete;

  // The mixer's side, each called under the mixer's lock.
  // Sounds from `frame` (at most the length) on; what was read ahead goes.
  void SetPosition(uint32_t frame);
  void SetLoopStart(uint32_t frame);
  // Adds up to `count` output frames at `step` source frames per output
  // frame (32.32) and `gain`, as the mixer does for a buffer in memory.
  // False when a one-shot play ended here; the feed is then back at frame 0.
  // With `wait` a late feeder is waited for, else the rest stays silent.
  bool MixInto(float* out, size_t count, uint64_t step, float gain, bool loop, bool wait);

 private:
  // Where the ring's frames come from: from `seq` on they are the source's
  // frames from `first`; a wrap is where the end went on to the loop start.
  struct Segment {
    uint64_t seq;
    uint32_t first;
    bool wrap;
  };
  static constexpr size_t kMaxSegments = 16;

  void Feed();
  // A chunk fits (or the feed ends): an awake feeder reads on.
  bool CanRead() const;
  // What wakes a sleeping feeder: half the ring free, or the end.
  bool WantsRead() const;
  // Reads `want` frames from `from` into the scratch: silence past the data.
  size_t Read(uint32_t from, size_t want);
  void Reset(uint32_t frame);
  const Segment& Current();
  uint64_t HeadFrame();
  // Moves the head on by one frame; true when that was the buffer's last.
  bool ConsumeOne();
  void EndOneShot();
  // At a whole frame of a same-rate buffer: mixes the ring's frames from the
  // head on in one run and returns how many.
  size_t MixWholeFrames(float* out, size_t count, float gain);

  const uint32_t frames_;
  const uint16_t channels_;
  const size_t capacity_;
  std::unique_ptr<FrameSource> source_;

  std::mutex lock_;
  std::condition_variable wake_;
  std::vector<int16_t> ring_;  // capacity_ stereo frames
  size_t head_ = 0;
  size_t filled_ = 0;
  uint64_t consumed_ = 0;  // sequence number of the frame at head_
  Segment segments_[kMaxSegments] = {};
  size_t firstSegment_ = 0;
  size_t segmentCount_ = 0;
  uint32_t loopStart_ = 0;
  uint32_t next_ = 0;        // the source frame the feeder reads next
  uint64_t generation_ = 0;  // a reset makes reads in flight stale
  bool finished_ = false;    // at the end with no loop start to go on to
  bool atEnd_ = false;       // placed at the length itself
  bool quit_ = false;
  // The mixer's place between the head frame and the next one, and the
  // frames it has passed that the feeder has not read yet.
  uint32_t phase_ = 0;
  uint64_t skip_ = 0;

  // The feeder thread's own.
  uint64_t sourceAt_ = 0;
  bool sourceDry_ = false;
  std::vector<int16_t> scratch_;
  std::thread thread_;
};

}  // namespace platform::audio
