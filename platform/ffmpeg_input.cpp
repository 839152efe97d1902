// OpenFormat: an AVIOContext whose reads and seeks go to InputBytes, a
// demuxer on it with every protocol closed, and the teardown of both.
extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

#include "platform/ffmpeg_input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform::ffmpeg {
namespace {

// Buffer handed to avio_alloc_context; FreeInput releases it through avio->buffer rather than this
// allocation's pointer, since the context may swap its buffer.
constexpr int kAvioBufferBytes = 32768;
// Longest input read: no game file comes near it.
constexpr int64_t kMaxInputBytes = int64_t{1} << 32;

// One demuxer's position in the shared bytes.
struct Cursor {
  // Shared with other cursors; keeps the bytes, and any file behind them, alive until the last
  // demuxer using them is freed.
  std::shared_ptr<InputBytes> bytes;
  // Each demuxer has its own offset, so reads from one never move another.
  int64_t position = 0;
};

// Maps Read onto FFmpeg's codes: -1 becomes EIO, 0 becomes end of file. For example, with 100
// bytes and position 90, a 32768-byte request returns 10 and the next returns AVERROR_EOF.
int ReadPacket(void* opaque, uint8_t* buf, int size) {
  auto* cursor = static_cast<Cursor*>(opaque);
  const int n = cursor->bytes->Read(cursor->position, buf, size);
  if (n < 0) return AVERROR(EIO);
  if (n == 0) return AVERROR_EOF;
  cursor->position += n;
  return n;
}

// AVSEEK_SIZE only reports the size. Targets outside 0..size fail and leave the position
// unchanged. Size 1000, SEEK_END with -200 gives 800.
int64_t SeekInput(void* opaque, int64_t offset, int whence) {
  auto* cursor = static_cast<Cursor*>(opaque);
  const int64_t size = cursor->bytes->Size();
  if (whence & AVSEEK_SIZE) return size;
  int64_t target;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = cursor->position + offset; break;
    case SEEK_END: target = size + offset; break;
    default: return -1;
  }
  if (target < 0 || target > size) return -1;
  cursor->position = target;
  return target;
}

// Demuxers that open further inputs (playlists, concatenations, references
// to other files) find none.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

// Takes the Cursor back from opaque, so it is deleted when this returns, along with the context
// and its buffer. A null context does nothing.
void FreeInput(AVIOContext* avio) {
  if (!avio) return;
  std::unique_ptr<Cursor> cursor(static_cast<Cursor*>(avio->opaque));
  av_freep(&avio->buffer);
  avio_context_free(&avio);
}

}  // namespace

std::shared_ptr<InputBytes> InputBytes::FromMemory(std::shared_ptr<const std::string> bytes) {
  std::shared_ptr<InputBytes> input(new InputBytes);
  input->size_ = static_cast<int64_t>(bytes->size());
  input->memory_ = std::move(bytes);
  return input;
}

std::shared_ptr<InputBytes> InputBytes::FromFile(FILE* file) {
  if (!file) return nullptr;
  std::shared_ptr<InputBytes> input(new InputBytes);
  // The file is owned from here, so each later failure closes it through the destructor.
  input->file_ = file;
  struct stat status {};
  // Only regular files are accepted: Read uses pread, and the size must be known in advance.
  if (::fstat(::fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
  input->size_ = status.st_size;
  return input;
}

InputBytes::~InputBytes() {
  if (file_) std::fclose(file_);
}

// Clamps to the bytes left: size_ 10, at 8, size 5 reads 2. pread leaves the stream's own offset
// alone, and it is retried on EINTR.
int InputBytes::Read(int64_t at, uint8_t* to, int size) const {
  if (at < 0 || at >= size_ || size <= 0) return 0;
  const auto n = static_cast<size_t>(std::min<int64_t>(size_ - at, size));
  if (memory_) {
    std::memcpy(to, memory_->data() + at, n);
    return static_cast<int>(n);
  }
  for (;;) {
    const ssize_t got = ::pread(::fileno(file_), to, n, at);
    if (got >= 0) return static_cast<int>(got);
    if (errno != EINTR) return -1;
  }
}

void FormatClose::operator()(AVFormatContext* format) const {
  // Read before the close, because custom I/O leaves pb for FreeInput to free.
  AVIOContext* avio = format->pb;
  avformat_close_input(&format);
  FreeInput(avio);
}

int OpenFormat(std::shared_ptr<InputBytes> bytes, Format* out) {
  // Empty or oversized inputs are refused before anything is allocated.
  if (!bytes || bytes->Size() <= 0 || bytes->Size() > kMaxInputBytes) return AVERROR_INVALIDDATA;
  auto* buffer = static_cast<uint8_t*>(av_malloc(kAvioBufferBytes));
  if (!buffer) return AVERROR(ENOMEM);
  auto cursor = std::make_unique<Cursor>();
  cursor->bytes = std::move(bytes);
  AVIOContext* avio = avio_alloc_context(buffer, kAvioBufferBytes, 0, cursor.get(), ReadPacket, nullptr, SeekInput);
  if (!avio) {
    av_free(buffer);
    return AVERROR(ENOMEM);
  }
  cursor.release();  // owned by the context from here on
  AVFormatContext* raw = avformat_alloc_context();
  if (!raw) {
    FreeInput(avio);
    return AVERROR(ENOMEM);
  }
  raw->pb = avio;
  raw->flags |= AVFMT_FLAG_CUSTOM_IO;
  raw->io_open = RefuseNestedOpen;
  // An empty list admits no protocol; nested demuxers inherit it.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "", 0);
  int code = avformat_open_input(&raw, nullptr, nullptr, &options);  // frees `raw` on failure
  av_dict_free(&options);
  if (code < 0) {
    // On failure avformat_open_input frees only the format context, so the I/O context is released
    // here.
    FreeInput(avio);
    return code;
  }
  // From here Format's deleter frees both contexts on every return.
  Format format(raw);
  code = avformat_find_stream_info(format.get(), nullptr);
  if (code < 0) return code;
  *out = std::move(format);
  return 0;
}

}  // namespace platform::ffmpeg
