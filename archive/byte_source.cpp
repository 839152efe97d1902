// Block reads for ByteSource: a file is read a buffer at a time so that the
// bit readers of the decoders never pay a library call per byte.
#include "archive/byte_source.h"

bool ByteSource::Refill() {
  if (file_ == nullptr || remaining_ == 0) return false;
  size_t want = sizeof(buffer_);
  if (remaining_ > 0 && static_cast<uint64_t>(remaining_) < want) want = static_cast<size_t>(remaining_);
  size_t got = std::fread(buffer_, 1, want, file_);
  if (got == 0) {
    file_ = nullptr;
    return false;
  }
  if (remaining_ > 0) remaining_ -= static_cast<int64_t>(got);
  next_ = buffer_;
  end_ = buffer_ + got;
  return true;
}
