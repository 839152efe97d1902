// Negative and monochrome filters over composed screen areas: a linear pass
// over the pixel block for the whole screen, row by row for a part of it.
#include "graphics/screen_filters.h"

#include <algorithm>
#include <array>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

#endif

void TintPixels(uint8_t* pixels, size_t count, const TintTables& tables) {
#if defined(__x86_64__)
  // The tables hold T[g][tint]; their entry at 255 is the tint itself.
  const int blue = tables.blue[255], green = tables.green[255], red = tables.red[255];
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
