// Negative and monochrome filters over composed screen areas: a linear pass
// over the pixel block for the whole screen, row by row for a part of it.
#include "graphics/kernels/screen_filters.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "graphics/kernels/blend_rows.h"
#include "graphics/kernels/byte_table_lookup.h"
#include "graphics/dib.h"
#include "graphics/multiply_table.h"

namespace {

constexpr int kNegativeBeforeTint = 1;
constexpr int kNegativeAfterTint = 2;

void InvertBytes(uint8_t* bytes, size_t count) {
  size_t i = 0;
#if defined(__x86_64__)
  const __m128i ones = _mm_set1_epi8(-1);
  for (; i + 16 <= count; i += 16) {
    auto* at = reinterpret_cast<__m128i*>(bytes + i);
    _mm_storeu_si128(at, _mm_xor_si128(_mm_loadu_si128(at), ones));
  }
#endif
  for (; i < count; ++i) bytes[i] = static_cast<uint8_t>(255 - bytes[i]);
}

// The grey level times each tint channel, looked up once per call; for the
// plain loop also the three tinted bytes of every sum of a pixel's bytes
// (grey = sum / 3), and a fourth that the loop overwrites.
constexpr int kPixelSums = 3 * 255 + 1;
struct TintTables {
  uint8_t blue[256], green[256], red[256];
  uint8_t bySum[kPixelSums][4];
};

void BuildTintTables(TintTables& tables, const ScreenFilterModes& modes, bool plainLoop) {
  const int blue = std::clamp<int32_t>(modes.tintBlue, 0, 255);
  const int green = std::clamp<int32_t>(modes.tintGreen, 0, 255);
  const int red = std::clamp<int32_t>(modes.tintRed, 0, 255);
  for (int g = 0; g < 256; ++g) {
    tables.blue[g] = MultiplyByTable(g, blue);
    tables.green[g] = MultiplyByTable(g, green);
    tables.red[g] = MultiplyByTable(g, red);
  }
  if (!plainLoop) return;
  for (int sum = 0; sum < kPixelSums; ++sum) {
    const int g = sum / 3;
    tables.bySum[sum][0] = tables.blue[g];
    tables.bySum[sum][1] = tables.green[g];
    tables.bySum[sum][2] = tables.red[g];
    tables.bySum[sum][3] = 0;
  }
}

bool vectorFiltersAllowed = true;

#if defined(__SSE2__)
// The vector forms tint 16-byte lanes of output (shuffles stay within a
// lane). Each lane's grey levels are summed where the bytes already lie: the
// lane's source window starts at the first pixel that touches the lane, so its
// six pixels sit at fixed byte offsets, and the window and the window two
// bytes on give each pixel's sum in a 16-bit lane of its own (words 0, 1, 3,
// 4, 6, 7; 2 and 5 unused). The sums are divided by 3 exactly (s / 3 = s *
// 21846 >> 16 for s <= 765), spread to the 16-bit lanes of the output bytes,
// and each takes its channel's tint with one multiply that gives the table's
// values exactly.
#define OMBREL_SSE2_TINT 1
constexpr int kWindowPixels = 6;
constexpr int kSumWord[kWindowPixels] = {0, 1, 3, 4, 6, 7};

// The first pixel touching lane l (bytes 16 l to 16 l + 15) of a block; its
// first byte starts the lane's window.
constexpr int FirstPixel(int lane) { return 16 * lane / 3; }
// The sum word of the pixel under byte 16 l + i of lane l.
constexpr int SumWordOf(int lane, int i) { return kSumWord[(16 * lane + i) / 3 - FirstPixel(lane)]; }

// Byte weights of the window (`second`: the window two bytes on). A pixel
// whose word starts at its first byte (even ones) adds the word and the next
// window's first byte; an odd one the word's second byte and the next
// window's pair.
constexpr std::array<int8_t, 16> SumWeights(bool second) {
  std::array<int8_t, 16> weights{};
  for (int j = 0; j < kWindowPixels; ++j) {
    const int word = kSumWord[j];
    const bool even = j % 2 == 0;
    weights[2 * word] = static_cast<int8_t>(second || even);
    weights[2 * word + 1] = static_cast<int8_t>(second ? !even : 1);
  }
  return weights;
}

// The multiplier of a tint t: for t below 255, floor(g * M / 65536) with M =
// ceil(65536 t / 255) is T[g][t] for every g, the error staying below 1/256
// where the fraction of g t / 255 is at most 254/255; T[g][255] = g is
// floor(256 g * 256 / 65536), so those lanes hold the grey in their high byte
// and multiply by 256.
constexpr uint16_t TintMultiplier(int t) { return static_cast<uint16_t>(t == 255 ? 256 : (t * 65536 + 254) / 255); }

// SSE2, which every x86-64 has, has no byte shuffle: sixteen pixels (three
// lanes) at a time, the window bytes are picked with shifts and masks, and the
// grey lanes are spread by word shuffles (one of 32-bit pairs, then one in each
// half), whose patterns are worked out here.
struct WordSpread {
  int pairs, low, high;  // the immediates of the three shuffles
};
constexpr WordSpread FindWordSpread(int lane, int h) {
  int word[8] = {};
  for (int k = 0; k < 8; ++k) word[k] = SumWordOf(lane, 8 * h + k);
  for (int pairs = 0; pairs < 256; ++pairs) {
    // Words 4 half to 4 half + 3 after the pair shuffle come from 32-bit
    // pairs (pairs >> 4 half) & 3 and (pairs >> (4 half + 2)) & 3.
    WordSpread spread{pairs, 0, 0};
    bool found = true;
    for (int k = 0; k < 8 && found; ++k) {
      const int half = k / 4;
      const int first = (pairs >> (4 * half)) & 3, second = (pairs >> (4 * half + 2)) & 3;
      int at = -1;
      if (word[k] / 2 == first) at = word[k] % 2;
      else if (word[k] / 2 == second) at = 2 + word[k] % 2;
      found = at >= 0;
      (half == 0 ? spread.low : spread.high) |= (found ? at : 0) << (2 * (k % 4));
    }
    if (found) return spread;
  }
  return {-1, 0, 0};
}
struct WordSpreads {
  WordSpread of[3][2];
};
constexpr WordSpreads kWordSpreads = [] {
  WordSpreads s{};
  for (int lane = 0; lane < 3; ++lane)
    for (int h = 0; h < 2; ++h) s.of[lane][h] = FindWordSpread(lane, h);
  return s;
}();
static_assert(kWordSpreads.of[0][0].pairs >= 0 && kWordSpreads.of[0][1].pairs >= 0 &&
              kWordSpreads.of[1][0].pairs >= 0 && kWordSpreads.of[1][1].pairs >= 0 &&
              kWordSpreads.of[2][0].pairs >= 0 && kWordSpreads.of[2][1].pairs >= 0);

// 0x00FF on the words where the window's (`second`: the next window's) byte
// `high` is summed.
constexpr std::array<uint16_t, 8> SumMask(bool second, bool high) {
  std::array<uint16_t, 8> mask{};
  const std::array<int8_t, 16> weights = SumWeights(second);
  for (int w = 0; w < 8; ++w) mask[w] = weights[2 * w + high] ? 0x00FF : 0;
  return mask;
}
struct Sse2TintConstants {
  alignas(16) std::array<uint16_t, 8> firstLow = SumMask(false, false), secondHigh = SumMask(true, true);
};
constexpr Sse2TintConstants kSse2Tint{};

inline __m128i LoadLane(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

// The shuffles' immediates arrive as template arguments, which unoptimised
// builds also see as constants.
template <int kPairs, int kLow, int kHigh>
inline __m128i ShuffleWords(__m128i grey) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_shuffle_epi32(grey, kPairs), kLow), kHigh);
}

template <int kLane, int kHalf>
inline __m128i SpreadWords(__m128i grey) {
  constexpr WordSpread s = kWordSpreads.of[kLane][kHalf];
  return ShuffleWords<s.pairs, s.low, s.high>(grey);
}

// The tinted bytes of lane l of a 48-byte block; `scale` (1, or 256 for a
// channel whose tint is 255) and `tint` hold each output byte's factors.
template <int kLane, bool kAnyFull>
inline __m128i TintedLaneSse2(const uint8_t* block, const __m128i (&scale)[2], const __m128i (&tint)[2]) {
  const uint8_t* at = block + 3 * FirstPixel(kLane);
  const __m128i window = LoadLane(at), next = LoadLane(at + 2);
  // Every used word sums its window's high byte and the next window's low
  // byte, and one more: the window's low byte (even pixels) or the next
  // window's high byte (odd ones).
  const __m128i common = _mm_add_epi16(_mm_srli_epi16(window, 8), _mm_and_si128(next, _mm_set1_epi16(0xFF)));
  const __m128i firstLow = _mm_and_si128(window, LoadLane(kSse2Tint.firstLow.data()));
  const __m128i secondHigh = _mm_and_si128(_mm_srli_epi16(next, 8), LoadLane(kSse2Tint.secondHigh.data()));
  const __m128i sums = _mm_add_epi16(common, _mm_add_epi16(firstLow, secondHigh));
  const __m128i grey = _mm_mulhi_epu16(sums, _mm_set1_epi16(21846));
  __m128i half[2] = {SpreadWords<kLane, 0>(grey), SpreadWords<kLane, 1>(grey)};
  for (int h = 0; h < 2; ++h) {
    if (kAnyFull) half[h] = _mm_mullo_epi16(half[h], scale[h]);
    half[h] = _mm_mulhi_epu16(half[h], tint[h]);
  }
  return _mm_packus_epi16(half[0], half[1]);
}

template <bool kAnyFull>
size_t TintBlocksSse2(uint8_t* pixels, size_t count, const int (&channelTint)[3]) {
  __m128i scale[3][2], tint[3][2];
  for (int lane = 0; lane < 3; ++lane)
    for (int h = 0; h < 2; ++h) {
      alignas(16) uint16_t factor[8], multiplier[8];
      for (int k = 0; k < 8; ++k) {
        const int t = channelTint[(16 * lane + 8 * h + k) % 3];
        factor[k] = t == 255 ? 256 : 1;
        multiplier[k] = TintMultiplier(t);
      }
      scale[lane][h] = _mm_load_si128(reinterpret_cast<const __m128i*>(factor));
      tint[lane][h] = _mm_load_si128(reinterpret_cast<const __m128i*>(multiplier));
    }
  size_t done = 0;
  for (; done + 16 <= count; done += 16, pixels += 48) {
    // Every window lies inside the block, and all are read before any store.
    const __m128i out0 = TintedLaneSse2<0, kAnyFull>(pixels, scale[0], tint[0]);
    const __m128i out1 = TintedLaneSse2<1, kAnyFull>(pixels, scale[1], tint[1]);
    const __m128i out2 = TintedLaneSse2<2, kAnyFull>(pixels, scale[2], tint[2]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), out0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 16), out1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 32), out2);
  }
  return done;
}

size_t TintPixelsSse2(uint8_t* pixels, size_t count, int blue, int green, int red) {
  const int channelTint[3] = {blue, green, red};
  if (blue == 255 || green == 255 || red == 255) return TintBlocksSse2<true>(pixels, count, channelTint);
  return TintBlocksSse2<false>(pixels, count, channelTint);
}
#endif

#if defined(__x86_64__)
// The AVX2 form: thirty-two pixels (96 bytes, six lanes) at a time, the
// windows summed by two multiply-adds and the grey lanes spread by byte
// shuffles.
using ShuffleMask = std::array<int8_t, 16>;
constexpr int8_t kZeroByte = -1;
constexpr int kTintLanes = 6;

// Output bytes 8 h to 8 h + 7 of lane l (h = 0, 1), each as the grey lane of
// its pixel: as the lane itself, or, for a channel whose tint is 255
// (`full`), moved to the lane's high byte.
constexpr ShuffleMask SpreadGrey(int lane, int h, const bool (&full)[3]) {
  ShuffleMask mask{};
  for (int k = 0; k < 8; ++k) {
    const int8_t word = static_cast<int8_t>(2 * SumWordOf(lane, 8 * h + k));
    const bool high = full[(16 * lane + 8 * h + k) % 3];
    mask[2 * k] = high ? kZeroByte : word;
    mask[2 * k + 1] = high ? word : kZeroByte;
  }
  return mask;
}

#define OMBREL_TINT_AVX2 __attribute__((target("avx2"), always_inline)) inline

OMBREL_TINT_AVX2 __m256i Lanes(const ShuffleMask& low, const ShuffleMask& high) {
  return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(high.data()),
                             reinterpret_cast<const __m128i*>(low.data()));
}
// The windows of lanes l and l + 1 (l even), `from` bytes on: each read as
// 16 bytes into both halves (a plain load), and the halves joined.
OMBREL_TINT_AVX2 __m256i Windows(const uint8_t* block, int lane, int from) {
  const __m128i* low = reinterpret_cast<const __m128i*>(block + 3 * FirstPixel(lane) + from);
  const __m128i* high = reinterpret_cast<const __m128i*>(block + 3 * FirstPixel(lane + 1) + from);
  return _mm256_blend_epi32(_mm256_broadcastsi128_si256(_mm_loadu_si128(low)),
                            _mm256_broadcastsi128_si256(_mm_loadu_si128(high)), 0xF0);
}

// The 32 bytes of lanes 2 r and 2 r + 1 from their windows.
struct TintPair {
  __m256i spread[2], tint[2];
};
OMBREL_TINT_AVX2 __m256i TintedLanes(const uint8_t* block, int lane, const TintPair& pair, __m256i first,
                                     __m256i second, __m256i third) {
  const __m256i sums = _mm256_add_epi16(_mm256_maddubs_epi16(Windows(block, lane, 0), first),
                                        _mm256_maddubs_epi16(Windows(block, lane, 2), second));
  const __m256i grey = _mm256_mulhi_epu16(sums, third);
  return _mm256_packus_epi16(_mm256_mulhi_epu16(_mm256_shuffle_epi8(grey, pair.spread[0]), pair.tint[0]),
                             _mm256_mulhi_epu16(_mm256_shuffle_epi8(grey, pair.spread[1]), pair.tint[1]));
}

__attribute__((target("avx2"))) size_t TintPixelsAvx2(uint8_t* pixels, size_t count, int blue, int green, int red) {
  const int channelTint[3] = {blue, green, red};
  const bool full[3] = {blue == 255, green == 255, red == 255};
  TintPair pairs[kTintLanes / 2];
  for (int r = 0; r < kTintLanes / 2; ++r)
    for (int h = 0; h < 2; ++h) {
      pairs[r].spread[h] = Lanes(SpreadGrey(2 * r, h, full), SpreadGrey(2 * r + 1, h, full));
      alignas(32) uint16_t multiplier[16];
      for (int j = 0; j < 16; ++j) {
        multiplier[j] = TintMultiplier(channelTint[(32 * r + 16 * (j / 8) + 8 * h + j % 8) % 3]);
      }
      pairs[r].tint[h] = _mm256_load_si256(reinterpret_cast<const __m256i*>(multiplier));
    }
  static constexpr std::array<int8_t, 16> kFirst = SumWeights(false), kSecond = SumWeights(true);
  const __m256i first = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kFirst.data())));
  const __m256i second =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kSecond.data())));
  const __m256i third = _mm256_set1_epi16(21846);
  size_t done = 0;
  for (; done + 32 <= count; done += 32, pixels += 96) {
    // Every window lies inside the block, and all are read before any store.
    const __m256i out0 = TintedLanes(pixels, 0, pairs[0], first, second, third);
    const __m256i out1 = TintedLanes(pixels, 2, pairs[1], first, second, third);
    const __m256i out2 = TintedLanes(pixels, 4, pairs[2], first, second, third);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels), out0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + 32), out1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + 64), out2);
  }
  return done;
}

// Sixty-four pixels (192 bytes) at a time with byte permutes across the whole
// register: each pixel is spread into a 32-bit lane and its channels summed by
// one dot product, the sums packed and divided by 3 (s * 21846 >> 16), the
// tints looked up in the tables themselves, and the three tinted planes woven
// straight into the output registers.
using WideMask = std::array<uint8_t, 64>;

// Spread register i (0..3): lane m holds the bytes of pixel 16i + m from the
// register pair the pixel lies in (a|b for i < 2, b|c after).
constexpr WideMask SpreadMask(int i) {
  WideMask mask{};
  const int base = i < 2 ? 0 : 64;
  for (int m = 0; m < 16; ++m)
    for (int c = 0; c < 4; ++c) mask[4 * m + c] = static_cast<uint8_t>(48 * i + 3 * m + std::min(c, 2) - base);
  return mask;
}
// Two 32-to-16 and one 16-to-8 in-lane packs leave byte P holding the pixel below.
constexpr int PackedPixel(int p) { return 16 * ((p % 16) / 4) + 4 * (p / 16) + p % 4; }
constexpr int PackedPosition(int pixel) {
  for (int p = 0; p < 64; ++p)
    if (PackedPixel(p) == pixel) return p;
  return -1;
}
// Output register k's byte p from the blue (0-63) or green (64-127) plane...
constexpr WideMask WeaveBlueGreen(int k) {
  WideMask mask{};
  for (int p = 0; p < 64; ++p) {
    const int q = 64 * k + p;
    mask[p] = static_cast<uint8_t>(PackedPosition(q / 3) + (q % 3 == 1 ? 64 : 0));
  }
  return mask;
}
// ...or from the red plane where the byte is red.
constexpr WideMask WeaveRed(int k) {
  WideMask mask{};
  for (int p = 0; p < 64; ++p) mask[p] = static_cast<uint8_t>(PackedPosition((64 * k + p) / 3));
  return mask;
}
constexpr uint64_t RedBytes(int k) {
  uint64_t bits = 0;
  for (int p = 0; p < 64; ++p)
    if ((64 * k + p) % 3 == 2) bits |= uint64_t{1} << p;
  return bits;
}
struct WideMasks {
  WideMask spread[4] = {SpreadMask(0), SpreadMask(1), SpreadMask(2), SpreadMask(3)};
  WideMask blueGreen[3] = {WeaveBlueGreen(0), WeaveBlueGreen(1), WeaveBlueGreen(2)};
  WideMask red[3] = {WeaveRed(0), WeaveRed(1), WeaveRed(2)};
};
constexpr WideMasks kWide{};

#define OMBREL_TINT512_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vnni")))

OMBREL_TINT512_TARGET inline __m512i LoadWide(const WideMask& mask) { return _mm512_loadu_si512(mask.data()); }

OMBREL_TINT512_TARGET size_t TintPixelsAvx512(uint8_t* pixels, size_t count, const TintTables& tables) {
  const ByteTable blue = LoadByteTable(tables.blue), green = LoadByteTable(tables.green),
                  red = LoadByteTable(tables.red);
  const __m512i spread0 = LoadWide(kWide.spread[0]), spread1 = LoadWide(kWide.spread[1]),
                spread2 = LoadWide(kWide.spread[2]), spread3 = LoadWide(kWide.spread[3]);
  const __m512i bg0 = LoadWide(kWide.blueGreen[0]), bg1 = LoadWide(kWide.blueGreen[1]),
                bg2 = LoadWide(kWide.blueGreen[2]);
  const __m512i r0 = LoadWide(kWide.red[0]), r1 = LoadWide(kWide.red[1]), r2 = LoadWide(kWide.red[2]);
  const __mmask64 red0 = RedBytes(0), red1 = RedBytes(1), red2 = RedBytes(2);
  // Weights 1, 1, 1, 0: the spread lanes' fourth byte repeats red and is not summed.
  const __m512i weights = _mm512_set1_epi32(0x00010101), zero = _mm512_setzero_si512();
  const __m512i third = _mm512_set1_epi16(21846);
  size_t done = 0;
  for (; done + 64 <= count; done += 64, pixels += 192) {
    const __m512i a = _mm512_loadu_si512(pixels), b = _mm512_loadu_si512(pixels + 64),
                  c = _mm512_loadu_si512(pixels + 128);
    const __m512i s0 = _mm512_dpbusd_epi32(zero, _mm512_permutex2var_epi8(a, spread0, b), weights);
    const __m512i s1 = _mm512_dpbusd_epi32(zero, _mm512_permutex2var_epi8(a, spread1, b), weights);
    const __m512i s2 = _mm512_dpbusd_epi32(zero, _mm512_permutex2var_epi8(b, spread2, c), weights);
    const __m512i s3 = _mm512_dpbusd_epi32(zero, _mm512_permutex2var_epi8(b, spread3, c), weights);
    const __m512i grey = _mm512_packus_epi16(_mm512_mulhi_epu16(_mm512_packus_epi32(s0, s1), third),
                                             _mm512_mulhi_epu16(_mm512_packus_epi32(s2, s3), third));
    const __m512i pb = LookUp(blue, grey), pg = LookUp(green, grey), pr = LookUp(red, grey);
    _mm512_storeu_si512(pixels, _mm512_mask_permutexvar_epi8(_mm512_permutex2var_epi8(pb, bg0, pg), red0, r0, pr));
    _mm512_storeu_si512(pixels + 64,
                        _mm512_mask_permutexvar_epi8(_mm512_permutex2var_epi8(pb, bg1, pg), red1, r1, pr));
    _mm512_storeu_si512(pixels + 128,
                        _mm512_mask_permutexvar_epi8(_mm512_permutex2var_epi8(pb, bg2, pg), red2, r2, pr));
  }
  return done;
}

// The permute kernels follow the blend kernels' choice, so one switch holds
// every AVX-512 path back in tests and benchmarks.
bool CpuHasVnni() {
  static const bool vnni = __builtin_cpu_supports("avx512vnni");
  return vnni;
}
bool UseAvx512Tint() { return CpuHasVnni() && BlendKernelsUseAvx512Vbmi(); }

#endif

// Each pixel's three bytes come from one table entry, written as four bytes
// at once: the fourth, the next pixel's first, is read before the store and
// written again in the next step.
void TintPixelsPlain(uint8_t* pixels, size_t count, const TintTables& tables) {
  if (count == 0) return;
  int sum = pixels[0] + pixels[1] + pixels[2];
  for (size_t i = 1; i < count; ++i, pixels += 3) {
    const uint8_t* tinted = tables.bySum[sum];
    sum = pixels[3] + pixels[4] + pixels[5];
    std::memcpy(pixels, tinted, 4);
  }
  std::memcpy(pixels, tables.bySum[sum], 3);
}

void TintPixels(uint8_t* pixels, size_t count, const TintTables& tables) {
  // The tables hold T[g][tint]; their entry at 255 is the tint itself.
  [[maybe_unused]] const int blue = tables.blue[255], green = tables.green[255], red = tables.red[255];
#if defined(__x86_64__)
  if (vectorFiltersAllowed && UseAvx512Tint()) {
    const size_t done = TintPixelsAvx512(pixels, count, tables);
    pixels += done * 3;
    count -= done;
  }
  if (vectorFiltersAllowed && BlendKernelsUseAvx2()) {
    const size_t done = TintPixelsAvx2(pixels, count, blue, green, red);
    pixels += done * 3;
    count -= done;
  }
#endif
#if OMBREL_SSE2_TINT
  const size_t done = TintPixelsSse2(pixels, count, blue, green, red);
  pixels += done * 3;
  count -= done;
#endif
  TintPixelsPlain(pixels, count, tables);
}

// Whether runs of this many pixels leave pixels to the plain loop: every
// vector form leaves fewer than its step, and the last, SSE2, step is 16.
bool PlainTintRuns(size_t runPixels) {
#if OMBREL_SSE2_TINT
  return runPixels % 16 != 0;
#else
  return runPixels > 0;
#endif
}

}  // namespace

void UseVectorScreenFilters(bool allowed) { vectorFiltersAllowed = allowed; }

bool ProcessorRunsScreenFilters(BlendKernels level) {
#if defined(__x86_64__)
  if (level >= BlendKernels::kAvx512Vbmi && !CpuHasVnni()) return false;
#endif
  return ProcessorRunsBlendKernels(level);
}

void FilterScreenArea(Dib* surface, int left, int top, int width, int height, const ScreenFilterModes& modes) {
  if (modes.negaMode == 0 && modes.monoMode == 0) return;
  if (surface == nullptr || !surface->HasBitmap() || surface->BitCount() != 24) return;
  left = std::max(left, 0);
  top = std::max(top, 0);
  width = std::min(width, surface->width - left);
  height = std::min(height, surface->height - top);
  if (width < 1 || height < 1) return;

  const size_t stride = static_cast<size_t>(surface->Stride());
  // Without row padding the whole bitmap is one run of pixels.
  const bool onePass = left == 0 && top == 0 && width == surface->width && height == surface->height &&
                       stride == static_cast<size_t>(width) * 3;
  const size_t runs = onePass ? 1 : static_cast<size_t>(height);
  const size_t runPixels = onePass ? static_cast<size_t>(width) * height : static_cast<size_t>(width);
  TintTables tables;
  if (modes.monoMode) BuildTintTables(tables, modes, PlainTintRuns(runPixels));
  for (size_t run = 0; run < runs; ++run) {
    uint8_t* start = onePass ? surface->bits : surface->RowFromTop(top + static_cast<int>(run)) + left * 3;
    if (modes.negaMode == kNegativeBeforeTint) InvertBytes(start, runPixels * 3);
    if (modes.monoMode) TintPixels(start, runPixels, tables);
    if (modes.negaMode == kNegativeAfterTint) InvertBytes(start, runPixels * 3);
  }
}
