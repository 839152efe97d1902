// SaveStream: the integer and string primitives of both directions, the
// short-read rules (0 and "") and the capacity cut of over-long strings.
#include "persist/save_stream.h"

#include <algorithm>
#include <cstring>

// A reading stream over the given bytes; transfers then fill values instead of appending them.
SaveStream SaveStream::ForReading(std::string bytes) {
  SaveStream stream;
  stream.image_ = std::move(bytes);
  stream.toMemory_ = false;
  return stream;
}

// Clears the image and the short-read flag and returns the cursor to 0; the direction is kept.
void SaveStream::Rewind() {
  image_.clear();
  cursor_ = 0;
  ranShort_ = false;
}

// Only shrinks, and only a stream being written.
void SaveStream::TruncateTo(size_t size) {
  if (toMemory_ && size < image_.size()) image_.resize(size);
}

// Little-endian: 258 becomes bytes 02 01 00 00.
void SaveStream::WriteInt(int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                         static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
  image_.append(bytes, 4);
}

void SaveStream::WriteString(std::string_view text) {
  // A string ends at its first NUL, as the C string it stands for.
  const size_t length = text.find('\0');
  image_.append(text.substr(0, length));
  image_.push_back('\0');
}

int32_t SaveStream::ReadInt() {
  if (image_.size() - cursor_ < 4) {
    // A partial integer is consumed and reads as 0.
    cursor_ = image_.size();
    ranShort_ = true;
    return 0;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(image_.data() + cursor_);
  cursor_ += 4;
  // Reassembles the little-endian bytes WriteInt produces.
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// A string runs to the next NUL; with none, the rest of the image is taken and the read is marked
// short.
std::string SaveStream::ReadString(size_t capacity) {
  const size_t end = image_.find('\0', cursor_);
  const size_t stop = end == std::string::npos ? image_.size() : end;
  if (end == std::string::npos) ranShort_ = true;
  // At most capacity minus 1 bytes are kept, yet the cursor still passes the whole string: with
  // capacity 4, "hello" reads as "hel" and the next read starts after its NUL. Capacity 0 keeps
  // nothing.
  const size_t keep = capacity == 0 ? 0 : std::min(stop - cursor_, capacity - 1);
  std::string text = image_.substr(cursor_, keep);
  cursor_ = end == std::string::npos ? image_.size() : end + 1;
  return text;
}

void SaveStream::TransferInt(int32_t& value) {
  if (toMemory_) {
    WriteInt(value);
  } else {
    value = ReadInt();
  }
}

// Writing takes the buffer up to its first NUL, at most capacity bytes; reading stores at most
// capacity minus 1 bytes plus a NUL, so the buffer must hold capacity bytes.
void SaveStream::TransferString(char* buffer, size_t capacity) {
  if (toMemory_) {
    WriteString(std::string_view(buffer, strnlen(buffer, capacity)));
  } else {
    const std::string text = ReadString(capacity);
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
  }
}

void SaveStream::TransferString(std::string& value, size_t capacity) {
  if (toMemory_) {
    // Cut to capacity minus 1 bytes, then WriteString also stops at any NUL inside.
    WriteString(std::string_view(value).substr(0, capacity - 1));
  } else {
    value = ReadString(capacity);
  }
}
