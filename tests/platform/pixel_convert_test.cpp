// The fast BGR-to-xRGB row conversion gives what the plain one gives, for
// every row length around the pass size and at every byte offset.
#include "platform/pixel_convert.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

TEST(PixelConvert, FastFormMatchesThePlainOne) {
  std::mt19937 random(7);
  std::vector<uint8_t> bgr(3 * 200 + 8);
  for (auto& b : bgr) b = static_cast<uint8_t>(random());
  for (size_t offset = 0; offset < 3; ++offset) {
    for (size_t pixels = 0; pixels <= 200; ++pixels) {
      std::vector<uint32_t> fast(pixels + 1, 0xDEADBEEF), plain(pixels + 1, 0xDEADBEEF);
      platform::ConvertBgrToXrgb(bgr.data() + offset, fast.data(), pixels);
      platform::ConvertBgrToXrgbScalar(bgr.data() + offset, plain.data(), pixels);
      ASSERT_EQ(fast, plain) << pixels << " pixels at offset " << offset;
    }
  }
  uint32_t one;
  const uint8_t blueGreenRed[3] = {0x12, 0x34, 0x56};
  platform::ConvertBgrToXrgb(blueGreenRed, &one, 1);
  EXPECT_EQ(one, 0x00563412u);
}

}  // namespace
