// Test reference: the plain LZSS decoder the fast one replaced, item by item
// through the 256-byte ring, with the ring it carries passed in and out.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace lzss_reference {

// The ring a decode leaves; positions 0..238 are refilled with spaces at each start.
struct Ring {
  uint8_t bytes[256] = {};
};

// Decodes the whole stream (it has no end code: it stops when an item no
// longer fits the bits left) and keeps at most `capacity` bytes of output.
inline std::vector<uint8_t> Decode(const uint8_t* stored, size_t storedSize, size_t capacity, Ring& carried) {
  uint8_t ring[256];
  std::memcpy(ring, carried.bytes, sizeof ring);
  std::memset(ring, 0x20, 239);
  unsigned w = 239;
  std::vector<uint8_t> out;
  size_t bitPos = 0;
  const size_t totalBits = storedSize * 8;
  auto read = [&](int n) -> int {
    if (bitPos + static_cast<size_t>(n) > totalBits) return -1;
    int value = 0;
    for (int i = 0; i < n; ++i, ++bitPos) value = (value << 1) | ((stored[bitPos >> 3] >> (7 - (bitPos & 7))) & 1);
    return value;
  };
  auto put = [&](uint8_t byte) {
    if (out.size() < capacity) out.push_back(byte);
    ring[w] = byte;
    w = (w + 1) & 0xFF;
  };
  for (;;) {
    const int flag = read(1);
    if (flag < 0) break;
    if (flag == 1) {
      const int literal = read(8);
      if (literal < 0) break;
      put(static_cast<uint8_t>(literal));
      continue;
    }
    const int item = read(12);
    if (item < 0) break;
    const unsigned position = static_cast<unsigned>(item) >> 4;
    const int length = (item & 0xF) + 2;
    for (int i = 0; i < length; ++i) put(ring[(position + i) & 0xFF]);
  }
  std::memcpy(carried.bytes, ring, sizeof ring);
  return out;
}

}  // namespace lzss_reference
