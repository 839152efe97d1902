// LZSS decoding against hand-made streams: literals, overlapping copies, the
// ring carried between decodes, the byte budget and the bounded memory form.
#include "archive/lzss_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archive/archive_files.h"
#include "tests/archive/lzss_encoder.h"

namespace {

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
  const Case cases[] = {
      {"nothing stored", {}, ""},
      {"literal A then a copy of five from 239", {0xA0, 0xBB, 0xCC}, std::string(6, 'A')},
      {"literal B then an overlapping copy of 17", {0xA1, 0x3B, 0xFC}, std::string(18, 'B')},
      {"copy from the untouched ring gives spaces", {0x00, 0x18}, std::string(5, ' ')},
      {"a copy cut short is dropped", {0xA0, 0xBB}, "A"},
      {"a literal cut short is dropped", {0xA0}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.stored), c.expected) << c.what;
}

TEST(LzssDecoder, RingTailCarriesOverAndTheRestIsRefilled) {
  // 18 B's fill positions 239..255 and wrap onto position 0.
  ASSERT_EQ(Decode({0xA1, 0x3B, 0xFC}), std::string(18, 'B'));
  // Copy two from 239 (kept), then two from 0 (spaces again).
  BitWriter w;
  w.Put(0, 1), w.Put(239, 8), w.Put(0, 4);
  w.Put(0, 1), w.Put(0, 8), w.Put(0, 4);
  EXPECT_EQ(Decode(w.bytes()), "BB  ");
}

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
  const uint8_t bytes[] = {0xFF, 0xA0, 0xBB, 0xCC, 0xA1, 0x3B, 0xFC};
  std::fwrite(bytes, 1, sizeof bytes, in);
  archiveFiles = {out, in};

  std::fseek(in, 1, SEEK_SET);
  EXPECT_EQ(DecodeLzssToFile(3), 6);
  std::rewind(out);
  char written[16] = {};
  EXPECT_EQ(std::fread(written, 1, sizeof written, out), 6u);
  EXPECT_EQ(std::string(written), "AAAAAA");

  std::fseek(in, 1, SEEK_SET);
  uint8_t buffer[32];
  EXPECT_EQ(DecodeLzssToMemory(buffer, sizeof buffer, 3), 6u);
  EXPECT_EQ(DecodeLzssToMemory(buffer, sizeof buffer, 0), 0u);
  archiveFiles = {};
  std::fclose(in);
  std::fclose(out);
}

TEST(LzssDecoder, EncoderRoundTrip) {
  std::vector<uint8_t> text;
  for (int i = 0; i < 5000; ++i) text.push_back(static_cast<uint8_t>("the ring of 256 bytes "[i % 22] + (i / 700)));
  std::vector<uint8_t> stored = EncodeLzss(text);
  EXPECT_LT(stored.size(), text.size() / 2);
  EXPECT_EQ(Decode(stored, text.size() + 20), std::string(text.begin(), text.end()));
}

TEST(LzssDecoder, DeclaredSizesOutsideWhatAStreamCanYieldAreRefused) {
  struct Case {
    int32_t stored, original;
    bool plausible;
  };
  const Case cases[] = {
      {3, 6, true}, {0, 20, true}, {0, 21, false}, {100, 1120, true}, {100, 1121, false},
      {-1, 0, false}, {10, -1, false}, {INT32_MAX, INT32_MAX, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LzssSizesPlausible(c.stored, c.original), c.plausible) << c.stored << " -> " << c.original;
}

}  // namespace
