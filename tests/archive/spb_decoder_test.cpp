// SPB decoding against hand-made streams: plane order, the serpentine walk,
// delta widths, wrapping, the one-pixel-wide quirk and refused sizes.
#include "archive/spb_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "archive/archive_files.h"
#include "tests/archive/spb_encoder.h"

namespace {

// Bytes 0, 1 and 2 of a pixel under the names the tests read them by; the defaulted == lets
// EXPECT_EQ compare whole pixels.
struct Bgr {
  uint8_t b, g, r;
  friend bool operator==(const Bgr&, const Bgr&) = default;
};

Bgr PixelOf(SpbImage& image, int x, int y) {
  const uint8_t* p = image.View().PixelAt(x, y);
  return {p[0], p[1], p[2]};
}

TEST(SpbDecoder, TwoByOneFromNineBytes) {
  // Width 2 and height 1 as 16-bit big-endian values, then for each plane a first value and a
  // 3-bit code: 0x10 with code 0, 0x20 with code 0, and 0x30 with code 0. Code 0 leaves the next
  // pixel at the first value.
  const uint8_t stream[] = {0x00, 0x02, 0x00, 0x01, 0x10, 0x04, 0x00, 0xC0, 0x00};
  auto image = DecodeSpbImage(stream, sizeof stream);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 2);
  EXPECT_EQ(image->height, 1);
  EXPECT_EQ(PixelOf(*image, 0, 0), (Bgr{0x10, 0x20, 0x30}));
  EXPECT_EQ(PixelOf(*image, 1, 0), (Bgr{0x10, 0x20, 0x30}));
}

TEST(SpbDecoder, TwoByTwoWalksSerpentineAndStoresBottomUp) {
  BitWriter w;
  w.Put(2, 16), w.Put(2, 16);
  for (uint32_t plane = 0; plane < 3; ++plane) {
    w.Put(10 * plane, 8);                 // top-left
    w.Put(6, 3);                          // literal group: (1,0), (1,1), (0,1), discarded
    for (uint32_t v : {1u, 2u, 3u, 99u}) w.Put(10 * plane + v, 8);
  }
  auto image = DecodeSpbImage(w.bytes().data(), w.bytes().size());
  ASSERT_TRUE(image);
  // Row 0 runs left to right and row 1 right to left, so the third value lands at (1, 1) and the
  // fourth at (0, 1).
  EXPECT_EQ(PixelOf(*image, 0, 0), (Bgr{0, 10, 20}));
  EXPECT_EQ(PixelOf(*image, 1, 0), (Bgr{1, 11, 21}));
  EXPECT_EQ(PixelOf(*image, 1, 1), (Bgr{2, 12, 22}));
  EXPECT_EQ(PixelOf(*image, 0, 1), (Bgr{3, 13, 23}));
  // The top row is the last row in memory.
  EXPECT_EQ(image->bits[image->View().Stride()], 0);
  // Offset 0 starts the bottom row, whose first pixel (0, 1) got blue 3, while offset Stride()
  // holds the top-left's 0.
  EXPECT_EQ(image->bits[0], 3);
}

TEST(SpbDecoder, DeltaWidthsAndWrap) {
  // 5 x 1, blue only of interest: first value 250, then a 2-bit group
  // (code 7, bit 1): d = 3 adds 2, d = 2 subtracts 1, d = 1 adds 1, d = 0 keeps;
  // then a 5-bit group adding 10 (d = 19) to wrap, three values discarded.
  BitWriter w;
  w.Put(5, 16), w.Put(1, 16);
  w.Put(250, 8);
  // Code 7 followed by a 1 bit gives 2-bit values: odd d adds (d + 1) / 2 and even d subtracts d /
  // 2, so 250 goes on to 252, 251, 252 and 252.
  w.Put(7, 3), w.Put(1, 1);
  for (uint32_t d : {3u, 2u, 1u, 0u}) w.Put(d, 2);
  // Planes 1 and 2 get a first value of 0 and code 0, so they stay zero.
  for (int plane = 1; plane < 3; ++plane) w.Put(0, 8), w.Put(0, 3);
  auto image = DecodeSpbImage(w.bytes().data(), w.bytes().size());
  ASSERT_TRUE(image);
  const uint8_t expected[] = {250, 252, 251, 252, 252};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelOf(*image, x, 0).b, expected[x]) << x;

  BitWriter wrap;
  wrap.Put(2, 16), wrap.Put(1, 16);
  wrap.Put(250, 8), wrap.Put(3, 3);  // code 3: five-bit values
  // d = 19 adds 10, and 250 + 10 = 260 wraps to 4 in a byte; the other three values fall past the
  // second pixel.
  for (uint32_t d : {19u, 0u, 0u, 0u}) wrap.Put(d, 5);
  for (int plane = 1; plane < 3; ++plane) wrap.Put(0, 8), wrap.Put(0, 3);
  auto wrapped = DecodeSpbImage(wrap.bytes().data(), wrap.bytes().size());
  ASSERT_TRUE(wrapped);
  EXPECT_EQ(PixelOf(*wrapped, 1, 0).b, 4);
}

TEST(SpbDecoder, OnePixelWideSkipsTheWalksFirstValue) {
  BitWriter w;
  w.Put(1, 16), w.Put(3, 16);
  for (int plane = 0; plane < 3; ++plane) {
    w.Put(7, 8);
    w.Put(6, 3);  // literals: discarded (x = 1 of the top row), row 1, row 2, past the end
    for (uint32_t v : {200u, 8u, 9u, 201u}) w.Put(v, 8);
  }
  auto image = DecodeSpbImage(w.bytes().data(), w.bytes().size());
  ASSERT_TRUE(image);
  // Each plane got the same values, so green and red here stand for all three.
  EXPECT_EQ(PixelOf(*image, 0, 0).g, 7);
  EXPECT_EQ(PixelOf(*image, 0, 1).g, 8);
  EXPECT_EQ(PixelOf(*image, 0, 2).r, 9);
}

TEST(SpbDecoder, StreamCutShortDecodesOnWithOneBits) {
  // Each plane's first value comes from eight missing bits read as ones, giving 0xFF.
  const uint8_t stream[] = {0x00, 0x01, 0x00, 0x01};  // 1 x 1, no plane data
  auto image = DecodeSpbImage(stream, sizeof stream);
  ASSERT_TRUE(image);
  EXPECT_EQ(PixelOf(*image, 0, 0), (Bgr{0xFF, 0xFF, 0xFF}));
}

TEST(SpbDecoder, EmptyOrHugePicturesAreRefused) {
  // Width 0, height 0, 65535 by 65535, and no header at all.
  const std::vector<std::vector<uint8_t>> refused = {
      {0x00, 0x00, 0x00, 0x05}, {0x00, 0x05, 0x00, 0x00}, {0xFF, 0xFF, 0xFF, 0xFF}, {}};
  for (const auto& stream : refused) EXPECT_FALSE(DecodeSpbImage(stream.data(), stream.size()));
  const uint8_t fine[] = {0x00, 0x01, 0x00, 0x01};
  // With a callback returning a default ImageView, the decode reports failure, though the same
  // stream decodes in the other tests.
  EXPECT_FALSE(DecodeSpbBytes(fine, sizeof fine, [](int, int) { return platform::ImageView{}; }));
}

TEST(SpbDecoder, EncoderRoundTripFromAnArchiveFile) {
  SpbImage picture;
  picture.width = 37;
  // Each plane is drawn from its own formula of x and y, so a plane in the wrong place or a wrong
  // step of the walk changes some byte.
  picture.height = 23;
  picture.bits.resize(platform::ImageView::StrideFor(37) * 23);
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x) {
      uint8_t* p = picture.View().PixelAt(x, y);
      p[0] = static_cast<uint8_t>(x * 7), p[1] = static_cast<uint8_t>(y * 11 + x),
      p[2] = static_cast<uint8_t>((x * y) ^ 0x5A);
    }
  std::vector<uint8_t> stream = EncodeSpb(picture.View());
  FILE* file = std::tmpfile();
  ASSERT_TRUE(file);
  // Four bytes ahead of the stream; after the seek past them, the decoder must start at the
  // input's current position.
  std::fputs("lead", file);
  std::fwrite(stream.data(), 1, stream.size(), file);
  std::fseek(file, 4, SEEK_SET);
  archiveRead.archiveFiles.input = file;
  SpbImage decoded;
  bool ok = DecodeSpbFromArchive([&](int width, int height) {
    decoded.width = width, decoded.height = height;
    // Zero-filled like the picture's resized buffer, so row padding compares equal and the whole
    // buffers can be compared.
    decoded.bits.assign(platform::ImageView::StrideFor(width) * height, 0);
    return decoded.View();
  });
  // Cleared before the file closes, so the shared archive state keeps no handle to it.
  archiveRead.archiveFiles.input = nullptr;
  std::fclose(file);
  ASSERT_TRUE(ok);
  EXPECT_EQ(decoded.bits, picture.bits);
}

}  // namespace
