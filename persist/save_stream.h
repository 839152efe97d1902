// The two-way serialiser of saves and global variables: 32-bit little-endian
// integers and NUL-terminated strings, appended to memory or read from a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class SaveStream {
 public:
  // A memory-mode stream: values are appended to an image that grows as
  // needed (a long string variable or many lookback pages never overflow it).
  SaveStream() = default;
  // A file-mode stream over the bytes of a file read whole: values are read
  // from them; past their end integers read as 0 and strings as "".
  static SaveStream ForReading(std::string bytes);

  bool toMemory() const { return toMemory_; }

  // Memory mode: drops the image (keeping its capacity) for a new one.
  void Rewind();
  // The image written so far (memory mode).
  std::string_view Image() const { return image_; }
  size_t Size() const { return toMemory_ ? image_.size() : cursor_; }
  // Cuts the image back to `size` bytes (memory mode).
  void TruncateTo(size_t size);

  // The transfer primitives, in the stream's direction.
  void TransferInt(int32_t& value);
  // Reading stops at the field's capacity (`capacity` - 1 bytes kept); the
  // rest of an over-long string is consumed so the stream stays aligned.
  // Writing stores no more than reading keeps.
  void TransferString(char* buffer, size_t capacity);
  void TransferString(std::string& value, size_t capacity);

  void WriteInt(int32_t value);
  void WriteString(std::string_view text);
  int32_t ReadInt();
  // Up to the NUL (or the end); at most `capacity` - 1 bytes are kept.
  std::string ReadString(size_t capacity);

  // File mode: true once a read went past the end of the bytes.
  bool ranShort() const { return ranShort_; }
  // File mode: bytes left unread.
  size_t Remaining() const { return toMemory_ ? 0 : image_.size() - cursor_; }

 private:
  std::string image_;
  size_t cursor_ = 0;
  bool toMemory_ = true;
  bool ranShort_ = false;
};
