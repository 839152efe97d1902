// The audio layer: one 44100 Hz 16-bit stereo output and the sound buffers
// mixed into it (any PCM rate, gain in millibels, end flags set by the mixer).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::audio {

inline constexpr uint32_t kOutputRate = 44100;
inline constexpr int kOutputChannels = 2;
inline constexpr uint32_t kMinBufferRate = 100;
inline constexpr uint32_t kMaxBufferRate = 200000;
// At or below this the gain is exactly 0; 0 is full level.
inline constexpr int32_t kSilentMillibels = -10000;

struct PcmFormat {
  uint16_t channels = 0;       // 1 or 2
  uint16_t bitsPerSample = 0;  // 8 (unsigned) or 16 (signed little-endian)
  uint32_t sampleRate = 0;     // 100 .. 200000
  uint32_t BytesPerFrame() const { return channels * bitsPerSample / 8u; }
};
bool IsPlayableFormat(const PcmFormat& format);

// An auto-reset "ended" flag owned by whoever wants to know that a buffer
// stopped; safe from any thread.
class EndFlag {
 public:
  void Reset() { signalled_.store(false); }
  void Signal() { signalled_.store(true); }
  // True once after each signal (a zero-wait poll that consumes it).
  bool Poll() { return signalled_.exchange(false); }

 private:
  std::atomic<bool> signalled_{false};
};

// The output. Open is idempotent; false when there is no output device.
bool OpenOutput();
bool OutputOpen();
void CloseOutput();  // releases every buffer

struct Buffer;

// A buffer holding `byteSize` bytes of the format's silence, position 0; null
// when the output is closed, the format is not playable or the size is 0.
Buffer* CreateBuffer(const PcmFormat& format, uint32_t byteSize);
void ReleaseBuffer(Buffer* buffer);
PcmFormat FormatOf(const Buffer* buffer);
// The frames a streamed buffer plays, read in order from a decoder; called
// on the buffer's own feeder thread only.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // Up to `frames` frames of 16-bit samples at the current place; 0 at the
  // end of the data.
  virtual size_t ReadFrames(int16_t* to, size_t frames) = 0;
  // Moves to a frame; false when the source cannot go there.
  virtual bool SeekFrame(uint64_t frame) = 0;
};

// A buffer of `frames` frames of a 16-bit format whose samples a feeder
// thread reads from `source` a second ahead of the mixer, so a long sound
// costs no decoding up front and little memory. Past the source's end it
// holds silence. It plays, loops and stops as any buffer; WriteBuffer
// leaves it alone. Null when CreateBuffer would refuse the format.
Buffer* CreateStreamedBuffer(const PcmFormat& format, uint32_t frames, std::unique_ptr<FrameSource> source);
// Copies bytes in at a byte offset (clipped to the buffer).
void WriteBuffer(Buffer* buffer, uint32_t offset, const void* bytes, uint32_t count);
// Position and loop start in frames of the buffer's own format.
void SetPosition(Buffer* buffer, uint32_t frame);
void SetLoopStart(Buffer* buffer, uint32_t frame);
// The flag signalled whenever the playing buffer stops: at the end of a
// one-shot play (the buffer then rewinds to 0) or by Stop.
void SetEndNotification(Buffer* buffer, EndFlag* flag);

enum class PlayResult { kOk, kBufferLost, kInvalidCall, kInvalidParam, kPrioLevelNeeded };
// Plays from the current position; on a playing buffer only the loop flag
// changes. A looping buffer wraps to its loop start.
PlayResult Play(Buffer* buffer, bool loop);
void Stop(Buffer* buffer);  // keeps the position
bool IsPlaying(Buffer* buffer);
// -10000..0 accepted; anything else fails and changes nothing.
bool SetVolume(Buffer* buffer, int32_t millibels);

// 10^(mB/2000), exactly 0 at or below -10000.
double GainOfMillibels(int32_t millibels);

// For backends: mixes the next `frames` output frames (interleaved left,
// right) from every playing buffer. Thread-safe; never decodes anything.
// False when nothing was listed to play (the frames are silence).
bool MixOutput(int16_t* out, size_t frames);
// True while no buffer plays and no source is listed.
bool MixerIdle();

}  // namespace platform::audio
