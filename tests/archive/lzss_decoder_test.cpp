// LZSS decoding against hand-made streams: literals, overlapping copies, the
// ring carried between decodes, the byte budget and the bounded memory form;
// and byte for byte against the plain reference decoder on random streams
// and on the demo game's files.
#include "archive/lzss_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "archive/archive_files.h"
#include "tests/archive/lzss_encoder.h"
#include "tests/archive/lzss_reference_decoder.h"
#include "tests/support/build_paths.h"

namespace {

// Decodes into a fresh buffer of `capacity` bytes and keeps only the `n` the decoder reports, so
// bytes it did not count never reach the comparison; the ring it starts from is whatever the
// previous decode left.
std::string Decode(const std::vector<uint8_t>& stored, size_t capacity = 4096) {
  std::vector<uint8_t> out(capacity);
  size_t n = DecodeLzssBytes(stored.data(), stored.size(), out.data(), out.size());
  return std::string(out.begin(), out.begin() + static_cast<long>(n));
}

TEST(LzssDecoder, HandMadeStreams) {
  struct Case {
    const char* what;
    std::vector<uint8_t> stored;
    std::string expected;
  };
  // Items are read most significant bit first: a 1 flag and eight bits make a literal, and a 0
  // flag and twelve bits make a copy whose top eight bits are the ring position and whose low four
  // are the length less two. For example, A0 BB CC splits as 1, 01000001 ('A'), 0, 11101111 (239),
  // 0011 (5), and the two bits left are too few for another item.
  const Case cases[] = {
      {"nothing stored", {}, ""},
      {"literal A then a copy of five from 239", {0xA0, 0xBB, 0xCC}, std::string(6, 'A')},
      {"literal B then an overlapping copy of 17", {0xA1, 0x3B, 0xFC}, std::string(18, 'B')},
      {"copy from the untouched ring gives spaces", {0x00, 0x18}, std::string(5, ' ')},
      {"a copy cut short is dropped", {0xA0, 0xBB}, "A"},
      {"a literal cut short is dropped", {0xA0}, ""},
  };
  // The copy cases read only positions 0 to 238, which each decode refills with spaces, so they do
  // not depend on the ring the previous case left.
  for (const Case& c : cases) EXPECT_EQ(Decode(c.stored), c.expected) << c.what;
}

TEST(LzssDecoder, RingTailCarriesOverAndTheRestIsRefilled) {
  // 18 B's fill positions 239..255 and wrap onto position 0.
  ASSERT_EQ(Decode({0xA1, 0x3B, 0xFC}), std::string(18, 'B'));
  // Copy two from 239 (kept), then two from 0 (spaces again).
  BitWriter w;
  // Flag 0, position 239 and length field 0 make a copy of two.
  w.Put(0, 1), w.Put(239, 8), w.Put(0, 4);
  w.Put(0, 1), w.Put(0, 8), w.Put(0, 4);
  EXPECT_EQ(Decode(w.bytes()), "BB  ");
}

// The stream yields eighteen B's, but with a capacity of five only five are kept and counted, and
// the 0x77 bytes after them must stay.
TEST(LzssDecoder, MemoryFormNeverWritesPastItsBuffer) {
  std::vector<uint8_t> out(8, 0x77);
  const uint8_t stored[] = {0xA1, 0x3B, 0xFC};
  EXPECT_EQ(DecodeLzssBytes(stored, sizeof stored, out.data(), 5), 5u);
  EXPECT_EQ(std::string(out.begin(), out.end()), "BBBBB\x77\x77\x77");
}

TEST(LzssDecoder, FileFormsReadOnlyTheStoredBytes) {
  FILE* in = std::tmpfile();
  FILE* out = std::tmpfile();
  ASSERT_TRUE(in && out);
  // A lead byte, then the three-byte 'A' stream with the 'B' stream right after it, so reading
  // even one byte more than told would change the result.
  const uint8_t bytes[] = {0xFF, 0xA0, 0xBB, 0xCC, 0xA1, 0x3B, 0xFC};
  std::fwrite(bytes, 1, sizeof bytes, in);
  archiveRead.archiveFiles = {out, in};

  // Starting just past the lead byte, the count of three must stop the read before the B stream,
  // giving six bytes written.
  std::fseek(in, 1, SEEK_SET);
  EXPECT_EQ(DecodeLzssToFile(3), 6);
  std::rewind(out);
  // Zero-filled, so the string ends after what fread filled.
  char written[16] = {};
  EXPECT_EQ(std::fread(written, 1, sizeof written, out), 6u);
  EXPECT_EQ(std::string(written), "AAAAAA");

  std::fseek(in, 1, SEEK_SET);
  uint8_t buffer[32];
  EXPECT_EQ(DecodeLzssToMemory(buffer, sizeof buffer, 3), 6u);
  // The file now sits at the B stream, yet asking for zero stored bytes must yield nothing.
  EXPECT_EQ(DecodeLzssToMemory(buffer, sizeof buffer, 0), 0u);
  // Cleared before the files close, so no later test finds these handles in the shared archive
  // state.
  archiveRead.archiveFiles = {};
  std::fclose(in);
  std::fclose(out);
}

TEST(LzssDecoder, EncoderRoundTrip) {
  std::vector<uint8_t> text;
  // A 22-byte phrase is repeated, with every byte raised by i / 700 (0 to 7), so there are near
  // repeats to copy and fresh bytes where each 700-byte stretch begins.
  for (int i = 0; i < 5000; ++i) text.push_back(static_cast<uint8_t>("the ring of 256 bytes "[i % 22] + (i / 700)));
  std::vector<uint8_t> stored = EncodeLzss(text);
  EXPECT_LT(stored.size(), text.size() / 2);
  // Twenty bytes of spare room let any extra item decoded from padding bits show up as a longer
  // string.
  EXPECT_EQ(Decode(stored, text.size() + 20), std::string(text.begin(), text.end()));
}

TEST(LzssDecoder, DeclaredSizesOutsideWhatAStreamCanYieldAreRefused) {
  struct Case {
    int32_t stored, original;
    bool plausible;
  };
  // The cases put the limit at eleven output bytes per stored byte plus twenty: 0 may claim 20 and
  // 100 may claim 1120, but one more is refused. Negative sizes are refused, and INT32_MAX to
  // INT32_MAX must pass even though eleven times it exceeds 32 bits.
  const Case cases[] = {
      {3, 6, true}, {0, 20, true}, {0, 21, false}, {100, 1120, true}, {100, 1121, false},
      {-1, 0, false}, {10, -1, false}, {INT32_MAX, INT32_MAX, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LzssSizesPlausible(c.stored, c.original), c.plausible) << c.stored << " -> " << c.original;
}

// Each decode starts from the ring the previous one left, in both decoders.
class LzssAgainstReference : public testing::Test {
 protected:
  // Both rings start at zero, because the decoder's ring is shared state that earlier tests leave
  // their tail in, and the reference starts from the ring it is given.
  void SetUp() override {
    std::memset(archiveRead.lzssRing, 0, sizeof archiveRead.lzssRing);
    reference_ = {};
  }

  // Returns what the decoder stored.
  std::vector<uint8_t> ExpectSame(const std::vector<uint8_t>& stored, size_t capacity, const std::string& what) {
    // The reference decodes the whole stream but keeps only `capacity` bytes, so it gives the
    // expected count and content for a cut output.
    const std::vector<uint8_t> expected = lzss_reference::Decode(stored.data(), stored.size(), capacity, reference_);
    // Sixty-four 0x5A guard bytes lie past the capacity the decoder is told about.
    std::vector<uint8_t> out(capacity + 64, 0x5A);
    const size_t n = DecodeLzssBytes(stored.data(), stored.size(), out.data(), capacity);
    EXPECT_EQ(n, expected.size()) << what;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin())) << what;
    // Nothing past what was stored is touched.
    EXPECT_TRUE(std::all_of(out.begin() + static_cast<long>(n), out.end(), [](uint8_t b) { return b == 0x5A; }))
        << what;
    // The rings must match even when output was cut or capacity was zero, so the decoder has to go
    // on updating the ring past what it stores.
    EXPECT_EQ(std::memcmp(archiveRead.lzssRing, reference_.bytes, sizeof archiveRead.lzssRing), 0) << what;
    // Every stored byte counts as read, including the bits of a last item too short to finish.
    EXPECT_EQ(archiveRead.lzssBytesRead, static_cast<int32_t>(stored.size())) << what;
    out.resize(n);
    return out;
  }

  // The file form through a temporary file read in blocks.
  void ExpectSameThroughFiles(const std::vector<uint8_t>& stored, const std::string& what) {
    // There is no output limit here, and the reference goes on from the ring ExpectSame left, as
    // the decoder goes on from its own.
    const std::vector<uint8_t> expected = lzss_reference::Decode(stored.data(), stored.size(), SIZE_MAX, reference_);
    FILE* in = std::tmpfile();
    FILE* out = std::tmpfile();
    ASSERT_TRUE(in && out);
    std::fwrite(stored.data(), 1, stored.size(), in);
    std::rewind(in);
    archiveRead.archiveFiles = {out, in};
    EXPECT_EQ(DecodeLzssToFile(static_cast<int32_t>(stored.size())), static_cast<int64_t>(expected.size())) << what;
    archiveRead.archiveFiles = {};
    std::rewind(out);
    // One byte more than expected, so a longer output shows up in the count.
    std::vector<uint8_t> written(expected.size() + 1);
    EXPECT_EQ(std::fread(written.data(), 1, written.size(), out), expected.size()) << what;
    written.resize(expected.size());
    EXPECT_TRUE(written == expected) << what;
    EXPECT_EQ(std::memcmp(archiveRead.lzssRing, reference_.bytes, sizeof archiveRead.lzssRing), 0) << what;
    std::fclose(in);
    std::fclose(out);
  }

  // The reference's ring, carried from call to call within a test as the decoder's ring is.
  lzss_reference::Ring reference_;
};

TEST_F(LzssAgainstReference, RandomStreamsMatchByteForByte) {
  // Random bits are random items: copies from every distance, also from the
  // ring before the output, and lengths of 2 to 17, ending at any bit.
  std::mt19937 random(24);
  // A fixed seed keeps the streams the same on each run; sizes run from empty through values near
  // multiples of eight and sixteen up to beyond 65535 bytes.
  for (size_t size : {0, 1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 64, 255, 1000, 4093, 30000, 70001}) {
    std::vector<uint8_t> stored(size);
    for (uint8_t& b : stored) b = static_cast<uint8_t>(random());
    // The most a stream may yield under the plausibility limit; a third of it, five and zero cut
    // the output at varied points.
    const size_t most = size * 11 + kLzssBufferSlack;
    for (size_t capacity : {most, most / 3, size_t{5}, size_t{0}})
      ExpectSame(stored, capacity, "random " + std::to_string(size) + " into " + std::to_string(capacity));
  }
  // Runs of copies one to fifteen bytes back, where a copy repeats itself.
  for (unsigned distance = 1; distance <= 17; ++distance) {
    BitWriter w;
    for (int i = 0; i < 40; ++i) w.Put(1, 1), w.Put(static_cast<uint32_t>('a' + i % 26), 8);
    // After 40 literals the write position is 279 & 0xFF = 23, and each copy writes 17 bytes, so
    // position w minus `distance` copies from `distance` bytes back; below 17, the copy reads
    // bytes it has just written.
    for (int i = 0; i < 300; ++i) w.Put(0, 1), w.Put((239 + 40 + 17 * i - distance) & 0xFF, 8), w.Put(15, 4);
    // 65536 is more than the 40 + 300 * 17 = 5140 bytes decoded, so nothing is cut.
    ExpectSame(w.bytes(), 1 << 16, "copies " + std::to_string(distance) + " back");
  }
}

TEST_F(LzssAgainstReference, DemoFilesRoundTripThroughBothForms) {
  const std::filesystem::path demo = std::filesystem::path(test_support::SourceDir()) / "demo";
  for (const char* name : {"0.txt", "night.bmp", "mask.bmp", "ami.bmp", "star.bmp"}) {
    std::ifstream file(demo / name, std::ios::binary);
    ASSERT_TRUE(file) << name;
    const std::vector<uint8_t> original((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The test encoder never copies from ring bytes an earlier decode left, so these streams
    // decode to the original whatever ring the decoders carry.
    const std::vector<uint8_t> stored = EncodeLzss(original);
    EXPECT_TRUE(ExpectSame(stored, original.size() + kLzssBufferSlack, name) == original) << name;
    // The file form continues from the ring the memory form left, checked against the reference
    // doing the same.
    ExpectSameThroughFiles(stored, name);
  }
}

}  // namespace
