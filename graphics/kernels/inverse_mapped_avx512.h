// The AVX-512 arithmetic the span and block forms share: exact products of
// bytes by per-pixel weights, and the blend of sampled pixels over the target.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>

#include "graphics/kernels/byte_table_lookup.h"

// GCC 12's AVX-512 headers start unmasked results from an "undefined" vector
// and then warn that it is uninitialised; the values are always overwritten.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wuninitialized"

#define OMBREL_SPAN_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi2")))
// What needs no byte permutes, for the forms of processors without them too.
#define OMBREL_BW_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,bmi2")))

namespace inverse_mapped {

// A byte shuffle that copies byte `b` (0..3) of each dword to all four of its bytes.
OMBREL_BW_TARGET inline __m512i SpreadDwordByte(int b) {
  const int k = 0x01010101;
  return _mm512_broadcast_i32x4(_mm_setr_epi32(k * b, k * (4 + b), k * (8 + b), k * (12 + b)));
}

// Per-pixel weights without a table: in 16-bit lanes, T[w][x] = floor(x * w / 255)
// equals (x * (257 w + 1)) >> 16 exactly for w <= 254. For w = 255 the factor
// would be 65536 (0 in 16 bits): only the lanes in `scaled` are multiplied,
// the others keep x as it is. The high byte is multiplied in place: the high
// half of (h << 8) * factor is floor(h * factor / 256), whose high byte is
// floor(h * factor / 65536).
OMBREL_BW_TARGET __attribute__((always_inline)) inline __m512i TimesFactorIn(__m512i x, __m512i factor, __mmask32 scaled) {
  const __m512i lowBytes = _mm512_set1_epi16(0x00FF), highBytes = _mm512_set1_epi16(static_cast<int16_t>(0xFF00));
  const __m512i even = _mm512_and_si512(x, lowBytes), odd = _mm512_and_si512(x, highBytes);
  // even | (odd & highBytes)
  return _mm512_ternarylogic_epi32(_mm512_mask_mulhi_epu16(even, scaled, even, factor),
                                   _mm512_mask_mulhi_epu16(odd, scaled, odd, factor), highBytes, 0xF8);
}
OMBREL_BW_TARGET inline __m512i TimesByFactor(__m512i x, __m512i factor) {
  return TimesFactorIn(x, factor, _mm512_test_epi16_mask(factor, factor));
}
// T[w][x] + T[255 - w][y] on sixteen dword pixels, w in every byte of its pixel's dword.
OMBREL_BW_TARGET inline __m512i WeightedSum(__m512i x, __m512i y, __m512i w) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i xFactor = _mm512_add_epi16(w, _mm512_set1_epi16(1));  // 257 w + 1, 0 for w = 255
  const __m512i yFactor = _mm512_sub_epi16(zero, w);                   // 257 (255 - w) + 1, 0 for w = 0
  // The two products never carry into each other's byte: their sum is at most 255.
  return _mm512_add_epi8(TimesByFactor(x, xFactor), TimesByFactor(y, yFactor));
}
// T[w][x], w as above.
OMBREL_BW_TARGET inline __m512i TimesWeight(__m512i x, __m512i w) {
  return TimesByFactor(x, _mm512_add_epi16(w, _mm512_set1_epi16(1)));
}
// The factor of T[255 - m][x] from m in every byte: 257 (255 - m) + 1 = -257 m in 16 bits.
OMBREL_BW_TARGET inline __m512i ClearFactor(__m512i m) { return _mm512_sub_epi16(_mm512_setzero_si512(), m); }
// T[255 - m][x] + T[m][y], m in every byte of its pixel's dword. The products
// are taken in every lane: only the ends go wrong, where a factor of 65536
// reads as 0 (m = 0 for x, m = 255 for y), and there the sum is x or y as it
// is. Two byte moves mend them, fewer operations than masked products.
OMBREL_BW_TARGET inline __m512i WeightedByMask(__m512i x, __m512i y, __m512i m) {
  const __m512i sum = _mm512_add_epi8(TimesFactorIn(x, ClearFactor(m), 0xFFFFFFFF),
                                      TimesFactorIn(y, _mm512_add_epi16(m, _mm512_set1_epi16(1)), 0xFFFFFFFF));
  const __m512i mended = _mm512_mask_mov_epi8(sum, _mm512_testn_epi8_mask(m, m), x);
  return _mm512_mask_mov_epi8(mended, _mm512_cmpeq_epi8_mask(m, _mm512_set1_epi8(-1)), y);
}

// Sixteen sampled pixels over their target pixels, in dwords (the fourth byte
// ignored, and left over unless keyed): by the mask when masked (255 - m in
// byte 0 of `clear`), else by the opacity; with a key, key pixels become the
// skip flag (1 in the top byte).
OMBREL_SPAN_TARGET __attribute__((always_inline)) inline __m512i BlendSamples(__m512i colour, __m512i target, __m512i clear,
                                                                              bool masked, bool additive, bool blended,
                                                                              bool keyed, const ByteTable& opacity,
                                                                              const ByteTable& rest, __m512i key) {
  const __m512i low24 = _mm512_set1_epi32(0xFFFFFF);
  const __m512i firstByte = SpreadDwordByte(0);
  __m512i result;
  if (masked) {
    const __m512i w = _mm512_shuffle_epi8(blended ? LookUp(opacity, clear) : clear, firstByte);
    result = additive ? _mm512_adds_epu8(target, TimesWeight(colour, w)) : WeightedSum(colour, target, w);
  } else {
    const __m512i scaled = blended ? LookUp(opacity, colour) : colour;
    result = additive ? _mm512_adds_epu8(target, scaled) : _mm512_add_epi8(scaled, LookUp(rest, target));
  }
  if (!keyed) return result;
  return _mm512_mask_mov_epi32(_mm512_and_si512(result, low24), _mm512_cmpeq_epi32_mask(_mm512_and_si512(colour, low24), key), _mm512_set1_epi32(1 << 24));
}

}  // namespace inverse_mapped

#endif
