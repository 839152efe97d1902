// The bytes a decoder consumes, taken from memory or read in blocks from an
// open file, optionally limited to a member's stored size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class ByteSource {
 public:
  ByteSource(const uint8_t* data, size_t size) : next_(data), end_(data + size) {}
  // Reads from the file's current position; a negative limit reads to its end.
  ByteSource(FILE* file, int64_t limit) : file_(file), remaining_(limit) {}
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  // The next byte, or -1 once the data (or the limit) is used up.
  int Next() {
    if (next_ == end_ && !Refill()) return -1;
    return *next_++;
  }

  // Hands over every byte buffered now (reading the next block when none
  // is), as [*begin, *end); false once the data (or the limit) is used up.
  bool TakeBlock(const uint8_t** begin, const uint8_t** end) {
    if (next_ == end_ && !Refill()) return false;
    *begin = next_;
    *end = end_;
    next_ = end_;
    return true;
  }

 private:
  bool Refill();

  const uint8_t* next_ = nullptr;
  const uint8_t* end_ = nullptr;
  FILE* file_ = nullptr;
  int64_t remaining_ = 0;
  uint8_t buffer_[16384];
};
