// The Ogg player over the audio layer: a slot holds one buffer, decoded whole
// when short and streamed when long, which loops as any buffer does.
#include "media/ogg_player.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "media/sound_files.h"
#include "media/sound_settings.h"
#include "media/ogg_buffer.h"
#include "platform/audio.h"

namespace ogg_player {
namespace {

// Each slot's buffer and sample rate, indexed by channel; every public function takes `lock`, and
// nothing is read outside it.
struct Slots {
  std::recursive_mutex lock;
  bool initialised = false;
  platform::audio::Buffer* buffer[kSoundChannelCount] = {};
  uint32_t rate[kSoundChannelCount] = {};
};

// Allocated once and never deleted, so it stays usable during static destruction.
Slots& S() {
  static Slots* slots = new Slots;
  return *slots;
}

bool Valid(int channel) { return IsSoundChannel(channel) && S().initialised; }

// The caller holds the lock; nulling the slot makes a second close a no-op.
void CloseLocked(int channel) {
  platform::audio::Buffer*& b = S().buffer[channel];
  if (!b) return;
  platform::audio::Stop(b);
  platform::audio::ReleaseBuffer(b);
  b = nullptr;
}

}  // namespace

void Initialize() {
  std::lock_guard guard(S().lock);
  S().initialised = true;
}

void Finalize() {
  std::lock_guard guard(S().lock);
  if (!S().initialised) return;
  for (int channel = 0; channel < kSoundChannelCount; ++channel) CloseLocked(channel);
  S().initialised = false;
}

bool Open(int channel, const std::string& path, bool hostPath) {
  std::lock_guard guard(S().lock);
  if (!Valid(channel)) return false;
  // The slot is emptied before the read, so a failed open leaves it empty, not holding the old
  // sound.
  CloseLocked(channel);
  auto bytes = ReadSoundFile(path, hostPath);
  if (!bytes) return false;
  platform::audio::Buffer* b = LoadOggBuffer(std::move(*bytes), false);
  if (!b) return false;
  S().buffer[channel] = b;
  // Kept for Play2, which turns seconds into frames.
  S().rate[channel] = platform::audio::FormatOf(b).sampleRate;
  return true;
}

void Close(int channel) {
  std::lock_guard guard(S().lock);
  if (Valid(channel)) CloseLocked(channel);
}

void Play(int channel, bool loop) {
  std::lock_guard guard(S().lock);
  if (!Valid(channel) || !S().buffer[channel]) return;
  platform::audio::Buffer* b = S().buffer[channel];
  platform::audio::Stop(b);
  // A loop start left by an earlier Play2 is reset, so this play loops from the beginning.
  platform::audio::SetLoopStart(b, 0);
  platform::audio::SetPosition(b, 0);
  platform::audio::Play(b, loop);
}

void Play2(int channel, double seconds) {
  std::lock_guard guard(S().lock);
  if (!Valid(channel) || !S().buffer[channel]) return;
  platform::audio::Buffer* b = S().buffer[channel];
  // Zero, negative or non-finite seconds start at frame 0; 2.5 s at 44100 Hz is frame 110250, and
  // the value is clamped to the largest uint32_t before the cast.
  const double frame = std::isfinite(seconds) && seconds > 0 ? seconds * S().rate[channel] : 0.0;
  const auto start = static_cast<uint32_t>(std::min(frame, 4294967295.0));
  platform::audio::Stop(b);
  platform::audio::SetLoopStart(b, start);
  platform::audio::SetPosition(b, start);
  platform::audio::Play(b, true);
}

bool IsPlaying(int channel) {
  std::lock_guard guard(S().lock);
  return Valid(channel) && platform::audio::IsPlaying(S().buffer[channel]);
}

void Volume(int channel, int32_t millibels) {
  std::lock_guard guard(S().lock);
  if (Valid(channel) && S().buffer[channel]) platform::audio::SetVolume(S().buffer[channel], millibels);
}

}  // namespace ogg_player
