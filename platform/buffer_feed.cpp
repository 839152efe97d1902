// BufferFeed: the feeder reads a chunk at a time outside the lock; a reset
// (a new position or loop start) bumps the generation so that a chunk read
// meanwhile is dropped. The mixer interpolates between the ring's frames as
// it does between a buffer's, so both kinds of buffer sound the same.
#include "platform/buffer_feed.h"

#include <algorithm>
#include <cstring>

namespace platform::audio {
namespace {

constexpr size_t kChunkFrames = 4096;
constexpr float kFractionScale = 1.0f / 4294967296.0f;
constexpr uint64_t kOne = uint64_t{1} << 32;

}  // namespace

BufferFeed::BufferFeed(const PcmFormat& format, uint32_t frames, std::unique_ptr<FrameSource> source)
    : frames_(frames),
      channels_(format.channels),
      capacity_(std::max<size_t>(format.sampleRate, 4 * kChunkFrames)),
      source_(std::move(source)),
      ring_(capacity_ * 2),
      scratch_(kChunkFrames * format.channels) {
  Reset(0);
  thread_ = std::thread([this] { Feed(); });
}

BufferFeed::~BufferFeed() {
  {
    std::lock_guard guard(lock_);
    quit_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void BufferFeed::Reset(uint32_t frame) {
  ++generation_;
  filled_ = 0;
  segments_[0] = {consumed_, std::min(frame, frames_), false};
  firstSegment_ = 0;
  segmentCount_ = 1;
  next_ = std::min(frame, frames_);
  finished_ = false;
  atEnd_ = frame >= frames_;
  wake_.notify_all();
}

void BufferFeed::SetPosition(uint32_t frame) {
  std::lock_guard guard(lock_);
  // Already there (a play from the start just after opening): what was
  // read ahead stays, so the first frame sounds at once.
  if (!atEnd_ && phase_ == 0 && skip_ == 0 && frame == HeadFrame()) return;
  phase_ = 0;
  skip_ = 0;
  Reset(frame);
}

void BufferFeed::SetLoopStart(uint32_t frame) {
  std::lock_guard guard(lock_);
  frame = std::min(frame, frames_);
  if (frame == loopStart_) return;
  loopStart_ = frame;
  // Nothing read past the end yet: the feeder takes the new start there.
  const Segment& segment = Current();
  if (atEnd_ || (segmentCount_ == 1 && !segment.wrap && next_ < frames_)) return;
  Reset(static_cast<uint32_t>(HeadFrame()));
}

bool BufferFeed::CanRead() const {
  if (quit_) return true;
  if (finished_ || capacity_ - filled_ < kChunkFrames) return false;
  return next_ < frames_ || segmentCount_ < kMaxSegments;
}

bool BufferFeed::WantsRead() const { return quit_ || (CanRead() && capacity_ - filled_ >= capacity_ / 2); }

size_t BufferFeed::Read(uint32_t from, size_t want) {
  if (from != sourceAt_) {
    sourceDry_ = !source_->SeekFrame(from);
    sourceAt_ = from;
  }
  size_t got = sourceDry_ ? 0 : source_->ReadFrames(scratch_.data(), want);
  if (got == 0) {
    // The data ended (or broke off) before the length: silence to the end.
    sourceDry_ = true;
    std::fill(scratch_.begin(), scratch_.begin() + static_cast<std::ptrdiff_t>(want * channels_), int16_t{0});
    got = want;
  }
  sourceAt_ += got;
  return got;
}

void BufferFeed::Feed() {
  std::unique_lock guard(lock_);
  for (;;) {
    // Awake, it reads on while a chunk fits; asleep, it waits for half the
    // ring, so a stream wakes it about twice a second, not once a chunk.
    if (!CanRead()) wake_.wait(guard, [&] { return WantsRead(); });
    if (quit_) return;
    if (next_ >= frames_) {
      if (loopStart_ >= frames_) {
        finished_ = true;
        wake_.notify_all();
        continue;
      }
      segments_[(firstSegment_ + segmentCount_++) % kMaxSegments] = {consumed_ + filled_, loopStart_, true};
      next_ = loopStart_;
    }
    const uint32_t from = next_;
    const size_t want = std::min({kChunkFrames, capacity_ - filled_, static_cast<size_t>(frames_ - from)});
    const uint64_t generation = generation_;
    guard.unlock();
    const size_t got = Read(from, want);
    guard.lock();
    if (generation != generation_) continue;
    // One division for the chunk, not one a frame.
    size_t at = (head_ + filled_) % capacity_;
    for (size_t i = 0; i < got; ++i) {
      ring_[at * 2] = scratch_[i * channels_];
      ring_[at * 2 + 1] = scratch_[i * channels_ + channels_ - 1];
      if (++at == capacity_) at = 0;
    }
    filled_ += got;
    next_ = from + static_cast<uint32_t>(got);
    wake_.notify_all();
  }
}

const BufferFeed::Segment& BufferFeed::Current() {
  while (segmentCount_ > 1 && segments_[(firstSegment_ + 1) % kMaxSegments].seq <= consumed_) {
    firstSegment_ = (firstSegment_ + 1) % kMaxSegments;
    --segmentCount_;
  }
  return segments_[firstSegment_];
}

uint64_t BufferFeed::HeadFrame() {
  const Segment& segment = Current();
  return segment.first + (consumed_ - segment.seq);
}

bool BufferFeed::ConsumeOne() {
  const bool last = HeadFrame() + 1 >= frames_;
  const bool wanted = WantsRead();
  head_ = (head_ + 1) % capacity_;
  --filled_;
  ++consumed_;
  // Only the feeder waits for room: told once, when half the ring is free.
  if (!wanted && WantsRead()) wake_.notify_all();
  return last;
}

void BufferFeed::EndOneShot() {
  phase_ = 0;
  skip_ = 0;
  // Read ahead past the end, the ring often holds frame 0 already.
  const Segment& segment = Current();
  if (atEnd_ || !(segment.wrap && segment.first == 0 && segment.seq == consumed_)) Reset(0);
}

size_t BufferFeed::MixWholeFrames(float* out, size_t count, float gain) {
  // The head moves past every frame of the run but its last, so none of
  // them may be the buffer's last frame (moving past it ends a one-shot
  // play): the run stops there, and at the end of the ring's contiguous part.
  const uint64_t head = HeadFrame();
  const uint64_t toLast = head < frames_ ? frames_ - head : 0;
  const size_t run = static_cast<size_t>(std::min<uint64_t>({count, filled_, capacity_ - head_, toLast}));
  if (run == 0) return 0;
  const int16_t* from = &ring_[head_ * 2];
  for (size_t i = 0; i < run * 2; ++i) out[i] += static_cast<float>(from[i]) * gain;
  // As the frame-by-frame loop leaves it: the run's last frame mixed, its
  // successor yet to be reached.
  const bool wanted = WantsRead();
  head_ += run - 1;
  filled_ -= run - 1;
  consumed_ += run - 1;
  skip_ = 1;
  if (!wanted && WantsRead()) wake_.notify_all();
  return run;
}

bool BufferFeed::MixInto(float* out, size_t count, uint64_t step, float gain, bool loop, bool wait) {
  std::unique_lock guard(lock_);
  const bool wraps = loop && loopStart_ < frames_;
  if (atEnd_) {
    if (!wraps) {
      EndOneShot();
      return false;
    }
    Reset(loopStart_);
  }
  size_t done = 0;
  while (done < count) {
    while (skip_ > 0 && filled_ > 0) {
      --skip_;
      if (ConsumeOne() && !wraps) {
        EndOneShot();
        return false;
      }
    }
    if (skip_ > 0 || filled_ == 0) {
      if (finished_) {
        EndOneShot();
        return false;
      }
      if (!wait) break;  // a late feeder: silence rather than a stall
      wake_.wait(guard, [&] { return filled_ > 0 || finished_; });
      continue;
    }
    if (step == kOne && phase_ == 0) {
      const size_t run = MixWholeFrames(out + done * 2, count - done, gain);
      done += run;
      if (run > 0) continue;
    }
    const int16_t* a = &ring_[head_ * 2];
    const int16_t* b = a;
    // The frame after the last is the loop start when it loops, else the
    // last frame held; a whole frame needs no partner.
    if (phase_ != 0 && (HeadFrame() + 1 < frames_ || wraps)) {
      if (filled_ >= 2) {
        b = &ring_[((head_ + 1) % capacity_) * 2];
      } else if (!finished_) {
        if (!wait) break;
        wake_.wait(guard, [&] { return filled_ >= 2 || finished_; });
        continue;
      }
    }
    const float fraction = static_cast<float>(phase_) * kFractionScale;
    const float l0 = a[0], r0 = a[1], l1 = b[0], r1 = b[1];
    out[done * 2] += (l0 + (l1 - l0) * fraction) * gain;
    out[done * 2 + 1] += (r0 + (r1 - r0) * fraction) * gain;
    ++done;
    const uint64_t moved = static_cast<uint64_t>(phase_) + step;
    phase_ = static_cast<uint32_t>(moved);
    skip_ = moved >> 32;
  }
  return true;
}

}  // namespace platform::audio
