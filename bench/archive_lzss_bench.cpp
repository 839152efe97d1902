// LZSS decode throughput of a 1 MiB member, reported with its ratio to a
// plain memcpy of the same output bytes on this machine ("vs_memcpy"), and
// zlib's inflate of the same text as the yardstick of a general decoder.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "archive/lzss_decoder.h"
#include "tests/archive/lzss_encoder.h"

namespace {

std::vector<uint8_t> SampleText() {
  // Script-like text: commands and Shift-JIS words drawn at random from a
  // small vocabulary with changing numbers; it packs to about half its size.
  static const char* const kWords[] = {
      "bg \"image\\back", ".jpg\",1\r\n", "mov %", ",%", " + ", "\r\n", "if %", " == ", " goto *",
      "\x82\xa0\x82\xa2\x82\xa4", "\x8e\x84\x82\xcd", "\x81\x41", "\x81\x42@\r\n", "ld c,\":a;chr\\", ".bmp\",2\r\n",
      "select \"", "\",*", "wait ", "print ", "dwave 0,\"voice\\"};
  std::vector<uint8_t> text;
  uint32_t seed = 2024;
  while (text.size() < (1u << 20)) {
    seed = seed * 1103515245 + 12345;
    const char* word = kWords[(seed >> 16) % (sizeof kWords / sizeof kWords[0])];
    text.insert(text.end(), word, word + std::strlen(word));
    if ((seed >> 8) & 1) text.push_back(static_cast<uint8_t>('0' + (seed >> 20) % 10));
  }
  text.resize(1u << 20);
  return text;
}

double MemcpySecondsPerCopy(std::vector<uint8_t>& to, const std::vector<uint8_t>& from) {
  constexpr int kRounds = 200;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

void BM_LzssDecode(benchmark::State& state) {
  static const std::vector<uint8_t> text = SampleText();
  static const std::vector<uint8_t> stored = EncodeLzss(text);
  std::vector<uint8_t> out(text.size() + 20);
  double decodeSeconds = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    size_t n = DecodeLzssBytes(stored.data(), stored.size(), out.data(), out.size());
    decodeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++rounds;
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  double memcpySeconds = MemcpySecondsPerCopy(out, text);
  state.counters["vs_memcpy"] = memcpySeconds / (decodeSeconds / static_cast<double>(rounds));
  state.counters["stored_ratio"] = static_cast<double>(stored.size()) / static_cast<double>(text.size());
}
BENCHMARK(BM_LzssDecode)->Unit(benchmark::kMillisecond);

// The same text deflated at the default level and inflated into the same buffer.
void BM_ZlibInflateSameText(benchmark::State& state) {
  static const std::vector<uint8_t> text = SampleText();
  std::vector<uint8_t> packed(compressBound(text.size()));
  uLongf packedSize = packed.size();
  if (compress2(packed.data(), &packedSize, text.data(), text.size(), Z_DEFAULT_COMPRESSION) != Z_OK) {
    state.SkipWithError("deflate failed");
    return;
  }
  std::vector<uint8_t> out(text.size() + 20);
  for (auto _ : state) {
    uLongf outSize = out.size();
    if (uncompress(out.data(), &outSize, packed.data(), packedSize) != Z_OK || outSize != text.size()) {
      state.SkipWithError("inflate failed");
      return;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.counters["stored_ratio"] = static_cast<double>(packedSize) / static_cast<double>(text.size());
}
BENCHMARK(BM_ZlibInflateSameText)->Unit(benchmark::kMillisecond);

}  // namespace
