// Music the mixer plays as it goes rather than from a whole decoded buffer:
// a file in any format FFmpeg reads, decoded on a thread of its own into a
// ring the mixer drains, or a Standard MIDI File rendered by the General
// MIDI synthesiser. One interface for the background music, the waveaudio
// and MIDI devices and the tracks of the virtual CD.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/audio_sources.h"
#include "platform/backend.h"

namespace platform::ffmpeg {
class InputBytes;
}

namespace platform::music {

enum class Completion { kRunning, kCompleted, kFailed };

class Playback {
 public:
  virtual ~Playback() = default;
  // Plays on from where it stands (the start after opening or Rewind).
  virtual void Run() = 0;
  // Holds the output; Run carries on from there.
  virtual void Stop() = 0;
  // Back to the start, stopped.
  virtual void Rewind() = 0;
  // A playback opened looping plays on to the end of the pass it has reached
  // and ends there, as one opened once would.
  virtual void EndLoop() {}
  // -10000..0 millibels (exactly silent at -10000); false otherwise.
  virtual bool SetVolume(int32_t millibels) = 0;
  // Completed once the last frame has been mixed; Failed when the data
  // turned out undecodable before any sound came of it.
  virtual Completion Poll() = 0;
  // Running and not yet at its end.
  bool Playing() { return running_ && Poll() == Completion::kRunning; }

 protected:
  bool running_ = false;
};

// A playback the mixer pulls while it runs: Run lists it, Stop takes it off
// (waiting for a period in progress), with a hook on each side; the volume
// is a gain the mixing thread reads as it goes.
class MixedPlayback : public Playback, public audio::MixSource {
 public:
  void Run() final {
    if (running_) return;
    BeforeRun();
    running_ = true;
    audio::AddSource(this);
  }
  void Stop() final {
    if (!running_) return;
    running_ = false;
    audio::RemoveSource(this);
    AfterStop();
  }
  bool SetVolume(int32_t millibels) final {
    if (millibels < audio::kSilentMillibels || millibels > 0) return false;
    gain_.store(static_cast<float>(audio::GainOfMillibels(millibels)));
    return true;
  }

 protected:
  virtual void BeforeRun() {}
  virtual void AfterStop() {}
  float Gain() const { return gain_.load(); }
  // From the mixing thread, as the playback reaches its end: the window
  // thread's playback timer rests while music sounds and hears of the end
  // this way (on the virtual clock timers never rest, and nothing is woken).
  static void WakeForCompletion() {
    if (backend::IdleMayRest()) backend::Wake();
  }

 private:
  std::atomic<float> gain_{1.0f};
};

// True for a Standard MIDI File ("MThd", or the RIFF "RMID" wrapping).
bool IsMidi(const std::string& bytes);
// The bytes as MIDI through the synthesiser when they are MIDI, else as a
// stream decoded by FFmpeg; null when neither can play them. Opened with
// `loop`, either starts again at its end by itself (a stream's first sample
// straight after its last, a sequence's first event at its last) and never
// completes.
std::unique_ptr<Playback> Open(std::string bytes, const std::string& soundFont, bool loop = false);
std::unique_ptr<Playback> OpenStream(std::string bytes, bool loop = false);
// The same over bytes that other demuxers may share (a movie's file).
std::unique_ptr<Playback> OpenStream(std::shared_ptr<ffmpeg::InputBytes> input, bool loop = false);
std::unique_ptr<Playback> OpenMidi(std::string bytes, const std::string& soundFont, bool loop = false);

// The first `seconds` of the bytes decoded as fast as possible into nothing
// (no thread, no mixer), going round as looped music does with `loop`: the
// fuzz target's and benchmark's entry. Returns the frames produced, or -1
// when the bytes do not open.
long DecodeForTest(const std::string& bytes, double seconds, const std::string& soundFont, bool loop = false);
// The same for the stream over shared bytes.
long DecodeStreamForTest(std::shared_ptr<ffmpeg::InputBytes> input, double seconds, bool loop = false);
// How many times a stream's decoder has opened its input in this process.
long DecoderOpensForTest();

}  // namespace platform::music
