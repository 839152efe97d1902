// Negative and monochrome filters over composed screen areas: a linear pass
// over the pixel block for the whole screen, row by row for a part of it.
#include "graphics/screen_filters.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "graphics/blend_rows.h"
#include "graphics/byte_table_lookup.h"
#include "graphics/dib.h"
#include "graphics/multiply_table.h"

int32_t negaMode = 0;
int32_t monoMode = 0;
int32_t monoTintBlue = 0;
int32_t monoTintGreen = 0;
int32_t monoTintRed = 0;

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

void BuildTintTables(TintTables& tables, bool plainLoop) {
  const int blue = std::clamp<int32_t>(monoTintBlue, 0, 255);
  const int green = std::clamp<int32_t>(monoTintGreen, 0, 255);
  const int red = std::clamp<int32_t>(monoTintRed, 0, 255);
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

#if defined(__x86_64__)
// Thirty-two pixels (96 bytes) at a time, as two blocks of 16 pixels, one in
// each 128-bit half of the registers (shuffles stay within a half). Each
// pixel's sum is gathered into a 16-bit lane (blue and green as a byte pair
// summed by one multiply-add, red beside them), divided by 3 exactly (s / 3 =
// s * 21846 >> 16 for s <= 765), and the grey levels are spread straight to
// the 16-bit lanes of the output bytes, where each takes its channel's tint
// with one multiply that gives the table's values exactly.
using ShuffleMask = std::array<int8_t, 16>;
constexpr int8_t kZeroByte = -1;

// Byte positions of a 48-byte block (or -1) as the shuffle of its register
// `part` (bytes 16 part to 16 part + 15): -1 where the byte lies elsewhere.
constexpr ShuffleMask FromPart(const std::array<int, 16>& positions, int part) {
  ShuffleMask mask{};
  for (int j = 0; j < 16; ++j) {
    const int at = positions[j] - 16 * part;
    mask[j] = static_cast<int8_t>(positions[j] >= 0 && at >= 0 && at < 16 ? at : kZeroByte);
  }
  return mask;
}
// Pixels 8 half to 8 half + 7 as 16-bit lanes: blue and green (`pair`), or
// red and a zero byte.
constexpr std::array<int, 16> SumBytes(int half, bool pair) {
  std::array<int, 16> positions{};
  for (int k = 0; k < 8; ++k) {
    const int pixel = 8 * half + k;
    positions[2 * k] = 3 * pixel + (pair ? 0 : 2);
    positions[2 * k + 1] = pair ? 3 * pixel + 1 : -1;
  }
  return positions;
}
// Output bytes 8 h to 8 h + 7 of a block, each the grey lane of its pixel in
// the 16-bit grey of pixels 0-7 (h < 3) or 8-15: as the lane itself, or, for
// a channel whose tint is 255 (`full`), moved to the lane's high byte.
constexpr ShuffleMask SpreadGrey(int h, const bool (&full)[3]) {
  ShuffleMask mask{};
  for (int j = 0; j < 8; ++j) {
    const int word = (8 * h + j) / 3 % 8;
    const bool high = full[(8 * h + j) % 3];
    mask[2 * j] = high ? kZeroByte : static_cast<int8_t>(2 * word);
    mask[2 * j + 1] = high ? static_cast<int8_t>(2 * word) : kZeroByte;
  }
  return mask;
}
struct TintMasks {
  // [half][pair or red][part]: the lanes of pixels 0-7 lie in parts 0 and 1,
  // of pixels 8-15 in parts 1 and 2.
  ShuffleMask sum[2][2][2];
};
constexpr TintMasks kTintMasks = [] {
  TintMasks m{};
  for (int half = 0; half < 2; ++half)
    for (int pair = 0; pair < 2; ++pair)
      for (int k = 0; k < 2; ++k) m.sum[half][pair][k] = FromPart(SumBytes(half, pair == 0), half + k);
  return m;
}();

#define OMBREL_TINT_AVX2 __attribute__((target("avx2"), always_inline)) inline

OMBREL_TINT_AVX2 __m256i Mask(const ShuffleMask& mask) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask.data())));
}

// A tint as one multiply: for t below 255, floor(g * M / 65536) with M =
// ceil(65536 t / 255) is T[g][t] for every g, the error staying below 1/256
// where the fraction of g t / 255 is at most 254/255; T[g][255] = g is
// floor(256 g * 256 / 65536), so those lanes hold the grey in their high byte
// and multiply by 256.
OMBREL_TINT_AVX2 __m256i TintLane(__m256i grey, __m256i multiplier) { return _mm256_mulhi_epu16(grey, multiplier); }

// The sums of pixels 0-7 (half 0) or 8-15 of each block, from the block's
// registers `first` and `second` (parts half and half + 1).
OMBREL_TINT_AVX2 __m256i PixelSums(__m256i first, __m256i second, const __m256i (&masks)[2][2]) {
  const __m256i pair =
      _mm256_or_si256(_mm256_shuffle_epi8(first, masks[0][0]), _mm256_shuffle_epi8(second, masks[0][1]));
  const __m256i red =
      _mm256_or_si256(_mm256_shuffle_epi8(first, masks[1][0]), _mm256_shuffle_epi8(second, masks[1][1]));
  return _mm256_add_epi16(_mm256_maddubs_epi16(pair, _mm256_set1_epi8(1)), red);
}

// Sixteen output bytes of each block: two runs of eight, their grey levels
// spread from `first` and `second` and tinted.
OMBREL_TINT_AVX2 __m256i TintedBytes(__m256i first, __m256i second, __m256i spreadFirst, __m256i spreadSecond,
                                     __m256i tintFirst, __m256i tintSecond) {
  return _mm256_packus_epi16(TintLane(_mm256_shuffle_epi8(first, spreadFirst), tintFirst),
                             TintLane(_mm256_shuffle_epi8(second, spreadSecond), tintSecond));
}

__attribute__((target("avx2"))) size_t TintPixelsAvx2(uint8_t* pixels, size_t count, int blue, int green, int red) {
  __m256i sumMasks[2][2][2], spread[6];
  for (int half = 0; half < 2; ++half)
    for (int pair = 0; pair < 2; ++pair)
      for (int k = 0; k < 2; ++k) sumMasks[half][pair][k] = Mask(kTintMasks.sum[half][pair][k]);
  const int channelTint[3] = {blue, green, red};
  const bool full[3] = {blue == 255, green == 255, red == 255};
  for (int h = 0; h < 6; ++h) spread[h] = Mask(SpreadGrey(h, full));
  // Output bytes 8 h on start at channel 8 h % 3: 0, 2, 1, 0, 2, 1.
  __m256i tint[3];
  for (int h = 0; h < 3; ++h) {
    alignas(32) uint16_t multiplier[16];
    for (int j = 0; j < 16; ++j) {
      const int t = channelTint[(8 * h + j % 8) % 3];
      multiplier[j] = static_cast<uint16_t>(t == 255 ? 256 : (t * 65536 + 254) / 255);
    }
    tint[h] = _mm256_load_si256(reinterpret_cast<const __m256i*>(multiplier));
  }
  const __m256i third = _mm256_set1_epi16(21846);
  size_t done = 0;
  for (; done + 32 <= count; done += 32, pixels += 96) {
    // Memory holds blocks A and B as A0 A1 A2 B0 B1 B2 (16 bytes each);
    // register k gets Ak in its low half and Bk in its high one.
    const __m256i l0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
    const __m256i l1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + 32));
    const __m256i l2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + 64));
    const __m256i a = _mm256_blend_epi32(l0, l1, 0xF0), b = _mm256_permute2x128_si256(l0, l2, 0x21),
                  c = _mm256_blend_epi32(l1, l2, 0xF0);
    const __m256i greyLow = _mm256_mulhi_epu16(PixelSums(a, b, sumMasks[0]), third);
    const __m256i greyHigh = _mm256_mulhi_epu16(PixelSums(b, c, sumMasks[1]), third);
    // Output bytes 0-15, 16-31 and 32-47 of each block.
    const __m256i out0 = TintedBytes(greyLow, greyLow, spread[0], spread[1], tint[0], tint[1]);
    const __m256i out1 = TintedBytes(greyLow, greyHigh, spread[2], spread[3], tint[2], tint[0]);
    const __m256i out2 = TintedBytes(greyHigh, greyHigh, spread[4], spread[5], tint[1], tint[2]);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels), _mm256_permute2x128_si256(out0, out1, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + 32), _mm256_blend_epi32(out2, out0, 0xF0));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + 64), _mm256_permute2x128_si256(out1, out2, 0x31));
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
bool UseAvx512Tint() {
  static const bool vnni = __builtin_cpu_supports("avx512vnni");
  return vnni && BlendKernelsUseAvx512Vbmi();
}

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
#if defined(__x86_64__)
  // The tables hold T[g][tint]; their entry at 255 is the tint itself.
  const int blue = tables.blue[255], green = tables.green[255], red = tables.red[255];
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
  TintPixelsPlain(pixels, count, tables);
}

// Whether runs of this many pixels leave pixels to the plain loop.
bool PlainTintRuns(size_t runPixels) {
#if defined(__x86_64__)
  if (vectorFiltersAllowed && BlendKernelsUseAvx2()) return runPixels % 32 != 0;
#endif
  return runPixels > 0;
}

}  // namespace

void UseVectorScreenFilters(bool allowed) { vectorFiltersAllowed = allowed; }

void ApplyScreenFilters(Dib* surface, int left, int top, int width, int height) {
  if (negaMode == 0 && monoMode == 0) return;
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
  if (monoMode) BuildTintTables(tables, PlainTintRuns(runPixels));
  for (size_t run = 0; run < runs; ++run) {
    uint8_t* start = onePass ? surface->bits : surface->RowFromTop(top + static_cast<int>(run)) + left * 3;
    if (negaMode == kNegativeBeforeTint) InvertBytes(start, runPixels * 3);
    if (monoMode) TintPixels(start, runPixels, tables);
    if (negaMode == kNegativeAfterTint) InvertBytes(start, runPixels * 3);
  }
}
