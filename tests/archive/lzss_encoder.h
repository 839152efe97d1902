// Test fixture maker: a greedy LZSS encoder for the 256-byte ring format, so
// round trips and benchmarks have streams of any size. It never copies from
// ring bytes a previous decode may have left, so its streams decode alike
// whatever ran before.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/archive/bit_writer.h"

inline std::vector<uint8_t> EncodeLzss(const std::vector<uint8_t>& input) {
  uint8_t ring[256];
  bool known[256];
  for (int i = 0; i < 256; ++i) {
    ring[i] = 0x20;
    known[i] = i < 239;
  }
  unsigned w = 239;
  BitWriter out;
  size_t pos = 0;
  while (pos < input.size()) {
    int bestLength = 0;
    unsigned bestStart = 0;
    size_t left = input.size() - pos;
    int maxLength = left < 17 ? static_cast<int>(left) : 17;
    for (unsigned distance = 1; distance < 256 && maxLength >= 2; ++distance) {
      unsigned start = (w - distance) & 0xFF;
      int length = 0;
      while (length < maxLength) {
        // Within the distance the copy reads the ring; beyond it, its own output.
        bool ok;
        if (static_cast<unsigned>(length) < distance) {
          unsigned at = (start + length) & 0xFF;
          ok = known[at] && ring[at] == input[pos + length];
        } else {
          ok = input[pos + length - distance] == input[pos + length];
        }
        if (!ok) break;
        ++length;
      }
      if (length > bestLength) {
        bestLength = length;
        bestStart = start;
        if (length == maxLength) break;
      }
    }
    int emitted;
    if (bestLength >= 2) {
      out.Put(0, 1);
      out.Put(bestStart, 8);
      out.Put(static_cast<uint32_t>(bestLength - 2), 4);
      emitted = bestLength;
    } else {
      out.Put(1, 1);
      out.Put(input[pos], 8);
      emitted = 1;
    }
    for (int i = 0; i < emitted; ++i) {
      ring[w] = input[pos + i];
      known[w] = true;
      w = (w + 1) & 0xFF;
    }
    pos += static_cast<size_t>(emitted);
  }
  return out.bytes();
}
