// Negative and monochrome filters over composed screen areas: a linear pass
// over the pixel block for the whole screen, row by row for a part of it.
#include "graphics/screen_filters.h"

#include <algorithm>
#include <array>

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

// The grey level times each tint channel, looked up once per call.
struct TintTables {
  uint8_t blue[256], green[256], red[256];
};

void BuildTintTables(TintTables& tables) {
  const int blue = std::clamp<int32_t>(monoTintBlue, 0, 255);
  const int green = std::clamp<int32_t>(monoTintGreen, 0, 255);
  const int red = std::clamp<int32_t>(monoTintRed, 0, 255);
  for (int g = 0; g < 256; ++g) {
    tables.blue[g] = MultiplyByTable(g, blue);
    tables.green[g] = MultiplyByTable(g, green);
    tables.red[g] = MultiplyByTable(g, red);
  }
}

bool vectorFiltersAllowed = true;

#if defined(__x86_64__)
// Thirty-two pixels (96 bytes) at a time: the bytes are split into blue, green
// and red planes, the grey level and tint computed in 16-bit lanes with the
// exact forms of the table (s / 3 = s * 21846 >> 16 for s <= 765, and
// T[a][x] = a * x * 0x8081 >> 23), and the planes woven back.
using ShuffleMask = std::array<int8_t, 16>;

// Plane `plane`'s byte for lane j (0..15) taken from register `part` (0..2) of
// a 48-byte block, or -1 (zero) when it lies in another register.
constexpr ShuffleMask SplitMask(int plane, int part) {
  ShuffleMask mask{};
  for (int j = 0; j < 16; ++j) {
    const int at = 3 * j + plane - 16 * part;
    mask[j] = static_cast<int8_t>(at >= 0 && at < 16 ? at : -1);
  }
  return mask;
}
// Output register `part`'s byte p taken from plane `plane`, or -1.
constexpr ShuffleMask WeaveMask(int plane, int part) {
  ShuffleMask mask{};
  for (int p = 0; p < 16; ++p) {
    const int q = 16 * part + p;
    mask[p] = static_cast<int8_t>(q % 3 == plane ? q / 3 : -1);
  }
  return mask;
}
template <int plane, int part>
constexpr ShuffleMask kSplit = SplitMask(plane, part);
template <int plane, int part>
constexpr ShuffleMask kWeave = WeaveMask(plane, part);

// Shuffles work within each 128-bit half of an AVX2 register, so each half
// holds one 48-byte block: the first block in the low halves, the next in
// the high ones.
__attribute__((target("avx2"))) inline __m256i Shuffle(__m256i v, const ShuffleMask& mask) {
  return _mm256_shuffle_epi8(
      v, _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask.data()))));
}

template <int plane>
__attribute__((target("avx2"))) inline __m256i Plane(__m256i a, __m256i b, __m256i c) {
  return _mm256_or_si256(_mm256_or_si256(Shuffle(a, kSplit<plane, 0>), Shuffle(b, kSplit<plane, 1>)),
                         Shuffle(c, kSplit<plane, 2>));
}

template <int part>
__attribute__((target("avx2"))) inline __m256i Weave(__m256i blue, __m256i green, __m256i red) {
  return _mm256_or_si256(_mm256_or_si256(Shuffle(blue, kWeave<0, part>), Shuffle(green, kWeave<1, part>)),
                         Shuffle(red, kWeave<2, part>));
}

__attribute__((target("avx2"))) inline __m256i TintLane(__m256i grey, __m256i tint) {
  const __m256i product = _mm256_mullo_epi16(grey, tint);
  return _mm256_srli_epi16(_mm256_mulhi_epu16(product, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

__attribute__((target("avx2"))) inline __m256i LoadPair(const uint8_t* low, const uint8_t* high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

__attribute__((target("avx2"))) inline void StorePair(uint8_t* low, uint8_t* high, __m256i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(low), _mm256_castsi256_si128(v));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(high), _mm256_extracti128_si256(v, 1));
}

__attribute__((target("avx2"))) size_t TintPixelsAvx2(uint8_t* pixels, size_t count, int blue, int green, int red) {
  const __m256i zero = _mm256_setzero_si256(), third = _mm256_set1_epi16(21846);
  const __m256i tintB = _mm256_set1_epi16(static_cast<short>(blue));
  const __m256i tintG = _mm256_set1_epi16(static_cast<short>(green));
  const __m256i tintR = _mm256_set1_epi16(static_cast<short>(red));
  size_t done = 0;
  for (; done + 32 <= count; done += 32, pixels += 96) {
    uint8_t* next = pixels + 48;
    const __m256i a = LoadPair(pixels, next), b = LoadPair(pixels + 16, next + 16), c = LoadPair(pixels + 32, next + 32);
    const __m256i pb = Plane<0>(a, b, c), pg = Plane<1>(a, b, c), pr = Plane<2>(a, b, c);
    const __m256i greyLow = _mm256_mulhi_epu16(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_unpacklo_epi8(pb, zero), _mm256_unpacklo_epi8(pg, zero)),
                         _mm256_unpacklo_epi8(pr, zero)),
        third);
    const __m256i greyHigh = _mm256_mulhi_epu16(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_unpackhi_epi8(pb, zero), _mm256_unpackhi_epi8(pg, zero)),
                         _mm256_unpackhi_epi8(pr, zero)),
        third);
    // Unpack and pack work within each half, so the lanes come back in order.
    const __m256i ob = _mm256_packus_epi16(TintLane(greyLow, tintB), TintLane(greyHigh, tintB));
    const __m256i og = _mm256_packus_epi16(TintLane(greyLow, tintG), TintLane(greyHigh, tintG));
    const __m256i orr = _mm256_packus_epi16(TintLane(greyLow, tintR), TintLane(greyHigh, tintR));
    StorePair(pixels, next, Weave<0>(ob, og, orr));
    StorePair(pixels + 16, next + 16, Weave<1>(ob, og, orr));
    StorePair(pixels + 32, next + 32, Weave<2>(ob, og, orr));
  }
  return done;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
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

void TintPixels(uint8_t* pixels, size_t count, const TintTables& tables) {
#if defined(__x86_64__)
  // The tables hold T[g][tint]; their entry at 255 is the tint itself.
  const int blue = tables.blue[255], green = tables.green[255], red = tables.red[255];
  if (vectorFiltersAllowed && UseAvx512Tint()) {
    const size_t done = TintPixelsAvx512(pixels, count, tables);
    pixels += done * 3;
    count -= done;
  }
  if (vectorFiltersAllowed && HasAvx2()) {
    const size_t done = TintPixelsAvx2(pixels, count, blue, green, red);
    pixels += done * 3;
    count -= done;
  }
#endif
  for (size_t i = 0; i < count; ++i, pixels += 3) {
    const int g = (pixels[0] + pixels[1] + pixels[2]) / 3;
    pixels[0] = tables.blue[g];
    pixels[1] = tables.green[g];
    pixels[2] = tables.red[g];
  }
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

  TintTables tables;
  if (monoMode) BuildTintTables(tables);
  const size_t stride = static_cast<size_t>(surface->Stride());
  // Without row padding the whole bitmap is one run of pixels.
  const bool onePass = left == 0 && top == 0 && width == surface->width && height == surface->height &&
                       stride == static_cast<size_t>(width) * 3;
  const size_t runs = onePass ? 1 : static_cast<size_t>(height);
  const size_t runPixels = onePass ? static_cast<size_t>(width) * height : static_cast<size_t>(width);
  for (size_t run = 0; run < runs; ++run) {
    uint8_t* start = onePass ? surface->bits : surface->RowFromTop(top + static_cast<int>(run)) + left * 3;
    if (negaMode == kNegativeBeforeTint) InvertBytes(start, runPixels * 3);
    if (monoMode) TintPixels(start, runPixels, tables);
    if (negaMode == kNegativeAfterTint) InvertBytes(start, runPixels * 3);
  }
}
