// FFmpeg's demuxers over the engine's own reads. The bytes come from memory
// or from a file the engine opened; FFmpeg is given no name and no protocol
// (file, concatenation, network) is open to it or to anything it nests, so
// a name or a playlist inside a game's data reaches nothing else.
// Include after FFmpeg's own headers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace platform::ffmpeg {

// The bytes a demuxer reads: a whole file in memory, or an open file read
// by position, so that several demuxers can share one.
class InputBytes {
 public:
  static std::shared_ptr<InputBytes> FromMemory(std::shared_ptr<const std::string> bytes);
  // Takes the file (closed with the last user); null when it cannot be read.
  static std::shared_ptr<InputBytes> FromFile(FILE* file);
  ~InputBytes();
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;

  int64_t Size() const { return size_; }
  // Up to `size` bytes at `at`; 0 at the end, -1 on a read error.
  int Read(int64_t at, uint8_t* to, int size) const;

 private:
  InputBytes() = default;
  std::shared_ptr<const std::string> memory_;
  FILE* file_ = nullptr;
  int64_t size_ = 0;
};

struct FormatClose {
  void operator()(AVFormatContext* format) const;
};
using Format = std::unique_ptr<AVFormatContext, FormatClose>;

// A demuxer over the bytes, its streams found: 0, or FFmpeg's error code.
int OpenFormat(std::shared_ptr<InputBytes> bytes, Format* out);

}  // namespace platform::ffmpeg
