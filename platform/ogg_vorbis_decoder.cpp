// OggVorbisDecoder over libvorbisfile, reading from an in-memory copy of the
// file so that loose files and archive members take the same road.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "platform/ogg_vorbis.h"

namespace platform {

// Owns the file bytes and the read position that the three callbacks below work on. The decoder
// reads through this copy, so the bytes must live as long as `file`.
struct OggVorbisDecoder::State {
  std::string bytes;
  size_t offset = 0;
  OggVorbis_File file{};
  bool open = false;
  int section = 0;
};

namespace {

// Copies only whole items of `size` bytes. For example, 10 bytes left with size 4 gives n = 2, so
// 8 bytes are copied. At the end of the bytes it returns 0, which the library reads as end of
// file.
size_t ReadBytes(void* to, size_t size, size_t count, void* source) {
  auto* s = static_cast<OggVorbisDecoder::State*>(source);
  if (size == 0) return 0;
  const size_t n = std::min(count, (s->bytes.size() - s->offset) / size);
  std::memcpy(to, s->bytes.data() + s->offset, n * size);
  s->offset += n * size;
  return n;
}

// Returns -1 for a target before 0 or past the end; otherwise it moves the position. A `whence`
// other than SEEK_SET or SEEK_CUR counts from the end.
int SeekBytes(void* source, ogg_int64_t offset, int whence) {
  auto* s = static_cast<OggVorbisDecoder::State*>(source);
  int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(s->offset)
                                                             : static_cast<int64_t>(s->bytes.size());
  int64_t to = base + offset;
  if (to < 0 || to > static_cast<int64_t>(s->bytes.size())) return -1;
  s->offset = static_cast<size_t>(to);
  return 0;
}

long TellBytes(void* source) { return static_cast<long>(static_cast<OggVorbisDecoder::State*>(source)->offset); }

}  // namespace

std::unique_ptr<OggVorbisDecoder> OggVorbisDecoder::Open(std::string bytes) {
  std::unique_ptr<OggVorbisDecoder> decoder(new OggVorbisDecoder);
  decoder->state_ = std::make_unique<State>();
  State& s = *decoder->state_;
  s.bytes = std::move(bytes);
  // There is no close callback: the bytes belong to State and are freed with it.
  const ov_callbacks callbacks{ReadBytes, SeekBytes, nullptr, TellBytes};
  // If this fails, `open` stays false, so the destructor skips ov_clear when the returned null
  // drops the decoder.
  if (ov_open_callbacks(&s, &s.file, nullptr, 0, callbacks) != 0) return nullptr;
  s.open = true;
  const vorbis_info* info = ov_info(&s.file, -1);
  if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0) return nullptr;
  decoder->channels_ = info->channels;
  decoder->sampleRate_ = static_cast<uint32_t>(info->rate);
  const ogg_int64_t total = ov_pcm_total(&s.file, -1);
  decoder->totalFrames_ = total > 0 ? static_cast<uint64_t>(total) : 0;
  return decoder;
}

OggVorbisDecoder::~OggVorbisDecoder() {
  if (state_ && state_->open) ov_clear(&state_->file);
}

size_t OggVorbisDecoder::Decode(uint8_t* destination, size_t bytes) {
  const size_t frameBytes = static_cast<size_t>(channels_) * 2;
  // Trims the request to whole frames: stereo frames are 4 bytes, so 10 bytes become 8.
  bytes -= bytes % frameBytes;
  size_t done = 0;
  int failures = 0;
  while (done < bytes) {
    // ov_read takes an int length, so each call asks for at most 1 MiB.
    const int want = static_cast<int>(std::min<size_t>(bytes - done, 1 << 20));
    // The arguments ask for little-endian (0), 16-bit (2) and signed (1) samples.
    const long got = ov_read(&state_->file, reinterpret_cast<char*>(destination + done), want, 0, 2, 1,
                             &state_->section);
    if (got == 0) break;
    if (got < 0) {
      // A hole in the data: skip it, but give up on a stream that is only holes.
      if (++failures > 64) break;
      continue;
    }
    // A chained stream that changes its format ends the sound here.
    const vorbis_info* info = ov_info(&state_->file, -1);
    if (!info || info->channels != channels_) break;
    done += static_cast<size_t>(got);
  }
  // Drops a trailing partial frame so that callers always get whole frames.
  return done - done % frameBytes;
}

size_t OggVorbisDecoder::ReadFrames(int16_t* to, size_t frames) {
  const size_t frameBytes = static_cast<size_t>(channels_) * 2;
  return Decode(reinterpret_cast<uint8_t*>(to), frames * frameBytes) / frameBytes;
}

bool OggVorbisDecoder::SeekFrame(uint64_t frame) {
  return ov_pcm_seek(&state_->file, static_cast<ogg_int64_t>(frame)) == 0;
}

}  // namespace platform
