// MIDI through FluidSynth: each sequence has its own synthesiser with the
// General MIDI SoundFont loaded and a player driven by the samples rendered
// (not by a timer), so the mixer's pulls alone move the music on and a
// headless run renders the same frames every time.
#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_sources.h"
#include "platform/music_playback.h"

namespace platform::music {
namespace {

constexpr size_t kRenderFrames = 512;
constexpr size_t kMaxMidiBytes = size_t{64} << 20;

void QuietLog(int, const char*, void*) {}

void SilenceFluidLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) fluid_set_log_function(level, QuietLog, nullptr);
  });
}

class MidiSequence final : public MixedPlayback {
 public:
  explicit MidiSequence(bool loop) : looping_(loop) {}
  ~MidiSequence() override {
    Stop();
    if (player_) delete_fluid_player(player_);
    if (synth_) delete_fluid_synth(synth_);
    if (settings_) delete_fluid_settings(settings_);
  }

  bool Open(std::string bytes, const std::string& soundFont) {
    SilenceFluidLog();
    if (bytes.size() > kMaxMidiBytes) return false;
    bytes_ = std::move(bytes);
    settings_ = new_fluid_settings();
    if (!settings_) return false;
    fluid_settings_setnum(settings_, "synth.sample-rate", audio::kOutputRate);
    fluid_settings_setstr(settings_, "player.timing-source", "sample");
    fluid_settings_setint(settings_, "synth.lock-memory", 0);
    fluid_settings_setint(settings_, "synth.cpu-cores", 1);
    synth_ = new_fluid_synth(settings_);
    if (!synth_) return false;
    if (soundFont.empty() || fluid_synth_sfload(synth_, soundFont.c_str(), 1) == FLUID_FAILED) return false;
    return MakePlayer();
  }

  void BeforeRun() override {
    std::lock_guard guard(lock_);
    if (!started_) {
      fluid_player_play(player_);
      started_ = true;
    }
    finished_ = false;
  }

  void AfterStop() override {
    std::lock_guard guard(lock_);
    fluid_synth_all_sounds_off(synth_, -1);
  }

  void Rewind() override {
    Stop();
    std::lock_guard guard(lock_);
    delete_fluid_player(player_);
    player_ = nullptr;
    fluid_synth_system_reset(synth_);
    started_ = false;
    finished_ = false;
    if (!MakePlayer()) finished_ = true;
  }

  void EndLoop() override {
    std::lock_guard guard(lock_);
    looping_ = false;
    // The count is of passes still to start: none after this one.
    if (player_) fluid_player_set_loop(player_, 0);
  }

  // Without the lock: the window thread's timer never waits for a period
  // being rendered.
  Completion Poll() override { return finished_.load() ? Completion::kCompleted : Completion::kRunning; }

  bool MixInto(float* acc, size_t frames) override {
    std::lock_guard guard(lock_);
    // A looped song starts again at its end, but one more pass at most in a
    // period: one with no length goes round once a period, not for ever
    // inside one render.
    if (player_ && looping_) {
      fluid_player_set_loop(player_, 1);
      if (fluid_player_get_status(player_) == FLUID_PLAYER_DONE) fluid_player_play(player_);
    }
    if (!player_ || fluid_player_get_status(player_) != FLUID_PLAYER_PLAYING) {
      Finish();
      return false;
    }
    // The sequence ends at its last event, as a sequencer reports it; the
    // notes' release still sounds out until the synthesiser falls silent.
    // A looped one starts again from there, over that release.
    const int total = fluid_player_get_total_ticks(player_);
    if (!looping_ && total > 0 && fluid_player_get_current_tick(player_) >= total) Finish();
    const float gain = Gain() * 32768.0f;
    for (size_t done = 0; done < frames;) {
      const size_t n = std::min(kRenderFrames, frames - done);
      fluid_synth_write_float(synth_, static_cast<int>(n), left_, 0, 1, right_, 0, 1);
      for (size_t i = 0; i < n; ++i) {
        acc[(done + i) * 2] += left_[i] * gain;
        acc[(done + i) * 2 + 1] += right_[i] * gain;
      }
      done += n;
    }
    return true;
  }

 private:
  void Finish() {
    if (!finished_.exchange(true)) WakeForCompletion();
  }

  bool MakePlayer() {
    player_ = new_fluid_player(synth_);
    if (!player_) return false;
    // Played once: a looped one's count of passes is set a period at a time
    // (MixInto), as an endless count went round a song with no length for ever.
    return fluid_player_add_mem(player_, bytes_.data(), bytes_.size()) == FLUID_OK;
  }

  std::string bytes_;
  std::mutex lock_;
  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  fluid_player_t* player_ = nullptr;
  bool looping_;
  bool started_ = false;
  std::atomic<bool> finished_ = false;
  float left_[kRenderFrames];
  float right_[kRenderFrames];
};

}  // namespace

bool IsMidi(const std::string& bytes) {
  if (bytes.compare(0, 4, "MThd") == 0) return true;
  return bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "RMID") == 0;
}

std::unique_ptr<Playback> OpenMidi(std::string bytes, const std::string& soundFont, bool loop) {
  auto sequence = std::make_unique<MidiSequence>(loop);
  if (!sequence->Open(std::move(bytes), soundFont)) return nullptr;
  return sequence;
}

std::unique_ptr<Playback> Open(std::string bytes, const std::string& soundFont, bool loop) {
  if (IsMidi(bytes)) return OpenMidi(std::move(bytes), soundFont, loop);
  return OpenStream(std::move(bytes), loop);
}

long DecodeStreamForTest(const std::string& bytes, double seconds, bool loop);

long DecodeForTest(const std::string& bytes, double seconds, const std::string& soundFont, bool loop) {
  if (!IsMidi(bytes)) return DecodeStreamForTest(bytes, seconds, loop);
  auto sequence = OpenMidi(bytes, soundFont, loop);
  if (!sequence) return -1;
  auto* source = dynamic_cast<audio::MixSource*>(sequence.get());
  // Rendered straight, outside the mixer.
  sequence->Run();
  audio::RemoveSource(source);
  std::vector<float> acc(kRenderFrames * 2);
  long frames = 0;
  const auto limit = static_cast<long>(seconds * audio::kOutputRate);
  while (frames < limit && source->MixInto(acc.data(), kRenderFrames)) frames += kRenderFrames;
  return frames;
}

}  // namespace platform::music
