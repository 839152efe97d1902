// The AVX2 arithmetic the turned draws' span and block forms share: pixels in
// and out of dwords, sample offsets, exact products of bytes by per-pixel
// weights, and the blend of sampled pixels over the target.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "graphics/kernels/inverse_mapped_internal.h"

#define OMBREL_AVX2_SPAN __attribute__((target("avx2")))
#define OMBREL_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

namespace inverse_mapped::avx2 {

// floor(p / 255) for products of two bytes in 16-bit lanes: (p * 0x8081) >> 23.
OMBREL_AVX2_INLINE __m256i Div255(__m256i p) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(p, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

// T[w][x] for the 32 bytes of x, `wLow` and `wHigh` holding the weights of the
// low and high eight bytes of each 128-bit half in 16-bit lanes.
OMBREL_AVX2_INLINE __m256i Times(__m256i x, __m256i wLow, __m256i wHigh) {
  const __m256i zero = _mm256_setzero_si256();
  return _mm256_packus_epi16(Div255(_mm256_mullo_epi16(_mm256_unpacklo_epi8(x, zero), wLow)),
                             Div255(_mm256_mullo_epi16(_mm256_unpackhi_epi8(x, zero), wHigh)));
}

// The first byte of each dword in all four of its bytes.
OMBREL_AVX2_INLINE __m256i SpreadFirstBytes(__m256i dwords) {
  return _mm256_shuffle_epi8(dwords, _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12,  //
                                                      0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12));
}

// The three bytes of each dword pixel packed into the first twelve bytes of
// each 128-bit half, the last four 0.
OMBREL_AVX2_INLINE __m256i PackPixelBytes(__m256i dwords) {
  return _mm256_shuffle_epi8(dwords, _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                                      0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
}

// 16 bytes at `at` in the low half, 16 at `at + apart` in the high.
OMBREL_AVX2_INLINE __m256i LoadTwoRows(const uint8_t* at, ptrdiff_t apart) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + apart)), 1);
}

// A byte blend by the top bit of each byte of `mask`, written out so that the
// compiler keeps the mask as it is rather than comparing it with zero first.
OMBREL_AVX2_INLINE __m256i BlendByTopBits(__m256i a, __m256i b, __m256i mask) {
  __m256i r;
  asm("vpblendvb %3, %2, %1, %0" : "=x"(r) : "x"(a), "x"(b), "x"(mask));
  return r;
}

// Samples picked from a window of source rows of 16 bytes each: a byte's
// offset in the window has its place in the row in bits 0 to 3 (all a byte
// shuffle sees) and its row in bits 4 to 6, which RowBits moves to the top of
// their bytes for the blends that choose among the rows.
struct RowBits {
  __m256i bit4, bit5, bit6;
  OMBREL_AVX2_INLINE explicit RowBits(__m256i offsets)
      : bit4(_mm256_slli_epi16(offsets, 3)), bit5(_mm256_slli_epi16(offsets, 2)), bit6(_mm256_slli_epi16(offsets, 1)) {}
};

// Each byte from the one of kRows (at most 5) rows, each shuffled by the
// offsets already, that its offset's row bits name.
template <int kRows>
OMBREL_AVX2_INLINE __m256i OfRow(const __m256i (&rows)[kRows], const RowBits& bits) {
  static_assert(kRows >= 1 && kRows <= 5);
  if constexpr (kRows == 1) return rows[0];
  const __m256i pair01 = BlendByTopBits(rows[0], rows[1], bits.bit4);
  if constexpr (kRows == 2) return pair01;
  const __m256i upper = kRows >= 4 ? BlendByTopBits(rows[2], rows[std::min(3, kRows - 1)], bits.bit4) : rows[2];
  const __m256i four = BlendByTopBits(pair01, upper, bits.bit5);
  if constexpr (kRows <= 4) return four;
  return BlendByTopBits(four, rows[kRows - 1], bits.bit6);
}

// Eight three-byte pixels in and out of eight dwords (the fourth byte 0). The
// 24 bytes are read as two overlapping 16 and written as 16 + 8, so that no
// access reaches into the next pixels.
OMBREL_AVX2_INLINE __m256i LoadPixels(const uint8_t* at) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 8));
  const __m256i toDwords = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                            4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
  return _mm256_shuffle_epi8(_mm256_set_m128i(high, low), toDwords);
}
OMBREL_AVX2_INLINE void StorePixels(uint8_t* at, __m256i dwords) {
  const __m256i packed = PackPixelBytes(dwords);
  const __m128i low = _mm256_castsi256_si128(packed), high = _mm256_extracti128_si256(packed, 1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_or_si128(low, _mm_slli_si128(high, 12)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(at + 16), _mm_srli_si128(high, 4));
}

// The byte offsets of eight samples from the cell's top-left pixel, at
// `pixelBytes` a pixel and `rowStep` from a row to the one below it.
struct SampleOffsets {
  __m256i rowStep, pixelBytes, factors;
  bool paired;  // row step and cell fit 16-bit halves: one multiply-add does it

  OMBREL_AVX2_INLINE SampleOffsets(const GeneralSpan& g, int32_t step, int bytes)
      : rowStep(_mm256_set1_epi32(step)),
        pixelBytes(_mm256_set1_epi32(bytes)),
        factors(_mm256_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(step) << 16) | static_cast<uint32_t>(bytes)))),
        paired(step >= -32768 && step <= 32767 && (g.uLimit >> 16) <= 32767 && (g.vLimit >> 16) <= 32767) {}

  OMBREL_AVX2_INLINE __m256i Of(__m256i u, __m256i v) const {
    if (paired) return _mm256_madd_epi16(_mm256_blend_epi16(_mm256_srli_epi32(u, 16), v, 0xAA), factors);
    return _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(v, 16), rowStep),
                            _mm256_mullo_epi32(_mm256_srai_epi32(u, 16), pixelBytes));
  }
};

// The weights of a dword's first byte (kByte 0) or last (kByte 3) in the
// 16-bit lanes of the low and high eight bytes of each 128-bit half.
template <int kByte>
struct SpreadWeights {
  __m256i low, high;
  OMBREL_AVX2_INLINE explicit SpreadWeights(__m256i w) {
    constexpr char a = kByte, b = 4 + kByte, c = 8 + kByte, d = 12 + kByte;
    low = _mm256_shuffle_epi8(w, _mm256_setr_epi8(a, -1, a, -1, a, -1, a, -1, b, -1, b, -1, b, -1, b, -1,  //
                                                  a, -1, a, -1, a, -1, a, -1, b, -1, b, -1, b, -1, b, -1));
    high = _mm256_shuffle_epi8(w, _mm256_setr_epi8(c, -1, c, -1, c, -1, c, -1, d, -1, d, -1, d, -1, d, -1,  //
                                                   c, -1, c, -1, c, -1, c, -1, d, -1, d, -1, d, -1, d, -1));
  }
};

// T[w][x] for the 32 bytes of x with one multiply a byte, `factor` holding
// 257 w + 1 in the 16-bit lanes of each pixel: for w <= 254, (x * factor) >> 16
// is exactly floor(x w / 255). The high byte of a lane is multiplied in place:
// the high byte of ((h << 8) * factor) >> 16 is (h * factor) >> 16.
OMBREL_AVX2_INLINE __m256i TimesByFactor(__m256i x, __m256i factor) {
  const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
  const __m256i low = _mm256_mulhi_epu16(_mm256_and_si256(x, lowBytes), factor);
  const __m256i high = _mm256_mulhi_epu16(_mm256_andnot_si256(lowBytes, x), factor);
  return _mm256_or_si256(low, _mm256_andnot_si256(lowBytes, high));
}

// The source's weight w = 255 - m, or T[a][255 - m] under opacity a, in the
// low byte of each dword, from the mask's first byte.
template <bool kBlended>
OMBREL_AVX2_INLINE __m256i SourceWeights(__m256i mask, int opacity) {
  const __m256i w = _mm256_sub_epi32(_mm256_set1_epi32(255), _mm256_and_si256(mask, _mm256_set1_epi32(0xFF)));
  return kBlended ? Div255(_mm256_mullo_epi16(w, _mm256_set1_epi32(opacity))) : w;
}

// The blend of eight samples over their target pixels by their masks, `m`
// holding each mask's first byte in all four bytes of its pixel: each product
// is taken by its factor, the ends where a factor would be 65536 mended.
template <bool kAdditive, bool kBlended>
OMBREL_AVX2_INLINE __m256i BlendBySpreadMask(__m256i colour, __m256i target, __m256i m, int opacity) {
  const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi16(1);
  if constexpr (kBlended) {
    // w = T[a][255 - m] is at most a < 255; where it is 0 the target stays.
    const __m256i opacityFactor = _mm256_set1_epi16(static_cast<short>(257 * opacity + 1));
    const __m256i w = TimesByFactor(_mm256_xor_si256(m, _mm256_set1_epi8(-1)), opacityFactor);
    if constexpr (kAdditive) return _mm256_adds_epu8(target, TimesByFactor(colour, _mm256_add_epi16(w, one)));
    const __m256i sum = _mm256_add_epi8(TimesByFactor(colour, _mm256_add_epi16(w, one)),
                                        TimesByFactor(target, _mm256_sub_epi16(zero, w)));
    return _mm256_blendv_epi8(sum, target, _mm256_cmpeq_epi8(w, zero));
  } else {
    // w = 255 - m: the factors 257 (255 - m) + 1 = -257 m and 257 m + 1.
    // m = 0 leaves the colour, m = 255 the target.
    const __m256i clear = _mm256_cmpeq_epi8(m, zero);
    const __m256i colourShare = TimesByFactor(colour, _mm256_sub_epi16(zero, m));
    if constexpr (kAdditive) return _mm256_adds_epu8(target, _mm256_blendv_epi8(colourShare, colour, clear));
    const __m256i sum = _mm256_add_epi8(colourShare, TimesByFactor(target, _mm256_add_epi16(m, one)));
    return _mm256_blendv_epi8(_mm256_blendv_epi8(sum, colour, clear), target, _mm256_cmpeq_epi8(m, _mm256_set1_epi8(-1)));
  }
}

// The blend of eight samples over their target pixels, in dwords whose fourth
// byte is left over: by the mask (its first byte in `mask`) when masked, else
// by the opacity.
template <bool kMasked, bool kPacked, bool kAdditive, bool kBlended>
OMBREL_AVX2_INLINE __m256i BlendSamples(__m256i colour, __m256i target, __m256i mask, int opacity) {
  if constexpr (kPacked) {
    // The source's share is packed already, the target's weight on top.
    if constexpr (kAdditive) return _mm256_adds_epu8(target, colour);
    const SpreadWeights<3> rest(colour);
    return _mm256_add_epi8(colour, Times(target, rest.low, rest.high));
  } else if constexpr (kMasked) {
    // The mask's first byte in all four bytes of its pixel.
    return BlendBySpreadMask<kAdditive, kBlended>(colour, target, SpreadFirstBytes(mask), opacity);
  } else {
    // Opacity a < 255 when blended, so that 257 a + 1 fits; a = 0 leaves the target.
    const __m256i colourShare = TimesByFactor(colour, _mm256_set1_epi16(static_cast<short>(257 * opacity + 1)));
    if constexpr (kAdditive) return _mm256_adds_epu8(target, kBlended ? colourShare : colour);
    if (opacity == 0) return target;
    return _mm256_add_epi8(colourShare, TimesByFactor(target, _mm256_set1_epi16(static_cast<short>(257 * (255 - opacity) + 1))));
  }
}

}  // namespace inverse_mapped::avx2

#endif
