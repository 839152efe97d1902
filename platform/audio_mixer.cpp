// The mixer of the audio layer: every playing buffer is resampled linearly to
// 44100 Hz, scaled by its millibel gain, summed and saturated to 16 bits.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_device.h"
#include "platform/audio_sources.h"
#include "platform/buffer_feed.h"

namespace platform::audio {

// The state the mixer reads and advances for one buffer. Position and step are 32.32 fixed point,
// so fractional source frames accumulate exactly: a 22050 Hz buffer has step 2^31, half a source
// frame per output frame, and after three output frames its position is 1.5 frames.
struct Buffer {
  PcmFormat format;
  std::vector<uint8_t> bytes;
  uint32_t frames = 0;
  uint64_t position = 0;  // frames, 32.32 fixed point
  uint64_t step = 0;      // source frames per output frame, 32.32
  uint32_t loopStart = 0;
  float gain = 1.0f;
  bool playing = false;
  bool loop = false;
  EndFlag* endFlag = nullptr;
  std::unique_ptr<BufferFeed> feed;  // a streamed buffer's frames; `bytes` is then empty
};

namespace {

// Output is mixed in chunks of this many frames, so the float accumulator has a fixed size;
// MixOutput walks a longer request chunk by chunk.
constexpr size_t kMixChunkFrames = 512;
constexpr uint64_t kOne = uint64_t{1} << 32;
constexpr float kFractionScale = 1.0f / 4294967296.0f;

// All fields are guarded by `lock`, which MixOutput holds for a whole call. Buffers in `playing`
// have `playing` set; the accumulator holds one chunk of float sums before saturation.
struct Mixer {
  std::mutex lock;
  bool open = false;
  std::vector<Buffer*> playing;  // in the order they started
  std::vector<MixSource*> sources;  // streams and synthesisers, pulled after the buffers
  float accumulator[kMixChunkFrames * kOutputChannels];
};

// Never destroyed: channels released by destructors at exit still reach it.
Mixer& M() {
  static Mixer* mixer = new Mixer;
  return *mixer;
}

// A buffer's samples as 16-bit values: 8-bit data is unsigned around 128.
template <int kBits>
inline float SampleAt(const uint8_t* bytes, size_t index) {
  if constexpr (kBits == 8) {
    // For example, byte 0xFF gives (255 - 128) * 256 = 32512 and byte 0x80 gives 0.
    return static_cast<float>((static_cast<int>(bytes[index]) - 128) * 256);
  } else {
    int16_t value;
    std::memcpy(&value, bytes + index * 2, 2);
    return static_cast<float>(value);
  }
}

template <int kChannels, int kBits>
inline void FrameAt(const Buffer& b, uint32_t frame, float* left, float* right) {
  // For mono, the index is the frame itself and the right channel repeats the left.
  const size_t index = static_cast<size_t>(frame) * kChannels;
  *left = SampleAt<kBits>(b.bytes.data(), index);
  *right = kChannels == 2 ? SampleAt<kBits>(b.bytes.data(), index + 1) : *left;
}

// The frame after `frame` for interpolation: the loop start past the end of
// a looping buffer, else the last frame held.
inline uint32_t NextFrame(const Buffer& b, uint32_t frame) {
  // For example, with 100 frames and frame 99, a looping buffer pairs the frame with loopStart;
  // otherwise frame 99 is paired with itself, so the last sample is held flat.
  if (frame + 1 < b.frames) return frame + 1;
  return b.loop ? b.loopStart : frame;
}

// Mixes up to `count` output frames; false when a one-shot play ended here.
template <int kChannels, int kBits>
bool MixBuffer(Buffer& b, float* out, size_t count) {
  const float gain = b.gain;
  const uint64_t end = static_cast<uint64_t>(b.frames) << 32;
  size_t done = 0;
  while (done < count) {
    if (b.position >= end) {
      // A loop start at or past the end gives nothing to wrap into, so such a buffer ends like a
      // one-shot play.
      if (!b.loop || b.loopStart >= b.frames) return false;
      const uint64_t span = end - (static_cast<uint64_t>(b.loopStart) << 32);
      // The modulo keeps an overshoot longer than the loop inside it. For example, with 100
      // frames, loop start 40 and position 103.5, the position becomes 40 + 3.5 = 43.5.
      b.position = (static_cast<uint64_t>(b.loopStart) << 32) + (b.position - end) % span;
    }
    // Step equals kOne only for a 44100 Hz buffer, since step is (rate << 32) / 44100.
    if (b.step == kOne) {
      // Same rate: whole frames, no interpolation.
      uint32_t frame = static_cast<uint32_t>(b.position >> 32);
      // The run stops at the buffer's end, so the check at the top of the loop wraps the position
      // or ends the play.
      size_t run = std::min<size_t>(count - done, b.frames - frame);
      const uint8_t* bytes = b.bytes.data();
      float* o = out + done * 2;
      for (size_t i = 0; i < run; ++i) {
        const size_t index = (static_cast<size_t>(frame) + i) * kChannels;
        const float l = SampleAt<kBits>(bytes, index);
        const float r = kChannels == 2 ? SampleAt<kBits>(bytes, index + 1) : l;
        o[2 * i] += l * gain;
        o[2 * i + 1] += r * gain;
      }
      b.position += static_cast<uint64_t>(run) << 32;
      done += run;
      continue;
    }
    // Frames whose successor lies inside the buffer go through the fast
    // loop; the last frame of the buffer goes one at a time.
    const uint64_t lastWhole = static_cast<uint64_t>(b.frames - 1) << 32;
    size_t run = 0;
    // The run is the ceiling of distance over step, the number of positions still below lastWhole.
    // For example, a distance of 2.5 frames at a step of 0.75 gives 4 positions: 0, 0.75, 1.5 and
    // 2.25.
    if (b.position < lastWhole) run = std::min<uint64_t>(count - done, (lastWhole - b.position + b.step - 1) / b.step);
    float* o = out + done * 2;
    uint64_t pos = b.position;
    for (size_t i = 0; i < run; ++i, pos += b.step) {
      const uint32_t frame = static_cast<uint32_t>(pos >> 32);
      const float fraction = static_cast<float>(static_cast<uint32_t>(pos)) * kFractionScale;
      float l0, r0, l1, r1;
      FrameAt<kChannels, kBits>(b, frame, &l0, &r0);
      FrameAt<kChannels, kBits>(b, frame + 1, &l1, &r1);
      o[2 * i] += (l0 + (l1 - l0) * fraction) * gain;
      o[2 * i + 1] += (r0 + (r1 - r0) * fraction) * gain;
    }
    b.position = pos;
    done += run;
    // Positions inside the last frame take their partner from NextFrame. The loop exits once the
    // position reaches `end`, so the outer loop wraps or ends the play.
    while (done < count && b.position < end && b.position >= lastWhole) {
      const uint32_t frame = static_cast<uint32_t>(b.position >> 32);
      const float fraction = static_cast<float>(static_cast<uint32_t>(b.position)) * kFractionScale;
      float l0, r0, l1, r1;
      FrameAt<kChannels, kBits>(b, frame, &l0, &r0);
      FrameAt<kChannels, kBits>(b, NextFrame(b, frame), &l1, &r1);
      out[done * 2] += (l0 + (l1 - l0) * fraction) * gain;
      out[done * 2 + 1] += (r0 + (r1 - r0) * fraction) * gain;
      b.position += b.step;
      ++done;
    }
  }
  return true;
}

// Each format gets its own template instance, so channels and bits are fixed at compile time in
// the inner loops. A streamed buffer waits for its decoder only when the device pulls on demand.
bool MixAny(Buffer& b, float* out, size_t count) {
  if (b.feed) return b.feed->MixInto(out, count, b.step, b.gain, b.loop, audio_device::PullsOnDemand());
  const bool stereo = b.format.channels == 2;
  if (b.format.bitsPerSample == 8) return stereo ? MixBuffer<2, 8>(b, out, count) : MixBuffer<1, 8>(b, out, count);
  return stereo ? MixBuffer<2, 16>(b, out, count) : MixBuffer<1, 16>(b, out, count);
}

void Unlist(Mixer& m, Buffer* b) {
  auto it = std::find(m.playing.begin(), m.playing.end(), b);
  if (it != m.playing.end()) m.playing.erase(it);
}

// The caller holds the lock. A buffer already stopped returns early, so the end flag is signalled
// once for each stop.
void StopLocked(Mixer& m, Buffer* b) {
  if (!b->playing) return;
  b->playing = false;
  Unlist(m, b);
  if (b->endFlag) b->endFlag->Signal();
}

// Rounds to the nearest, ties to even, as lrint does, but by the float adder
// alone once the value is clamped (no library call for each sample).
inline int16_t Saturate(float value) {
  // Adding 1.5 * 2^23 moves the value into a range where floats are spaced 1 apart, so the
  // addition itself rounds to an integer. For example, 2.5 + 12582912 = 12582914.5, which ties to
  // the even 12582914, and subtracting gives 2.
  constexpr float kRound = 12582912.0f;  // 1.5 * 2^23: the sum keeps no fraction
  const float clamped = value > -32768.0f ? (value < 32767.0f ? value : 32767.0f) : -32768.0f;
  return static_cast<int16_t>((clamped + kRound) - kRound);
}

}  // namespace

bool IsPlayableFormat(const PcmFormat& f) {
  return (f.channels == 1 || f.channels == 2) && (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
         f.sampleRate >= kMinBufferRate && f.sampleRate <= kMaxBufferRate;
}

double GainOfMillibels(int32_t millibels) {
  // For example, -2000 mB gives 0.1 and -600 mB gives about 0.501.
  if (millibels <= kSilentMillibels) return 0.0;
  return std::pow(10.0, millibels / 2000.0);
}

bool OpenOutput() {
  audio_device::Sync();
  Mixer& m = M();
  {
    std::lock_guard guard(m.lock);
    if (m.open) return true;
  }
  // The device is opened without the lock held, because once open it pulls MixOutput, which takes
  // the lock itself.
  if (!audio_device::Open()) return false;
  std::lock_guard guard(m.lock);
  m.open = true;
  m.playing.reserve(512);
  return true;
}

bool OutputOpen() {
  std::lock_guard guard(M().lock);
  return M().open;
}

void CloseOutput() {
  // The device is closed after `open` is cleared and outside the lock, for the same reason as in
  // OpenOutput.
  audio_device::Sync();
  Mixer& m = M();
  {
    std::lock_guard guard(m.lock);
    if (!m.open) return;
    m.open = false;
  }
  audio_device::Close();
}

namespace {

std::unique_ptr<Buffer> EmptyBuffer(const PcmFormat& format, uint32_t frames) {
  auto buffer = std::make_unique<Buffer>();
  buffer->format = format;
  buffer->frames = frames;
  // For example, 22050 Hz gives exactly 2^31 and 44100 Hz gives kOne; other rates are truncated
  // toward zero.
  buffer->step = (static_cast<uint64_t>(format.sampleRate) << 32) / kOutputRate;
  return buffer;
}

}  // namespace

Buffer* CreateBuffer(const PcmFormat& format, uint32_t byteSize) {
  // Refusing sizes below one frame also covers size 0. The frame count drops a trailing partial
  // frame, but all `byteSize` bytes stay writable.
  if (!OutputOpen() || !IsPlayableFormat(format) || byteSize < format.BytesPerFrame()) return nullptr;
  auto buffer = EmptyBuffer(format, byteSize / format.BytesPerFrame());
  // Unsigned 8-bit silence is 0x80; 16-bit silence is 0.
  buffer->bytes.assign(byteSize, format.bitsPerSample == 8 ? 0x80 : 0);
  return buffer.release();
}

Buffer* CreateStreamedBuffer(const PcmFormat& format, uint32_t frames, std::unique_ptr<FrameSource> source) {
  // Only 16-bit formats are accepted, because a FrameSource yields int16_t samples.
  if (!OutputOpen() || !IsPlayableFormat(format) || format.bitsPerSample != 16 || frames == 0 || !source)
    return nullptr;
  auto buffer = EmptyBuffer(format, frames);
  buffer->feed = std::make_unique<BufferFeed>(format, frames, std::move(source));
  return buffer.release();
}

// Once the buffer is unlisted under the lock, no mix can reach it, so the delete runs outside the
// lock. The end flag is not signalled here.
void ReleaseBuffer(Buffer* buffer) {
  if (!buffer) return;
  audio_device::Sync();
  {
    std::lock_guard guard(M().lock);
    buffer->playing = false;
    Unlist(M(), buffer);
  }
  delete buffer;
}

PcmFormat FormatOf(const Buffer* b) { return b ? b->format : PcmFormat{}; }

void WriteBuffer(Buffer* b, uint32_t offset, const void* bytes, uint32_t count) {
  // A streamed buffer has empty `bytes`, so every write to it returns here. The copy is clipped to
  // the bytes left after `offset`.
  if (!b || offset >= b->bytes.size()) return;
  audio_device::Sync();
  std::lock_guard guard(M().lock);
  std::memcpy(b->bytes.data() + offset, bytes, std::min<size_t>(count, b->bytes.size() - offset));
}

void SetPosition(Buffer* b, uint32_t frame) {
  if (!b) return;
  audio_device::Sync();
  std::lock_guard guard(M().lock);
  // A frame past the end clamps to `frames`, so the next mix ends a one-shot play at once or wraps
  // a looping one. The feed is given the unclamped frame.
  b->position = static_cast<uint64_t>(std::min(frame, b->frames)) << 32;
  if (b->feed) b->feed->SetPosition(frame);
}

void SetLoopStart(Buffer* b, uint32_t frame) {
  if (!b) return;
  audio_device::Sync();
  std::lock_guard guard(M().lock);
  b->loopStart = std::min(frame, b->frames);
  if (b->feed) b->feed->SetLoopStart(frame);
}

void SetEndNotification(Buffer* b, EndFlag* flag) {
  if (!b) return;
  std::lock_guard guard(M().lock);
  b->endFlag = flag;
}

// The loop flag is updated even on a buffer already playing; new plays are appended, so `playing`
// keeps the order of starts.
PlayResult Play(Buffer* b, bool loop) {
  if (!b) return PlayResult::kInvalidParam;
  audio_device::Sync();
  Mixer& m = M();
  {
    std::lock_guard guard(m.lock);
    b->loop = loop;
    if (b->playing) return PlayResult::kOk;
    b->playing = true;
    m.playing.push_back(b);
  }
  audio_device::Resume();
  return PlayResult::kOk;
}

void Stop(Buffer* b) {
  if (!b) return;
  audio_device::Sync();
  std::lock_guard guard(M().lock);
  StopLocked(M(), b);
}

bool IsPlaying(Buffer* b) {
  if (!b) return false;
  audio_device::Sync();
  std::lock_guard guard(M().lock);
  return b->playing;
}

bool SetVolume(Buffer* b, int32_t millibels) {
  // Out-of-range values are rejected before Sync and the lock, so a failed call changes nothing.
  if (!b || millibels < kSilentMillibels || millibels > 0) return false;
  audio_device::Sync();
  std::lock_guard guard(M().lock);
  b->gain = static_cast<float>(GainOfMillibels(millibels));
  return true;
}

bool MixOutput(int16_t* out, size_t frames) {
  Mixer& m = M();
  std::lock_guard guard(m.lock);
  bool sounding = false;
  while (frames > 0) {
    const size_t chunk = std::min(frames, kMixChunkFrames);
    // With nothing listed, the chunk is zeros and `sounding` is left unchanged.
    if (m.playing.empty() && m.sources.empty()) {
      std::memset(out, 0, chunk * kOutputChannels * sizeof(int16_t));
    } else {
      sounding = true;
      float* acc = m.accumulator;
      std::fill(acc, acc + chunk * kOutputChannels, 0.0f);
      for (size_t i = 0; i < m.playing.size();) {
        Buffer* b = m.playing[i];
        // `i` does not advance after a stop, because StopLocked erases the buffer and the next one
        // shifts into slot `i`.
        if (MixAny(*b, acc, chunk)) {
          ++i;
          continue;
        }
        // A one-shot play ended inside this chunk: it stops and rewinds.
        b->position = 0;
        StopLocked(m, b);
      }
      for (size_t i = 0; i < m.sources.size();) {
        // A source that reports its end is erased and the rest keep their order.
        if (m.sources[i]->MixInto(acc, chunk)) ++i;
        else m.sources.erase(m.sources.begin() + static_cast<std::ptrdiff_t>(i));
      }
      for (size_t i = 0; i < chunk * kOutputChannels; ++i) out[i] = Saturate(acc[i]);
    }
    out += chunk * kOutputChannels;
    frames -= chunk;
  }
  return sounding;
}

bool MixerIdle() {
  std::lock_guard guard(M().lock);
  return M().playing.empty() && M().sources.empty();
}

void AddSource(MixSource* source) {
  audio_device::Sync();
  Mixer& m = M();
  {
    std::lock_guard guard(m.lock);
    // A source already listed is ignored, so it is mixed once for each period.
    if (std::find(m.sources.begin(), m.sources.end(), source) != m.sources.end()) return;
    m.sources.push_back(source);
  }
  audio_device::Resume();
}

void RemoveSource(MixSource* source) {
  audio_device::Sync();
  Mixer& m = M();
  // This is the lock MixOutput holds for a whole call, so a mix in progress finishes before the
  // source is erased.
  std::lock_guard guard(m.lock);
  auto it = std::find(m.sources.begin(), m.sources.end(), source);
  if (it != m.sources.end()) m.sources.erase(it);
}

}  // namespace platform::audio
