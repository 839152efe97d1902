// Test fixture maker: an SPB encoder choosing, for every group of four
// values, the narrowest delta width, so decoder tests and benchmarks can
// start from a known picture.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"
#include "tests/archive/bit_writer.h"

namespace spb_fixture {

// d as the decoder reads it: odd adds (d + 1) / 2, even subtracts d / 2.
inline uint32_t DeltaCode(uint8_t from, uint8_t to) {
  int delta = static_cast<int8_t>(static_cast<uint8_t>(to - from));
  return delta > 0 ? static_cast<uint32_t>(2 * delta - 1) : static_cast<uint32_t>(-2 * delta);
}

inline void PutGroup(BitWriter& out, const uint8_t* values, uint8_t& running) {
  uint32_t widest = 0;
  uint8_t v = running;
  for (int i = 0; i < 4; ++i) {
    uint32_t d = DeltaCode(v, values[i]);
    if (d > widest) widest = d;
    v = values[i];
  }
  int width = 0;
  while (width < 8 && (widest >> width) != 0) ++width;
  if (width == 0) {
    out.Put(0, 3);
  } else if (width <= 2) {
    out.Put(7, 3);
    out.Put(static_cast<uint32_t>(width - 1), 1);
  } else {
    if (width == 8 || widest > 127) width = 8;
    out.Put(static_cast<uint32_t>(width - 2), 3);
  }
  for (int i = 0; i < 4; ++i) {
    if (width == 8) {
      out.Put(values[i], 8);
    } else if (width > 0) {
      out.Put(DeltaCode(running, values[i]), width);
    }
    running = values[i];
  }
}

}  // namespace spb_fixture

inline std::vector<uint8_t> EncodeSpb(const platform::ImageView& image) {
  BitWriter out;
  out.Put(static_cast<uint32_t>(image.width), 16);
  out.Put(static_cast<uint32_t>(image.height), 16);
  for (int plane = 0; plane < 3; ++plane) {
    // The serpentine walk of the decoder, as a list of the plane's values.
    std::vector<uint8_t> walk;
    for (int y = 0; y < image.height; ++y) {
      for (int i = 0; i < image.width; ++i) {
        int x = (y % 2 == 0) ? i : image.width - 1 - i;
        if (y == 0 && x == 0) continue;
        walk.push_back(image.PixelAt(x, y)[plane]);
      }
      if (y == 0 && image.width == 1) walk.push_back(0);  // the walk's first step lies outside
    }
    uint8_t running = image.PixelAt(0, 0)[plane];
    out.Put(running, 8);
    while (walk.size() % 4 != 0) walk.push_back(walk.empty() ? running : walk.back());
    for (size_t i = 0; i < walk.size(); i += 4) spb_fixture::PutGroup(out, &walk[i], running);
  }
  return out.bytes();
}
