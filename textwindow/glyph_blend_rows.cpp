// The glyph blend row kernels. The vector forms divide by 255 exactly, as
// MulDiv255 does, so they agree with the multiply table bit for bit.
#include "textwindow/glyph_blend_rows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "graphics/kernels/blend_rows.h"
#include "graphics/multiply_table.h"

#if defined(__x86_64__) || defined(__i386__)
#define OMBREL_GLYPH_X86 1
#include <immintrin.h>
#endif

namespace {

// A row without ink leaves the display as it is (its first pixel is never
// darkened) and clears the text layer.
bool Blank(const uint8_t* coverage, size_t pixels) {
  uint64_t any = 0;
  size_t p = 0;
  for (; p + 8 <= pixels; p += 8) {
    uint64_t word;
    std::memcpy(&word, coverage + p, 8);
    any |= word;
  }
  for (; p < pixels; ++p) any |= coverage[p];
  return any == 0;
}

#if OMBREL_GLYPH_X86

#define OMBREL_GLYPH_AVX2 __attribute__((target("avx2"), always_inline)) inline

// floor(p / 255) of 16-bit products of two bytes.
OMBREL_GLYPH_AVX2 __m256i Div255x16(__m256i p) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(p, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

// A 32-byte step at byte s of a row is widened to 16-bit words as
// unpacklo/unpackhi do: the low words hold bytes 0-7 and 16-23, the high words
// 8-15 and 24-31. Its weights come from 16 coverage bytes loaded (into both
// 128-bit lanes) from pixel s / 3 - o; kWordSpread[f][o] picks, for each word
// of a step of phase f = s % 3, its pixel's weight, the high byte zero (0x80).
struct WordSpreadTables {
  alignas(32) uint8_t low[3][16][32];
  alignas(32) uint8_t high[3][16][32];
};
constexpr WordSpreadTables kWordSpread = [] {
  WordSpreadTables t{};
  for (int f = 0; f < 3; ++f)
    for (int o = 0; o < 16; ++o)
      for (int lane = 0; lane < 2; ++lane)
        for (int w = 0; w < 8; ++w) {
          const int at = 16 * lane + 2 * w;
          t.low[f][o][at] = static_cast<uint8_t>(std::min(15, (f + 16 * lane + w) / 3 + o));
          t.high[f][o][at] = static_cast<uint8_t>(std::min(15, (f + 16 * lane + 8 + w) / 3 + o));
          t.low[f][o][at + 1] = t.high[f][o][at + 1] = 0x80;
        }
  return t;
}();

// Byte j of a step whose first byte has phase f is channel (f + j) % 3, one
// of the bytes of a 32-bit lane holding the colour.
struct ChannelTables {
  alignas(32) uint8_t channel[3][32];
};
constexpr ChannelTables kStepChannels = [] {
  ChannelTables t{};
  for (int f = 0; f < 3; ++f)
    for (int j = 0; j < 32; ++j) t.channel[f][j] = static_cast<uint8_t>((f + j) % 3 + (j >= 16 ? 16 : 0));
  return t;
}();

// The per-call constants of the AVX2 form: the ink colour of a step by its
// phase, widened to words as the step's bytes are.
struct InkColour {
  __m256i low[3], high[3];
};

OMBREL_GLYPH_AVX2 InkColour InkColourOf(uint32_t rgb) {
  InkColour ink;
  const __m256i zero = _mm256_setzero_si256(), channels = _mm256_set1_epi32(static_cast<int>(rgb));
  for (int f = 0; f < 3; ++f) {
    const __m256i colour =
        _mm256_shuffle_epi8(channels, _mm256_load_si256(reinterpret_cast<const __m256i*>(kStepChannels.channel[f])));
    ink.low[f] = _mm256_unpacklo_epi8(colour, zero);
    ink.high[f] = _mm256_unpackhi_epi8(colour, zero);
  }
  return ink;
}

// Where a step's or a unit's 16 weights are loaded from in an n-pixel row
// (n >= 16): its first pixel's left neighbour, or the row's last 16 pixels
// near its end. Gives the offset o of the spread tables.
struct WeightsAt {
  size_t from, offset;
};
OMBREL_GLYPH_AVX2 WeightsAt WeightsFor(size_t pixel, size_t n) {
  const size_t from = std::min(pixel == 0 ? 0 : pixel - 1, n - 16);
  return {from, pixel - from};
}

// The left neighbour's weight index is one less, in the low bytes only; the
// first pixel's becomes 0xFF, which gives weight 0: it is not darkened.
OMBREL_GLYPH_AVX2 __m256i LeftOf(__m256i spread) { return _mm256_sub_epi8(spread, _mm256_set1_epi16(1)); }

// 255 - c of words holding a byte c.
OMBREL_GLYPH_AVX2 __m256i Inverse(__m256i c) { return _mm256_xor_si256(c, _mm256_set1_epi16(255)); }

// One half of a step: kept = T[255 - l][d], ink = T[c][k], out = T[255 - c][kept] + ink.
struct Words {
  __m256i display, layer;
};
template <bool kNearShadow>
OMBREL_GLYPH_AVX2 Words BlendWords(__m256i d, __m256i c, __m256i l, __m256i k) {
  if (kNearShadow) d = Div255x16(_mm256_mullo_epi16(d, Inverse(l)));
  const __m256i ink = Div255x16(_mm256_mullo_epi16(c, k));
  return {_mm256_add_epi16(Div255x16(_mm256_mullo_epi16(d, Inverse(c))), ink), ink};
}

// The two results of a 32-byte step: the display's and the text layer's bytes.
struct Step {
  __m256i display, layer;
};

// The 32 bytes at byte s of the row; the pack's saturation is the min() of
// the reference.
template <bool kNearShadow>
OMBREL_GLYPH_AVX2 Step BlendStep(const uint8_t* display, const uint8_t* coverage, size_t n, size_t s,
                                 const InkColour& ink) {
  const WeightsAt at = WeightsFor(s / 3, n);
  const size_t f = s % 3;
  const __m256i weights = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + at.from)));
  const __m256i spreadLow = _mm256_load_si256(reinterpret_cast<const __m256i*>(kWordSpread.low[f][at.offset]));
  const __m256i spreadHigh = _mm256_load_si256(reinterpret_cast<const __m256i*>(kWordSpread.high[f][at.offset]));
  const __m256i zero = _mm256_setzero_si256();
  const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(display + s));
  __m256i leftLow = zero, leftHigh = zero;
  if (kNearShadow) {
    leftLow = _mm256_shuffle_epi8(weights, LeftOf(spreadLow));
    leftHigh = _mm256_shuffle_epi8(weights, LeftOf(spreadHigh));
  }
  const Words low = BlendWords<kNearShadow>(_mm256_unpacklo_epi8(d, zero), _mm256_shuffle_epi8(weights, spreadLow),
                                            leftLow, ink.low[f]);
  const Words high = BlendWords<kNearShadow>(_mm256_unpackhi_epi8(d, zero), _mm256_shuffle_epi8(weights, spreadHigh),
                                             leftHigh, ink.high[f]);
  return {_mm256_packus_epi16(low.display, high.display), _mm256_packus_epi16(low.layer, high.layer)};
}

OMBREL_GLYPH_AVX2 void Store(uint8_t* display, uint8_t* layer, size_t s, const Step& step) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(display + s), step.display);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(layer + s), step.layer);
}

// The 8 bytes at byte t, for the end of a row that is not a whole number of
// steps: the first 8 words of a step's low half, in a 128-bit register.
template <bool kNearShadow>
OMBREL_GLYPH_AVX2 __m128i BlendEight(const uint8_t* display, const uint8_t* coverage, size_t n, size_t t,
                                     const InkColour& ink, __m128i& layer) {
  const WeightsAt at = WeightsFor(t / 3, n);
  const size_t f = t % 3;
  const __m256i weights = _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + at.from)));
  const __m256i spread = _mm256_load_si256(reinterpret_cast<const __m256i*>(kWordSpread.low[f][at.offset]));
  const __m256i d = _mm256_castsi128_si256(
      _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(display + t))));
  const __m256i left = kNearShadow ? _mm256_shuffle_epi8(weights, LeftOf(spread)) : _mm256_setzero_si256();
  const Words out = BlendWords<kNearShadow>(d, _mm256_shuffle_epi8(weights, spread), left, ink.low[f]);
  const __m128i ink8 = _mm256_castsi256_si128(out.layer);
  layer = _mm_packus_epi16(ink8, ink8);
  const __m128i display8 = _mm256_castsi256_si128(out.display);
  return _mm_packus_epi16(display8, display8);
}

// Rows of 16 pixels or more, read and written in place: whole steps, then
// the rest as one step or up to two 8-byte pieces that end with the row. The
// rest overlaps the steps before it, so it is computed from the display's
// bytes before those change them and stored last: the overlapped bytes get
// the same values twice.
template <bool kNearShadow>
OMBREL_GLYPH_AVX2 void BlendWideRowAvx2(uint8_t* display, uint8_t* layer, const uint8_t* coverage, size_t pixels,
                                        const InkColour& ink) {
  const size_t bytes = 3 * pixels, whole = bytes & ~size_t{31}, rest = bytes - whole;
  if (rest > 16) {
    const Step end = BlendStep<kNearShadow>(display, coverage, pixels, bytes - 32, ink);
    for (size_t s = 0; s < whole; s += 32) Store(display, layer, s, BlendStep<kNearShadow>(display, coverage, pixels, s, ink));
    Store(display, layer, bytes - 32, end);
    return;
  }
  __m128i layerEnd = _mm_setzero_si128(), layerBefore = _mm_setzero_si128(), displayBefore = _mm_setzero_si128();
  const __m128i displayEnd =
      rest > 0 ? BlendEight<kNearShadow>(display, coverage, pixels, bytes - 8, ink, layerEnd) : _mm_setzero_si128();
  if (rest > 8) displayBefore = BlendEight<kNearShadow>(display, coverage, pixels, bytes - 16, ink, layerBefore);
  for (size_t s = 0; s < whole; s += 32) Store(display, layer, s, BlendStep<kNearShadow>(display, coverage, pixels, s, ink));
  if (rest > 8) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(display + bytes - 16), displayBefore);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(layer + bytes - 16), layerBefore);
  }
  if (rest > 0) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(display + bytes - 8), displayEnd);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(layer + bytes - 8), layerEnd);
  }
}

template <bool kNearShadow>
OMBREL_GLYPH_AVX2 void BlendGlyphRowAvx2(uint8_t* display, uint8_t* layer, const uint8_t* coverage, size_t pixels,
                                         const InkColour& ink) {
  if (pixels >= 16) return BlendWideRowAvx2<kNearShadow>(display, layer, coverage, pixels, ink);
  // A narrow row goes through a 16-pixel one on the stack.
  alignas(32) uint8_t d[48] = {}, out[48], c[16] = {};
  std::memcpy(d, display, 3 * pixels);
  std::memcpy(c, coverage, pixels);
  BlendWideRowAvx2<kNearShadow>(d, out, c, 16, ink);
  std::memcpy(display, d, 3 * pixels);
  std::memcpy(layer, out, 3 * pixels);
}

template <bool kNearShadow>
__attribute__((target("avx2"))) void BlendGlyphRowsAvx2(const GlyphRows& rows, uint32_t rgb) {
  const InkColour ink = InkColourOf(rgb);
  for (size_t r = 0; r < rows.rows; ++r) {
    uint8_t* layer = rows.layer + static_cast<ptrdiff_t>(r) * rows.layerStride;
    const uint8_t* coverage = rows.coverage + static_cast<ptrdiff_t>(r) * rows.coverageStride;
    if (Blank(coverage, rows.pixels)) {
      std::memset(layer, 0, 3 * rows.pixels);
      continue;
    }
    uint8_t* display = rows.display + static_cast<ptrdiff_t>(r) * rows.displayStride;
    BlendGlyphRowAvx2<kNearShadow>(display, layer, coverage, rows.pixels, ink);
    if (kNearShadow && rows.shadeAfter) DarkenGlyphPixel(display + 3 * rows.pixels, coverage[rows.pixels - 1]);
  }
}

#define OMBREL_GLYPH_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl,bmi2"), always_inline)) inline

OMBREL_GLYPH_AVX512 __m512i Div255x32(__m512i p) {
  return _mm512_srli_epi16(_mm512_mulhi_epu16(p, _mm512_set1_epi16(static_cast<short>(0x8081))), 7);
}

// The AVX-512 form widens 32 bytes at a time to words in one register, in
// order. Word j of a piece at byte t of phase f = t % 3 takes the weight of
// pixel t / 3 + (f + j) / 3, picked from the piece's weights (loaded as words
// from pixel t / 3 - 1 on, or from pixel 0 for the row's first piece) and
// the colour's channel (f + j) % 3.
struct WordTables {
  alignas(64) uint16_t pixel[3][32];
  alignas(64) uint16_t channel[3][32];
};
constexpr WordTables kWords = [] {
  WordTables t{};
  for (int f = 0; f < 3; ++f)
    for (int j = 0; j < 32; ++j) {
      t.pixel[f][j] = static_cast<uint16_t>((f + j) / 3);
      t.channel[f][j] = static_cast<uint16_t>((f + j) % 3);
    }
  return t;
}();

OMBREL_GLYPH_AVX512 __mmask32 FirstOf32(size_t n) { return n >= 32 ? ~0u : _bzhi_u32(~0u, static_cast<unsigned>(n)); }
OMBREL_GLYPH_AVX512 __mmask16 FirstOf16(size_t n) {
  return static_cast<__mmask16>(n >= 16 ? 0xFFFFu : _bzhi_u32(0xFFFFu, static_cast<unsigned>(n)));
}

// The per-call constants of the AVX-512 form, by phase: each word's pixel
// index among weights loaded from its left neighbour on, and the colour.
struct InkWords {
  __m512i pixel[3], colour[3];
};

OMBREL_GLYPH_AVX512 InkWords InkWordsOf(uint32_t rgb) {
  InkWords ink;
  const uint64_t words = (rgb & 0xFF) | uint64_t{(rgb >> 8) & 0xFF} << 16 | uint64_t{(rgb >> 16) & 0xFF} << 32;
  const __m512i channels = _mm512_set_epi64(0, 0, 0, 0, 0, 0, 0, static_cast<long long>(words));
  for (int f = 0; f < 3; ++f) {
    ink.pixel[f] = _mm512_load_si512(kWords.pixel[f]);
    ink.colour[f] = _mm512_permutexvar_epi16(_mm512_load_si512(kWords.channel[f]), channels);
  }
  return ink;
}

// 32 bytes (or the fewer that end the row, by `bytes`) of the display and the
// layer: c = weights[own], l = weights[own - 1], the words outside `lit` 0.
template <bool kNearShadow>
OMBREL_GLYPH_AVX512 void BlendPieceAvx512(uint8_t* display, uint8_t* layer, __m512i weights, __m512i own,
                                          __m512i colour, __mmask32 lit, __mmask32 bytes, __mmask32 layerBytes) {
  const __m512i full = _mm512_set1_epi16(255);
  __m512i d = _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(bytes, display));
  const __m512i c = _mm512_permutexvar_epi16(own, weights);
  if (kNearShadow) {
    const __m512i l = _mm512_maskz_permutexvar_epi16(lit, _mm512_sub_epi16(own, _mm512_set1_epi16(1)), weights);
    d = Div255x32(_mm512_mullo_epi16(d, _mm512_xor_si512(l, full)));
  }
  const __m512i ink = Div255x32(_mm512_mullo_epi16(c, colour));
  const __m512i out = _mm512_add_epi16(Div255x32(_mm512_mullo_epi16(d, _mm512_xor_si512(c, full))), ink);
  _mm512_mask_cvtepi16_storeu_epi8(layer, layerBytes, ink);
  _mm512_mask_cvtepi16_storeu_epi8(display, bytes, out);
}

// 16 weights from `pixel` on, as words; those past the row's end are 0.
OMBREL_GLYPH_AVX512 __m512i WeightWords(const uint8_t* coverage, size_t pixel, size_t pixels) {
  return _mm512_cvtepu8_epi16(_mm256_castsi128_si256(_mm_maskz_loadu_epi8(FirstOf16(pixels - pixel), coverage + pixel)));
}

// Pieces of 32 bytes in order, the last one masked to the row's end. The
// row's first piece loads its weights from pixel 0 and has no left
// neighbour: its first pixel's three words are not darkened. The pixel after
// the row, when it is shaded, is one of weight 0 in the display alone.
template <bool kNearShadow>
OMBREL_GLYPH_AVX512 void BlendGlyphRowAvx512(uint8_t* display, uint8_t* layer, const uint8_t* coverage,
                                             size_t pixels, bool shadeAfter, const InkWords& ink) {
  const size_t layerBytes = 3 * pixels, bytes = layerBytes + (shadeAfter ? 3 : 0);
  const __m512i one = _mm512_set1_epi16(1);
  BlendPieceAvx512<kNearShadow>(display, layer, WeightWords(coverage, 0, pixels), ink.pixel[0], ink.colour[0], ~0x7u,
                                FirstOf32(bytes), FirstOf32(layerBytes));
  size_t f = 2, pixel = 10;  // the phase and first pixel of the piece at byte 32
  for (size_t t = 32; t < bytes; t += 32) {
    BlendPieceAvx512<kNearShadow>(display + t, layer + t, WeightWords(coverage, pixel - 1, pixels),
                                  _mm512_add_epi16(ink.pixel[f], one), ink.colour[f], ~0u, FirstOf32(bytes - t),
                                  FirstOf32(layerBytes > t ? layerBytes - t : 0));
    pixel += 10 + (f == 0 ? 0 : 1);
    f = f == 0 ? 2 : f - 1;
  }
}

template <bool kNearShadow>
__attribute__((target("avx2,avx512f,avx512bw,avx512vl,bmi2"))) void BlendGlyphRowsAvx512(const GlyphRows& rows,
                                                                                          uint32_t rgb) {
  const InkWords ink = InkWordsOf(rgb);
  const bool shadeAfter = kNearShadow && rows.shadeAfter;
  for (size_t r = 0; r < rows.rows; ++r) {
    const ptrdiff_t at = static_cast<ptrdiff_t>(r);
    BlendGlyphRowAvx512<kNearShadow>(rows.display + at * rows.displayStride, rows.layer + at * rows.layerStride,
                                     rows.coverage + at * rows.coverageStride, rows.pixels, shadeAfter, ink);
  }
}

bool UseAvx512() {
  static const bool has = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
                          __builtin_cpu_supports("bmi2");
  return has && BlendKernelLimit() >= BlendKernels::kAvx512;
}

#endif

// The portable form works on chunks of up to 64 pixels: each pixel's weight
// is spread over its three bytes first, then fixed loops of 16 bytes blend in
// 16-bit arithmetic, which the compiler turns into one vector step apiece.
// The sum of the kept display and the ink never passes 255 (d (255 - c) + k c
// is at most 255 * 255), so the reference's min() has nothing to clip.
constexpr size_t kChunkPixels = 64, kChunkBytes = 3 * kChunkPixels, kBlockBytes = 16;

// The blended bytes of 16 bytes of a row, held apart until stored.
struct BlockBytes {
  uint8_t display[kBlockBytes], layer[kBlockBytes];
};

// `weights` holds the left neighbour's weight of each byte and, 3 bytes on,
// its own; `colour` the colour's bytes in the block's phase.
template <bool kNearShadow>
inline BlockBytes BlendBlock(const uint8_t* display, const uint8_t* weights, const uint8_t* colour) {
  uint8_t d[kBlockBytes], left[kBlockBytes], c[kBlockBytes], k[kBlockBytes];
  std::memcpy(d, display, kBlockBytes);
  std::memcpy(left, weights, kBlockBytes);
  std::memcpy(c, weights + 3, kBlockBytes);
  std::memcpy(k, colour, kBlockBytes);
  BlockBytes out;
  for (size_t j = 0; j < kBlockBytes; ++j) {
    const uint16_t kept = kNearShadow ? MulDiv255In16Bits(d[j], static_cast<uint16_t>(255 - left[j])) : d[j];
    const uint16_t ink = MulDiv255In16Bits(k[j], c[j]);
    out.layer[j] = static_cast<uint8_t>(ink);
    out.display[j] = static_cast<uint8_t>(MulDiv255In16Bits(kept, static_cast<uint16_t>(255 - c[j])) + ink);
  }
  return out;
}

inline void StoreBlock(uint8_t* display, uint8_t* layer, const BlockBytes& block) {
  std::memcpy(display, block.display, kBlockBytes);
  std::memcpy(layer, block.layer, kBlockBytes);
}

// The colour's bytes from every phase: a block at byte t of a row reads its
// 16 bytes from phase t % 3 on. They are written as words from a register:
// bytes read back from byte stores just made would wait for them.
struct ColourBytes {
  uint8_t bytes[kBlockBytes + 4];
  explicit ColourBytes(uint32_t rgb) {
    const uint64_t x = rgb & 0xFFFFFF;
    uint64_t cycle = x | x << 24 | x << 48;  // lowest byte first
    if constexpr (std::endian::native == std::endian::big) cycle = __builtin_bswap64(cycle);
    std::memcpy(bytes, &cycle, 8);
    std::memcpy(bytes + 6, &cycle, 8);
    std::memcpy(bytes + 12, &cycle, 8);
  }
  const uint8_t* AtByte(size_t at) const { return bytes + at % 3; }
};

// A chunk's weights over its bytes: the left neighbour's weight of each byte
// and, 3 bytes on, its own. Without ink (with the shadow, none left of it
// either) the chunk keeps the display as it is and clears the text layer.
struct ChunkWeights {
  alignas(16) uint8_t bytes[3 + kChunkBytes + kBlockBytes + 1];
  bool inked;
};

// `pixels` (1 to 64) pixels whose left neighbour has weight `left`.
template <bool kNearShadow>
void SpreadChunk(const uint8_t* coverage, size_t pixels, uint8_t left, ChunkWeights& weights) {
  uint8_t* w = weights.bytes;
  std::memset(w, left, 3);
  unsigned any = kNearShadow ? left : 0;
  for (size_t p = 0; p < pixels; ++p) {
    any |= coverage[p];
    const uint32_t spread = coverage[p] * 0x01010101u;  // the fourth byte is the next pixel's
    std::memcpy(w + 3 + 3 * p, &spread, 4);
  }
  // A chunk narrower than a block is blended as one padded with weight 0.
  if (3 * pixels < kBlockBytes) std::memset(w + 3 + 3 * pixels, 0, kBlockBytes);
  weights.inked = any != 0;
}

template <bool kNearShadow>
void BlendChunk(uint8_t* display, uint8_t* layer, size_t pixels, const ChunkWeights& weights,
                const ColourBytes& colour) {
  const size_t bytes = 3 * pixels;
  const uint8_t* w = weights.bytes;
  if (!weights.inked) {
    std::memset(layer, 0, bytes);
    return;
  }
  if (bytes >= kBlockBytes) {
    // A chunk that is no whole number of blocks ends with one overlapping the
    // block before it, blended before that one changes the bytes they share.
    const size_t last = bytes - kBlockBytes;
    const BlockBytes end = BlendBlock<kNearShadow>(display + last, w + last, colour.AtByte(last));
    for (size_t at = 0; at < last; at += kBlockBytes)
      StoreBlock(display + at, layer + at, BlendBlock<kNearShadow>(display + at, w + at, colour.AtByte(at)));
    StoreBlock(display + last, layer + last, end);
    return;
  }
  uint8_t d[kBlockBytes] = {};
  std::memcpy(d, display, bytes);
  const BlockBytes out = BlendBlock<kNearShadow>(d, w, colour.AtByte(0));
  std::memcpy(display, out.display, bytes);
  std::memcpy(layer, out.layer, bytes);
}

// The chunks in order, row by row. Each one's weights are spread before the
// chunk ahead of it is blended: by the time its blocks load them, the small
// stores that wrote them have landed (a load that joins several pending
// stores waits for all of them).
template <bool kNearShadow>
void BlendGlyphRowsPortable(const GlyphRows& rows, uint32_t rgb) {
  const ColourBytes colour(rgb);
  auto spread = [&](size_t r, size_t p, ChunkWeights& weights) {
    const uint8_t* coverage = rows.coverage + static_cast<ptrdiff_t>(r) * rows.coverageStride;
    SpreadChunk<kNearShadow>(coverage + p, std::min(kChunkPixels, rows.pixels - p), p == 0 ? 0 : coverage[p - 1],
                             weights);
  };
  ChunkWeights weights[2];
  spread(0, 0, weights[0]);
  size_t chunk = 0;
  for (size_t r = 0; r < rows.rows; ++r) {
    uint8_t* display = rows.display + static_cast<ptrdiff_t>(r) * rows.displayStride;
    uint8_t* layer = rows.layer + static_cast<ptrdiff_t>(r) * rows.layerStride;
    for (size_t p = 0; p < rows.pixels; p += kChunkPixels, ++chunk) {
      ChunkWeights& ahead = weights[(chunk + 1) % 2];
      if (p + kChunkPixels < rows.pixels) spread(r, p + kChunkPixels, ahead);
      else if (r + 1 < rows.rows) spread(r + 1, 0, ahead);
      BlendChunk<kNearShadow>(display + 3 * p, layer + 3 * p, std::min(kChunkPixels, rows.pixels - p),
                              weights[chunk % 2], colour);
    }
    if (kNearShadow && rows.shadeAfter) {
      const uint8_t* coverage = rows.coverage + static_cast<ptrdiff_t>(r) * rows.coverageStride;
      DarkenGlyphPixel(display + 3 * rows.pixels, coverage[rows.pixels - 1]);
    }
  }
}

}  // namespace

void BlendGlyphRowReference(uint8_t* display, uint8_t* layer, const uint8_t* coverage, size_t pixels, uint32_t rgb,
                            bool nearShadow) {
  const uint32_t colour[3] = {rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF};
  uint32_t left = 0;  // T[255][d] = d: the first pixel is not darkened
  for (size_t p = 0; p < pixels; ++p, display += 3, layer += 3) {
    const uint32_t c = coverage[p];
    for (int k = 0; k < 3; ++k) {
      const uint32_t d = nearShadow ? MulDiv255(display[k], 255 - left) : display[k];
      const uint32_t ink = MulDiv255(colour[k], c);
      layer[k] = static_cast<uint8_t>(ink);
      display[k] = static_cast<uint8_t>(std::min<uint32_t>(255, MulDiv255(d, 255 - c) + ink));
    }
    left = c;
  }
}

void BlendGlyphRows(const GlyphRows& rows, uint32_t rgb, bool nearShadow) {
  if (rows.pixels == 0) return;
#if OMBREL_GLYPH_X86
  if (UseAvx512()) return nearShadow ? BlendGlyphRowsAvx512<true>(rows, rgb) : BlendGlyphRowsAvx512<false>(rows, rgb);
  if (BlendKernelsUseAvx2()) return nearShadow ? BlendGlyphRowsAvx2<true>(rows, rgb) : BlendGlyphRowsAvx2<false>(rows, rgb);
#endif
  if (nearShadow) return BlendGlyphRowsPortable<true>(rows, rgb);
  BlendGlyphRowsPortable<false>(rows, rgb);
}

void BlendGlyphRow(uint8_t* display, uint8_t* layer, const uint8_t* coverage, size_t pixels, uint32_t rgb,
                   bool nearShadow) {
  BlendGlyphRows({display, 0, layer, 0, coverage, 0, pixels, 1}, rgb, nearShadow);
}
