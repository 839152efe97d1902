// The glyph blend row kernels. The vector forms divide by 255 exactly, as
// MulDiv255 does, so they agree with the multiply table bit for bit.
#include "textwindow/glyph_blend_rows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "graphics/blend_rows.h"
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

// A 16-byte lane of a row starts at byte t, pixel t / 3, channel t % 3 (its
// phase); 32-byte steps and the last step (which ends with the row) start
// lanes of phases (f, f + 1 mod 3). kLaneSpread[f][o] spreads 16 weights
// loaded from pixel p - o to the lane's bytes.
struct LaneTables {
  alignas(16) uint8_t spread[3][16][16];
};
constexpr LaneTables kLaneSpread = [] {
  LaneTables t{};
  for (int f = 0; f < 3; ++f)
    for (int o = 0; o < 16; ++o)
      for (int j = 0; j < 16; ++j) t.spread[f][o][j] = static_cast<uint8_t>(std::min(15, (f + j) / 3 + o));
  return t;
}();

// Byte j of a step whose first lane has phase f is channel (f + j) % 3, one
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

// The per-call constants of the AVX2 form: the ink colour of a step by the
// phase of its first lane, widened to 16 bits as the step's bytes are.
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

// The weights of the lane at byte t of an n-pixel row (n >= 16), loaded from
// inside the row: from the left neighbour's pixel on, or from the row's last
// 16 pixels near its end. Writes the shuffle that spreads them to `spread`.
OMBREL_GLYPH_AVX2 __m128i LaneWeights(const uint8_t* coverage, size_t n, size_t t, __m128i& spread) {
  const size_t p = t / 3, from = std::min(p == 0 ? 0 : p - 1, n - 16);
  spread = _mm_load_si128(reinterpret_cast<const __m128i*>(kLaneSpread.spread[t % 3][p - from]));
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + from));
}

// The two results of a 32-byte step: the display's and the text layer's bytes.
struct Step {
  __m256i display, layer;
};

// The 32 bytes at byte s of the row, computed in 16-bit lanes; the pack's
// saturation is the min() of the reference. Without a left neighbour the
// shuffle index is -1, which gives weight 0: the first pixel is not darkened.
OMBREL_GLYPH_AVX2 Step BlendStep(const uint8_t* display, const uint8_t* coverage, size_t n, size_t s,
                                 const InkColour& ink, bool nearShadow) {
  __m128i spreadLow, spreadHigh;
  const __m128i weightsLow = LaneWeights(coverage, n, s, spreadLow);
  const __m128i weightsHigh = LaneWeights(coverage, n, s + 16, spreadHigh);
  const __m256i weights = _mm256_set_m128i(weightsHigh, weightsLow);
  const __m256i spread = _mm256_set_m128i(spreadHigh, spreadLow);
  const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
  const __m256i c = _mm256_shuffle_epi8(weights, spread);
  const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(display + s));
  __m256i dLow = _mm256_unpacklo_epi8(d, zero), dHigh = _mm256_unpackhi_epi8(d, zero);
  if (nearShadow) {
    const __m256i l = _mm256_shuffle_epi8(weights, _mm256_sub_epi8(spread, _mm256_set1_epi8(1)));
    dLow = Div255x16(_mm256_mullo_epi16(dLow, _mm256_sub_epi16(full, _mm256_unpacklo_epi8(l, zero))));
    dHigh = Div255x16(_mm256_mullo_epi16(dHigh, _mm256_sub_epi16(full, _mm256_unpackhi_epi8(l, zero))));
  }
  const __m256i cLow = _mm256_unpacklo_epi8(c, zero), cHigh = _mm256_unpackhi_epi8(c, zero);
  const int f = static_cast<int>(s % 3);
  const __m256i inkLow = Div255x16(_mm256_mullo_epi16(cLow, ink.low[f]));
  const __m256i inkHigh = Div255x16(_mm256_mullo_epi16(cHigh, ink.high[f]));
  const __m256i outLow = _mm256_add_epi16(Div255x16(_mm256_mullo_epi16(dLow, _mm256_sub_epi16(full, cLow))), inkLow);
  const __m256i outHigh =
      _mm256_add_epi16(Div255x16(_mm256_mullo_epi16(dHigh, _mm256_sub_epi16(full, cHigh))), inkHigh);
  return {_mm256_packus_epi16(outLow, outHigh), _mm256_packus_epi16(inkLow, inkHigh)};
}

OMBREL_GLYPH_AVX2 void Store(uint8_t* display, uint8_t* layer, size_t s, const Step& step) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(display + s), step.display);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(layer + s), step.layer);
}

// Rows of 16 pixels or more, read and written in place. A row that is no
// whole number of steps ends with a step that overlaps the one before it; it
// is computed from the display's bytes before the others change them, so
// the overlapped bytes get the same values twice.
OMBREL_GLYPH_AVX2 void BlendWideRowAvx2(uint8_t* display, uint8_t* layer, const uint8_t* coverage, size_t pixels,
                                        const InkColour& ink, bool nearShadow) {
  const size_t bytes = 3 * pixels, last = bytes - 32;
  const Step end = BlendStep(display, coverage, pixels, last, ink, nearShadow);
  for (size_t s = 0; s < last; s += 32)
    Store(display, layer, s, BlendStep(display, coverage, pixels, s, ink, nearShadow));
  Store(display, layer, last, end);
}

__attribute__((target("avx2"))) void BlendGlyphRowAvx2(uint8_t* display, uint8_t* layer, const uint8_t* coverage,
                                                       size_t pixels, const InkColour& ink, bool nearShadow) {
  if (pixels >= 16) return BlendWideRowAvx2(display, layer, coverage, pixels, ink, nearShadow);
  // A narrow row goes through a 16-pixel one on the stack.
  alignas(32) uint8_t d[48] = {}, out[48], c[16] = {};
  std::memcpy(d, display, 3 * pixels);
  std::memcpy(c, coverage, pixels);
  BlendWideRowAvx2(d, out, c, 16, ink, nearShadow);
  std::memcpy(display, d, 3 * pixels);
  std::memcpy(layer, out, 3 * pixels);
}

__attribute__((target("avx2"))) void BlendGlyphRowsAvx2(const GlyphRows& rows, uint32_t rgb, bool nearShadow) {
  const InkColour ink = InkColourOf(rgb);
  for (size_t r = 0; r < rows.rows; ++r) {
    uint8_t* layer = rows.layer + static_cast<ptrdiff_t>(r) * rows.layerStride;
    const uint8_t* coverage = rows.coverage + static_cast<ptrdiff_t>(r) * rows.coverageStride;
    if (Blank(coverage, rows.pixels)) {
      std::memset(layer, 0, 3 * rows.pixels);
      continue;
    }
    BlendGlyphRowAvx2(rows.display + static_cast<ptrdiff_t>(r) * rows.displayStride, layer, coverage, rows.pixels,
                      ink, nearShadow);
  }
}

#define OMBREL_GLYPH_VBMI __attribute__((target("avx512bw,avx512vbmi,avx512vl,bmi2")))

OMBREL_GLYPH_VBMI inline __m512i Div255x32(__m512i p) {
  return _mm512_srli_epi16(_mm512_mulhi_epu16(p, _mm512_set1_epi16(static_cast<short>(0x8081))), 7);
}

OMBREL_GLYPH_VBMI inline __m512i Times64(__m512i x, __m512i w) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i lo = Div255x32(_mm512_mullo_epi16(_mm512_unpacklo_epi8(x, zero), _mm512_unpacklo_epi8(w, zero)));
  const __m512i hi = Div255x32(_mm512_mullo_epi16(_mm512_unpackhi_epi8(x, zero), _mm512_unpackhi_epi8(w, zero)));
  return _mm512_packus_epi16(lo, hi);
}

// Byte j of a 64-byte vector starting at phase f (its first byte is channel
// f of a pixel) belongs to pixel (f + j) / 3 and channel (f + j) % 3.
struct PhaseTables {
  alignas(64) uint8_t pixel[3][64];
  alignas(64) uint8_t channel[3][64];
};
constexpr PhaseTables kPhases = [] {
  PhaseTables t{};
  for (int f = 0; f < 3; ++f)
    for (int j = 0; j < 64; ++j) {
      t.pixel[f][j] = static_cast<uint8_t>((f + j) / 3);
      t.channel[f][j] = static_cast<uint8_t>((f + j) % 3);
    }
  return t;
}();

OMBREL_GLYPH_VBMI __mmask64 FirstBytes(size_t n) { return n >= 64 ? ~0ull : _bzhi_u64(~0ull, static_cast<unsigned>(n)); }

// The weights spread to bytes in registers, 64 bytes (21 1/3 pixels) a step.
OMBREL_GLYPH_VBMI void BlendGlyphRowVbmi(uint8_t* display, uint8_t* layer, const uint8_t* coverage, size_t pixels,
                                         uint32_t rgb, bool nearShadow) {
  const __m512i ones = _mm512_set1_epi8(-1);
  const __m512i channels = _mm512_set1_epi32(static_cast<int>(rgb));
  __m512i pixelOf[3], colour[3];
  for (int f = 0; f < 3; ++f) {
    pixelOf[f] = _mm512_load_si512(kPhases.pixel[f]);
    colour[f] = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, _mm512_load_si512(kPhases.channel[f]), channels);
  }
  const size_t bytes = 3 * pixels;
  for (size_t at = 0, step = 0; at < bytes; at += 64, ++step) {
    const int f = static_cast<int>(step % 3);
    const size_t first = at / 3;
    const __mmask64 part = FirstBytes(bytes - at);
    const __m512i c = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, pixelOf[f], _mm512_maskz_loadu_epi8(FirstBytes(pixels - first), coverage + first));
    __m512i d = _mm512_maskz_loadu_epi8(part, display + at);
    if (nearShadow) {
      __m512i l;
      if (first == 0) {
        // The first pixel has no left neighbour: its bytes keep their value.
        const __m512i shifted = _mm512_sub_epi8(pixelOf[0], _mm512_set1_epi8(1));
        l = _mm512_maskz_permutexvar_epi8(~0x7ull, shifted, _mm512_maskz_loadu_epi8(FirstBytes(pixels), coverage));
      } else {
        l = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, pixelOf[f],
                                    _mm512_maskz_loadu_epi8(FirstBytes(pixels - first + 1), coverage + first - 1));
      }
      d = Times64(d, _mm512_xor_si512(l, ones));
    }
    const __m512i ink = Times64(colour[f], c);
    _mm512_mask_storeu_epi8(layer + at, part, ink);
    _mm512_mask_storeu_epi8(display + at, part, _mm512_adds_epu8(Times64(d, _mm512_xor_si512(c, ones)), ink));
  }
}

OMBREL_GLYPH_VBMI void BlendGlyphRowsVbmi(const GlyphRows& rows, uint32_t rgb, bool nearShadow) {
  for (size_t r = 0; r < rows.rows; ++r) {
    const ptrdiff_t at = static_cast<ptrdiff_t>(r);
    BlendGlyphRowVbmi(rows.display + at * rows.displayStride, rows.layer + at * rows.layerStride,
                      rows.coverage + at * rows.coverageStride, rows.pixels, rgb, nearShadow);
  }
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
  if (BlendKernelsUseAvx512Vbmi()) return BlendGlyphRowsVbmi(rows, rgb, nearShadow);
  if (BlendKernelsUseAvx2()) return BlendGlyphRowsAvx2(rows, rgb, nearShadow);
#endif
  if (nearShadow) return BlendGlyphRowsPortable<true>(rows, rgb);
  BlendGlyphRowsPortable<false>(rows, rgb);
}

void BlendGlyphRow(uint8_t* display, uint8_t* layer, const uint8_t* coverage, size_t pixels, uint32_t rgb,
                   bool nearShadow) {
  BlendGlyphRows({display, 0, layer, 0, coverage, 0, pixels, 1}, rgb, nearShadow);
}
