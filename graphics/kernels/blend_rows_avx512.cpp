// The AVX-512 row kernels, without the byte permutes (VBMI) and with them:
// the two levels share their helpers. Each divides by 255 exactly.
#include <algorithm>
#include <array>
#include <cstring>

#include "graphics/kernels/blend_row_forms.h"
#include "graphics/kernels/byte_table_lookup.h"
#include "graphics/multiply_table.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace row_kernels {
namespace {

// The byte-permute kernels are compiled for wider instruction sets than these
// helpers; always inlining them keeps their vectors in registers.
#define OMBREL_AVX512BW_INLINE __attribute__((target("avx512bw"), always_inline)) inline
OMBREL_AVX512BW_INLINE __m512i Div255x32(__m512i p) {
  return _mm512_srli_epi16(_mm512_mulhi_epu16(p, _mm512_set1_epi16(static_cast<short>(0x8081))), 7);
}

// min(255, T[wx][x] + T[wy][y]) on 64 bytes: the sums are taken in 16 bits and
// the pack saturates.
OMBREL_AVX512BW_INLINE __m512i SumOfProducts64(__m512i x, __m512i wx, __m512i y, __m512i wy) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i lo = _mm512_add_epi16(
      Div255x32(_mm512_mullo_epi16(_mm512_unpacklo_epi8(x, zero), _mm512_unpacklo_epi8(wx, zero))),
      Div255x32(_mm512_mullo_epi16(_mm512_unpacklo_epi8(y, zero), _mm512_unpacklo_epi8(wy, zero))));
  const __m512i hi = _mm512_add_epi16(
      Div255x32(_mm512_mullo_epi16(_mm512_unpackhi_epi8(x, zero), _mm512_unpackhi_epi8(wx, zero))),
      Div255x32(_mm512_mullo_epi16(_mm512_unpackhi_epi8(y, zero), _mm512_unpackhi_epi8(wy, zero))));
  return _mm512_packus_epi16(lo, hi);
}
__attribute__((target("avx512bw"))) void WeightedAvx512(uint8_t* out, const uint8_t* x, const uint8_t* y,
                                                        const uint8_t* w, size_t n) {
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i vw = _mm512_loadu_si512(w + i);
    _mm512_storeu_si512(out + i, SumOfProducts64(_mm512_loadu_si512(x + i), vw, _mm512_loadu_si512(y + i),
                                                 _mm512_xor_si512(vw, _mm512_set1_epi8(-1))));
  }
  WeightedTail(out, x, y, w, i, n);
}

__attribute__((target("avx512bw"))) void ConstantAvx512(uint8_t* dst, const uint8_t* src, size_t n, int a) {
  const __m512i wa = _mm512_set1_epi8(static_cast<char>(a)), wr = _mm512_set1_epi8(static_cast<char>(255 - a));
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    _mm512_storeu_si512(dst + i, SumOfProducts64(_mm512_loadu_si512(src + i), wa, _mm512_loadu_si512(dst + i), wr));
  }
  ConstantTail(dst, src, a, i, n);
}

__attribute__((target("avx512bw"))) void AddAvx512(uint8_t* dst, const uint8_t* src, const uint8_t* m, size_t n,
                                                   int a) {
  const __m512i wa = _mm512_set1_epi8(static_cast<char>(a));
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    // The pack's saturation is the min() of the text blend.
    _mm512_storeu_si512(dst + i, SumOfProducts64(_mm512_loadu_si512(dst + i), _mm512_loadu_si512(m + i),
                                                 _mm512_loadu_si512(src + i), wa));
  }
  AddTail(dst, src, m, a, i, n);
}

__attribute__((target("avx512bw"))) void SelectAvx512(uint8_t* dst, const uint8_t* src, const uint8_t* w, size_t n) {
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __mmask64 keep = _mm512_movepi8_mask(_mm512_loadu_si512(w + i));
    _mm512_mask_storeu_epi8(dst + i, keep, _mm512_loadu_si512(src + i));
  }
  SelectTail(dst, src, w, i, n);
}

// The masked rows' products in one multiply each, as in the AVX2 rows: for
// u <= 254, T[u][x] = x * (257u + 1) >> 16, and for u >= 1, T[255 - u][x] =
// x * (65536 - 257u) >> 16, the first constant being the bytes (u + 1, u) of a
// 16-bit lane. Where a constant would be 65536 the byte itself is put in.
// T[u][x] on 64 bytes.
OMBREL_AVX512BW_INLINE __m512i TimesWeights64(__m512i x, __m512i u) {
  const __m512i zero = _mm512_setzero_si512(), ones = _mm512_set1_epi8(-1), u1 = _mm512_sub_epi8(u, ones);
  const __m512i lo = _mm512_mulhi_epu16(_mm512_unpacklo_epi8(x, zero), _mm512_unpacklo_epi8(u1, u));
  const __m512i hi = _mm512_mulhi_epu16(_mm512_unpackhi_epi8(x, zero), _mm512_unpackhi_epi8(u1, u));
  return _mm512_mask_mov_epi8(_mm512_packus_epi16(lo, hi), _mm512_cmpeq_epi8_mask(u, ones), x);
}
// T[u][y] + T[255 - u][x] on 64 bytes.
OMBREL_AVX512BW_INLINE __m512i MixWeights64(__m512i x, __m512i y, __m512i u) {
  const __m512i zero = _mm512_setzero_si512(), ones = _mm512_set1_epi8(-1), one = _mm512_set1_epi16(1);
  const __m512i u1 = _mm512_sub_epi8(u, ones);
  const __m512i keptLo = _mm512_unpacklo_epi8(u1, u), keptHi = _mm512_unpackhi_epi8(u1, u);
  const __m512i lo = _mm512_add_epi16(_mm512_mulhi_epu16(_mm512_unpacklo_epi8(y, zero), keptLo),
                                      _mm512_mulhi_epu16(_mm512_unpacklo_epi8(x, zero), _mm512_sub_epi16(one, keptLo)));
  const __m512i hi = _mm512_add_epi16(_mm512_mulhi_epu16(_mm512_unpackhi_epi8(y, zero), keptHi),
                                      _mm512_mulhi_epu16(_mm512_unpackhi_epi8(x, zero), _mm512_sub_epi16(one, keptHi)));
  const __m512i r = _mm512_mask_mov_epi8(_mm512_packus_epi16(lo, hi), _mm512_cmpeq_epi8_mask(u, ones), y);
  return _mm512_mask_mov_epi8(r, _mm512_cmpeq_epi8_mask(u, zero), x);
}

#define OMBREL_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi,bmi2")))

// Rows are taken 64 pixels (three 64-byte vectors) at a time; the last group
// goes through byte masks, so no row needs a scalar tail.
inline void GroupMasks(size_t pixels, __mmask64 m[3]) {
  const size_t n = std::min<size_t>(pixels, 64) * 3;
  for (size_t k = 0; k < 3; ++k) {
    const size_t lo = 64 * k;
    m[k] = n >= lo + 64 ? ~__mmask64{0} : n > lo ? (__mmask64{1} << (n - lo)) - 1 : 0;
  }
}

constexpr __mmask64 kWholeGroup[3] = {~__mmask64{0}, ~__mmask64{0}, ~__mmask64{0}};

// Whole groups use plain loads and stores; only the last, partial group of a
// row goes through byte masks.
template <bool kWhole>
OMBREL_AVX512BW_INLINE __m512i LoadPart(__mmask64 present, const uint8_t* p) {
  if constexpr (kWhole) return _mm512_loadu_si512(p);
  return _mm512_maskz_loadu_epi8(present, p);
}
// The mask bytes of a 64-pixel group spread over the three vectors of its
// pixels, each pixel's blue byte on its three bytes: each lane is spread
// in-lane from its window, as in the AVX2 rows, which measured faster than
// permutes across the vectors, even where the processor has them.
constexpr MaskWindows<4> kMaskWindows64;

OMBREL_AVX512BW_INLINE void SpreadMask64(const uint8_t* mask, __m512i w[3]) {
#pragma GCC unroll 3
  for (int k = 0; k < 3; ++k) {
    const int* from = kMaskWindows64.from[k];
    __m512i v = _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + from[0])));
    v = _mm512_inserti32x4(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + from[1])), 1);
    v = _mm512_inserti32x4(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + from[2])), 2);
    v = _mm512_inserti32x4(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + from[3])), 3);
    w[k] = _mm512_shuffle_epi8(v, _mm512_load_si512(kMaskWindows64.spread[k]));
  }
}

struct MaskRowConstants {
  __m512i ones;
  __m512i opacity;  // 257a + 1 in every 16-bit lane, for a <= 254
};

// T[a][x] on 64 bytes for a <= 254, by the constant of MaskRowConstants.
OMBREL_AVX512BW_INLINE __m512i TimesOpacity64(const MaskRowConstants& c, __m512i x) {
  const __m512i zero = _mm512_setzero_si512();
  return _mm512_packus_epi16(_mm512_mulhi_epu16(_mm512_unpacklo_epi8(x, zero), c.opacity),
                             _mm512_mulhi_epu16(_mm512_unpackhi_epi8(x, zero), c.opacity));
}

// Vectors k >= `from` of a 64-pixel group; returns in `drawn` which to store
// (vectors the source does not reach, the transparent parts of a figure, are
// left alone).
template <int kKind, bool kOpaque>
OMBREL_AVX512BW_INLINE void MaskVectors64(const MaskRowConstants& c, const uint8_t* dst, const uint8_t* src,
                                          const uint8_t* mask, int from, __m512i r[3], bool drawn[3]) {
  __m512i weights[3];
  SpreadMask64(mask, weights);
  // Unrolled, so that the weights stay in registers.
#pragma GCC unroll 3
  for (int k = 0; k < 3; ++k) {
    drawn[k] = false;
    if (k < from) continue;
    if constexpr (kKind == kMaskText) {
      const __m512i s = _mm512_loadu_si512(src + 64 * k), d = _mm512_loadu_si512(dst + 64 * k);
      // The saturating add is the min() of the text blend.
      r[k] = _mm512_adds_epu8(TimesWeights64(d, weights[k]), kOpaque ? s : TimesOpacity64(c, s));
    } else {
      const __m512i clear = _mm512_xor_si512(weights[k], c.ones);  // 255 - m
      const __m512i w = kOpaque ? clear : TimesOpacity64(c, clear);  // the weight of the source
      if (_mm512_test_epi8_mask(w, w) == 0) continue;
      const __m512i s = _mm512_loadu_si512(src + 64 * k), d = _mm512_loadu_si512(dst + 64 * k);
      r[k] = kKind == kMaskBlend ? MixWeights64(s, d, _mm512_xor_si512(w, c.ones)) : _mm512_adds_epu8(d, TimesWeights64(s, w));
    }
    drawn[k] = true;
  }
}

OMBREL_AVX512BW_INLINE void StoreVectors64(uint8_t* dst, const __m512i r[3], const bool drawn[3]) {
#pragma GCC unroll 3
  for (int k = 0; k < 3; ++k) {
    if (drawn[k]) _mm512_storeu_si512(dst + 64 * k, r[k]);
  }
}

template <int kKind, bool kOpaque>
OMBREL_AVX512BW_INLINE void MaskGroup64(const MaskRowConstants& c, uint8_t* dst, const uint8_t* src,
                                        const uint8_t* mask) {
  __m512i r[3];
  bool drawn[3];
  MaskVectors64<kKind, kOpaque>(c, dst, src, mask, 0, r, drawn);
  StoreVectors64(dst, r, drawn);
}

// Masked rows 64 pixels at a time, as the AVX2 rows take them 32 at a time:
// the short end of a row is the last vectors of a group that ends with the
// row, worked out first from the row as it was and stored after the groups
// they overlap; rows shorter than a group go through zeroed copies. The next
// row's lines are asked for ahead.
template <int kKind, bool kOpaque>
OMBREL_AVX512BW_INLINE void MaskRows512(const MaskedRows& r, int a) {
  const MaskRowConstants c{_mm512_set1_epi8(-1), _mm512_set1_epi16(static_cast<short>(257 * a + 1))};
  const size_t pixels = r.pixels, whole = pixels / 64 * 64;
  const int endFrom = 3 - static_cast<int>(((pixels - whole) * 3 + 63) / 64);  // the first vector of the end
  const size_t endAt = pixels >= 64 ? (pixels - 64) * 3 : 0;
  for (size_t row = 0; row < r.rows; ++row) {
    uint8_t* dst = r.dst + static_cast<ptrdiff_t>(row) * r.dstStep;
    const uint8_t* src = r.src + static_cast<ptrdiff_t>(row) * r.srcStep;
    const uint8_t* mask = r.mask + static_cast<ptrdiff_t>(row) * r.srcStep;
    if (pixels < 64) {
      const size_t n = pixels * 3;
      alignas(64) uint8_t s[192] = {}, m[192] = {}, d[192] = {};
      std::memcpy(s, src, n);
      std::memcpy(m, mask, n);
      std::memcpy(d, dst, n);
      MaskGroup64<kKind, kOpaque>(c, d, s, m);
      std::memcpy(dst, d, n);
      continue;
    }
    __m512i end[3] = {_mm512_setzero_si512(), _mm512_setzero_si512(), _mm512_setzero_si512()};
    bool drawn[3] = {false, false, false};
    if (whole != pixels) MaskVectors64<kKind, kOpaque>(c, dst + endAt, src + endAt, mask + endAt, endFrom, end, drawn);
    const bool ahead = row + 1 < r.rows;
    for (size_t p = 0; p < whole; p += 64) {
      if (ahead) {
        for (size_t line = 0; line < 192; line += 64) {
          _mm_prefetch(reinterpret_cast<const char*>(dst + p * 3 + line + r.dstStep), _MM_HINT_T0);
          _mm_prefetch(reinterpret_cast<const char*>(src + p * 3 + line + r.srcStep), _MM_HINT_T0);
          _mm_prefetch(reinterpret_cast<const char*>(mask + p * 3 + line + r.srcStep), _MM_HINT_T0);
        }
      }
      MaskGroup64<kKind, kOpaque>(c, dst + p * 3, src + p * 3, mask + p * 3);
    }
    StoreVectors64(dst + endAt, end, drawn);
  }
}

// Every AVX-512 level takes these rows.
template <int kKind>
__attribute__((target("avx512f,avx512bw"))) void MaskRowsAvx512(const MaskedRows& r, int a) {
  if (a == 255) return MaskRows512<kKind, true>(r, a);
  MaskRows512<kKind, false>(r, a);
}

template <int kKind>
__attribute__((target("avx512f,avx512bw"))) void MaskRowAvx512(uint8_t* dst, const uint8_t* src, const uint8_t* mask,
                                                             size_t pixels, int a) {
  MaskRowsAvx512<kKind>({dst, 0, src, mask, 0, pixels, 1}, a);
}

// Byte masks of the non-key pixels of a group from the byte compares e0..e2:
// a pixel is a key pixel when its three bytes all match.
inline void DrawnBytes(uint64_t e0, uint64_t e1, uint64_t e2, const __mmask64 lm[3], __mmask64 drawn[3]) {
  const uint64_t a0 = e0 & ((e0 >> 1) | (e1 << 63)) & ((e0 >> 2) | (e1 << 62)) & 0x9249249249249249ull;
  const uint64_t a1 = e1 & ((e1 >> 1) | (e2 << 63)) & ((e1 >> 2) | (e2 << 62)) & 0x4924924924924924ull;
  const uint64_t a2 = e2 & (e2 >> 1) & (e2 >> 2) & 0x2492492492492492ull;
  const uint64_t k0 = a0 | (a0 << 1) | (a0 << 2);
  const uint64_t k1 = a1 | (a1 << 1) | (a1 << 2) | (a0 >> 63) | (a0 >> 62);
  const uint64_t k2 = a2 | (a2 << 1) | (a2 << 2) | (a1 >> 63) | (a1 >> 62);
  drawn[0] = lm[0] & ~k0;
  drawn[1] = lm[1] & ~k1;
  drawn[2] = lm[2] & ~k2;
}


// The channel (64k + j) % 3 of byte j of vector k of a group.
alignas(64) constexpr auto kChannelOf = [] {
  std::array<std::array<uint8_t, 64>, 3> t{};
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 64; ++j) t[k][j] = static_cast<uint8_t>((64 * k + j) % 3);
  return t;
}();

struct KeyRowConstants {
  __m512i k0, k1, k2;  // the key's bytes in the phase of each vector of a group
  ByteTable opacity, rest;
  bool keyed;
};

template <int kKind, bool kWhole>
OMBREL_VBMI inline void KeyGroup(const KeyRowConstants& c, uint8_t* dst, const uint8_t* src, int a,
                                 const __mmask64 lm[3]) {
  __mmask64 drawn[3];
  const __m512i s[3] = {LoadPart<kWhole>(lm[0], src), LoadPart<kWhole>(lm[1], src + 64),
                        LoadPart<kWhole>(lm[2], src + 128)};
  if (c.keyed) {
    DrawnBytes(_mm512_cmpeq_epi8_mask(s[0], c.k0), _mm512_cmpeq_epi8_mask(s[1], c.k1),
               _mm512_cmpeq_epi8_mask(s[2], c.k2), lm, drawn);
  } else {
    drawn[0] = lm[0], drawn[1] = lm[1], drawn[2] = lm[2];
  }
  for (int k = 0; k < 3; ++k) {
    __m512i r = s[k];
    if constexpr (kKind != kKeyCopy) {
      const __m512i d = LoadPart<kWhole>(drawn[k], dst + 64 * k);
      const __m512i scaled = a == 255 ? s[k] : LookUp(c.opacity, s[k]);
      r = kKind == kKeyBlend ? _mm512_add_epi8(scaled, LookUp(c.rest, d)) : _mm512_adds_epu8(d, scaled);
    }
    _mm512_mask_storeu_epi8(dst + 64 * k, drawn[k], r);
  }
}

template <int kKind>
OMBREL_VBMI void KeyRowVbmi(uint8_t* dst, const uint8_t* src, size_t pixels, uint32_t key, int a) {
  const __m512i keys = _mm512_set1_epi32(static_cast<int>(key));
  const KeyRowConstants c{_mm512_maskz_permutexvar_epi8(~__mmask64{0}, _mm512_load_si512(kChannelOf[0].data()), keys),
                          _mm512_maskz_permutexvar_epi8(~__mmask64{0}, _mm512_load_si512(kChannelOf[1].data()), keys),
                          _mm512_maskz_permutexvar_epi8(~__mmask64{0}, _mm512_load_si512(kChannelOf[2].data()), keys),
                          LoadMultiplyRow(a),
                          LoadMultiplyRow(255 - a), key <= 0xFFFFFF};
  size_t p = 0;
  for (; p + 64 <= pixels; p += 64) KeyGroup<kKind, true>(c, dst + p * 3, src + p * 3, a, kWholeGroup);
  if (p < pixels) {
    __mmask64 lm[3];
    GroupMasks(pixels - p, lm);
    KeyGroup<kKind, false>(c, dst + p * 3, src + p * 3, a, lm);
  }
}

// out = T[a][src] + T[255 - a][dst] by two table look-ups per byte.
OMBREL_VBMI void ConstantVbmi(uint8_t* dst, const uint8_t* src, size_t n, int a) {
  const ByteTable opacity = LoadMultiplyRow(a);
  const ByteTable rest = LoadMultiplyRow(255 - a);
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i s = _mm512_loadu_si512(src + i), d = _mm512_loadu_si512(dst + i);
    _mm512_storeu_si512(dst + i, _mm512_add_epi8(LookUp(opacity, s), LookUp(rest, d)));
  }
  if (i < n) {
    const __mmask64 left = (__mmask64{1} << (n - i)) - 1;
    const __m512i s = _mm512_maskz_loadu_epi8(left, src + i), d = _mm512_maskz_loadu_epi8(left, dst + i);
    _mm512_mask_storeu_epi8(dst + i, left, _mm512_add_epi8(LookUp(opacity, s), LookUp(rest, d)));
  }
}

// Byte j of output vector k belongs to pixel q = (64k + j) / 3, channel (64k + j) % 3:
// blue and green come from one two-register permute, red is merged in after.
struct PaletteInterleave {
  alignas(64) uint8_t blueGreen[3][64];
  alignas(64) uint8_t pixel[3][64];
  uint64_t redBytes[3];
  constexpr PaletteInterleave() : blueGreen{}, pixel{}, redBytes{} {
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 64; ++j) {
        const int q = (64 * k + j) / 3, c = (64 * k + j) % 3;
        pixel[k][j] = static_cast<uint8_t>(q);
        blueGreen[k][j] = static_cast<uint8_t>(c == 1 ? 64 + q : q);
        if (c == 2) redBytes[k] |= uint64_t{1} << j;
      }
  }
};
constexpr PaletteInterleave kInterleave;

// The bytes of pixels whose bit is set in `pixels`, for output vector k of a group.
OMBREL_VBMI inline uint64_t SpreadToBytes(uint64_t s) {
  const uint64_t f = _pdep_u64(s, 0x9249249249249249ull);
  return f | (f << 1) | (f << 2);
}
OMBREL_VBMI inline uint64_t PixelBytes(uint64_t pixels, int k) {
  const auto spread = SpreadToBytes;
  if (k == 0) return spread(pixels);
  if (k == 1) return ((pixels >> 21) & 1) * 3 | (spread(pixels >> 22) << 2);
  return ((pixels >> 42) & 1) | (spread(pixels >> 43) << 1);
}

template <bool kBlend>
OMBREL_VBMI void PaletteRowVbmi(uint8_t* dst, const uint8_t* indices, size_t pixels, const PalettePlanes& planes,
                                int key, int a) {
  const ByteTable blue = LoadByteTable(planes.blue), green = LoadByteTable(planes.green);
  const ByteTable red = LoadByteTable(planes.red);
  const ByteTable opacity = LoadMultiplyRow(a);
  const ByteTable rest = LoadMultiplyRow(255 - a);
  const __m512i vkey = _mm512_set1_epi8(static_cast<char>(key));
  for (size_t p = 0; p < pixels; p += 64) {
    const size_t n = std::min<size_t>(pixels - p, 64);
    const __mmask64 present = n == 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
    const __m512i index = n == 64 ? _mm512_loadu_si512(indices + p) : _mm512_maskz_loadu_epi8(present, indices + p);
    // An index never equals a key outside 0..255.
    const uint64_t drawn = key >= 0 && key <= 255 ? present & ~_mm512_cmpeq_epi8_mask(index, vkey) : present;
    const __m512i b = LookUp(blue, index), g = LookUp(green, index), r = LookUp(red, index);
    for (int k = 0; k < 3; ++k) {
      const __m512i bg = _mm512_permutex2var_epi8(b, _mm512_load_si512(kInterleave.blueGreen[k]), g);
      __m512i colour = _mm512_mask_permutexvar_epi8(bg, kInterleave.redBytes[k], _mm512_load_si512(kInterleave.pixel[k]), r);
      const uint64_t bytes = PixelBytes(drawn, k);
      uint8_t* out = dst + p * 3 + 64 * k;
      if constexpr (kBlend) {
        colour = _mm512_add_epi8(LookUp(opacity, colour), LookUp(rest, _mm512_maskz_loadu_epi8(bytes, out)));
      }
      _mm512_mask_storeu_epi8(out, bytes, colour);
    }
  }
}


}  // namespace

// The keyed rectangles, the palette forms without their planes and the
// byte-keyed rows hand on to AVX2, which is faster at them.
const RowKernels kAvx512Rows = {
    WeightedAvx512,
    ConstantAvx512,
    AddAvx512,
    SelectAvx512,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    MaskRowAvx512<kMaskBlend>,
    MaskRowAvx512<kMaskAdd>,
    MaskRowAvx512<kMaskText>,
    MaskRowsAvx512<kMaskBlend>,
    MaskRowsAvx512<kMaskText>,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

const RowKernels kAvx512VbmiRows = {
    nullptr,
    ConstantVbmi,
    nullptr,
    nullptr,
    [](uint8_t* dst, const uint8_t* src, size_t pixels, uint32_t key) { KeyRowVbmi<kKeyCopy>(dst, src, pixels, key, 255); },
    KeyRowVbmi<kKeyBlend>,
    KeyRowVbmi<kKeyAdd>,
    [](const KeyedRows& r, uint32_t key) { EachKeyedRow(r, key, 255, KeyRowVbmi<kKeyCopy>); },
    [](const KeyedRows& r, uint32_t key, int a) { EachKeyedRow(r, key, a, KeyRowVbmi<kKeyBlend>); },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    [](uint8_t* dst, const uint8_t* indices, size_t pixels, const uint8_t* palette, const PalettePlanes* planes, int key) {
      if (planes) return PaletteRowVbmi<false>(dst, indices, pixels, *planes, key, 255);
      kAvx2Rows.paletteCopyRow(dst, indices, pixels, palette, planes, key);
    },
    [](uint8_t* dst, const uint8_t* indices, size_t pixels, const uint8_t* palette, const PalettePlanes* planes, int key, int a) {
      if (planes) return PaletteRowVbmi<true>(dst, indices, pixels, *planes, key, a);
      kAvx2Rows.paletteBlendRow(dst, indices, pixels, palette, planes, key, a);
    },
    nullptr,
    nullptr,
};

}  // namespace row_kernels

#endif
