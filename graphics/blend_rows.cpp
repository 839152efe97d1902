// The row kernels, portable and in SSSE3/AVX2/AVX-512 forms chosen at run time;
// each divides by 255 exactly or looks the multiply table up, so all agree with it.
#include "graphics/blend_rows.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "graphics/byte_table_lookup.h"
#include "graphics/multiply_table.h"

#if defined(__x86_64__) || defined(__i386__)
#define OMBREL_X86_KERNELS 1
#include <immintrin.h>
#endif

namespace {

BlendKernels kernelLimit = kWidestBlendKernels;

// Portable forms; also the tails of the vector forms.
void WeightedTail(uint8_t* out, const uint8_t* x, const uint8_t* y, const uint8_t* w, size_t i, size_t n) {
  for (; i < n; ++i) out[i] = static_cast<uint8_t>(MulDiv255(w[i], x[i]) + MulDiv255(255 - w[i], y[i]));
}
void ConstantTail(uint8_t* dst, const uint8_t* src, int a, size_t i, size_t n) {
  for (; i < n; ++i) dst[i] = static_cast<uint8_t>(MulDiv255(a, src[i]) + MulDiv255(255 - a, dst[i]));
}
void AddTail(uint8_t* dst, const uint8_t* src, const uint8_t* m, int a, size_t i, size_t n) {
  for (; i < n; ++i) dst[i] = static_cast<uint8_t>(std::min<uint32_t>(255, MulDiv255(m[i], dst[i]) + MulDiv255(a, src[i])));
}
void SelectTail(uint8_t* dst, const uint8_t* src, const uint8_t* w, size_t i, size_t n) {
  for (; i < n; ++i) dst[i] = w[i] ? src[i] : dst[i];
}
void MaskTail(const uint8_t* mask, uint8_t* w, size_t p, size_t n) {
  for (; p < n; ++p) w[p * 3] = w[p * 3 + 1] = w[p * 3 + 2] = mask[p * 3];
}
void PaletteTail(uint8_t* dst, const uint8_t* indices, const uint8_t* palette, int key, size_t p, size_t n) {
  for (; p < n; ++p) {
    if (indices[p] != key) std::memcpy(dst + p * 3, palette + indices[p] * 4, 3);
  }
}
void PaletteBlendTail(uint8_t* dst, const uint8_t* indices, const uint8_t* palette, int key, int a, size_t p,
                      size_t n) {
  for (; p < n; ++p) {
    if (indices[p] == key) continue;
    const uint8_t* colour = palette + indices[p] * 4;
    for (int c = 0; c < 3; ++c) {
      dst[p * 3 + c] = static_cast<uint8_t>(MulDiv255(a, colour[c]) + MulDiv255(255 - a, dst[p * 3 + c]));
    }
  }
}
void MaskBlendTail(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int a, size_t p, size_t n) {
  for (; p < n; ++p) {
    const uint32_t w = MulDiv255(255 - mask[p * 3], a);
    for (size_t i = p * 3; i < p * 3 + 3; ++i) dst[i] = static_cast<uint8_t>(MulDiv255(w, src[i]) + MulDiv255(255 - w, dst[i]));
  }
}
void MaskAddTail(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int a, size_t p, size_t n) {
  for (; p < n; ++p) {
    const uint32_t w = MulDiv255(255 - mask[p * 3], a);
    for (size_t i = p * 3; i < p * 3 + 3; ++i) dst[i] = static_cast<uint8_t>(std::min<uint32_t>(255, dst[i] + MulDiv255(w, src[i])));
  }
}
void TextTail(uint8_t* dst, const uint8_t* src, const uint8_t* mask, int a, size_t p, size_t n) {
  for (; p < n; ++p) {
    const uint32_t m = mask[p * 3];
    for (size_t i = p * 3; i < p * 3 + 3; ++i) {
      dst[i] = static_cast<uint8_t>(std::min<uint32_t>(255, MulDiv255(m, dst[i]) + MulDiv255(a, src[i])));
    }
  }
}
template <bool kAdd>
void KeyBlendTail(uint8_t* dst, const uint8_t* src, uint32_t key, int a, size_t p, size_t n) {
  for (; p < n; ++p) {
    const uint8_t* s = src + p * 3;
    if (static_cast<uint32_t>(s[0] | (s[1] << 8) | (s[2] << 16)) == key) continue;
    uint8_t* d = dst + p * 3;
    for (int c = 0; c < 3; ++c) {
      d[c] = static_cast<uint8_t>(kAdd ? std::min<uint32_t>(255, d[c] + MulDiv255(a, s[c]))
                                       : MulDiv255(a, s[c]) + MulDiv255(255 - a, d[c]));
    }
  }
}

void KeyCopyTail(uint8_t* dst, const uint8_t* src, uint32_t key, size_t p, size_t n) {
  for (; p < n; ++p) {
    const uint8_t* s = src + p * 3;
    if (static_cast<uint32_t>(s[0] | (s[1] << 8) | (s[2] << 16)) != key) std::memcpy(dst + p * 3, s, 3);
  }
}

enum KeyKind { kKeyCopy, kKeyBlend, kKeyAdd };
enum MaskKind { kMaskBlend, kMaskAdd, kMaskText };

#if OMBREL_X86_KERNELS

bool CpuHasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has && kernelLimit >= BlendKernels::kAvx2;
}
bool CpuHasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512bw");
  return has && kernelLimit >= BlendKernels::kAvx512;
}
bool CpuHasVbmi() {
  static const bool has = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
                          __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi2");
  return has && kernelLimit >= BlendKernels::kAvx512Vbmi;
}
bool CpuHasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has && kernelLimit >= BlendKernels::kAvx2;
}

// floor(p / 255) for 16-bit products of two bytes: (p * 0x8081) >> 23.
__attribute__((target("avx2"))) inline __m256i Div255x16(__m256i p) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(p, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

#define OMBREL_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// T[a][x] + T[255 - a][y] on 32 bytes (wa = a, wr = 255 - a in 16-bit lanes).
OMBREL_AVX2_INLINE __m256i Constant32(__m256i x, __m256i y, __m256i wa, __m256i wr) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = _mm256_add_epi16(Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(x, zero), wa)),
                                      Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(y, zero), wr)));
  const __m256i hi = _mm256_add_epi16(Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(x, zero), wa)),
                                      Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(y, zero), wr)));
  return _mm256_packus_epi16(lo, hi);
}

// T[a][x] on 32 bytes.
OMBREL_AVX2_INLINE __m256i Times32(__m256i x, __m256i wa) {
  const __m256i zero = _mm256_setzero_si256();
  return _mm256_packus_epi16(Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(x, zero), wa)),
                             Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(x, zero), wa)));
}

// T[w][x] on 32 bytes with a weight a byte.
OMBREL_AVX2_INLINE __m256i Product32(__m256i x, __m256i w) {
  const __m256i zero = _mm256_setzero_si256();
  return _mm256_packus_epi16(
      Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(x, zero), _mm256_unpacklo_epi8(w, zero))),
      Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(x, zero), _mm256_unpackhi_epi8(w, zero))));
}

__attribute__((target("avx2"))) inline __m256i Weighted32(__m256i x, __m256i y, __m256i w) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i full = _mm256_set1_epi16(255);
  const __m256i wl = _mm256_unpacklo_epi8(w, zero), wh = _mm256_unpackhi_epi8(w, zero);
  const __m256i lo = _mm256_add_epi16(Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(x, zero), wl)),
                                      Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(y, zero), _mm256_sub_epi16(full, wl))));
  const __m256i hi = _mm256_add_epi16(Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(x, zero), wh)),
                                      Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(y, zero), _mm256_sub_epi16(full, wh))));
  return _mm256_packus_epi16(lo, hi);
}

__attribute__((target("avx2"))) void WeightedAvx2(uint8_t* out, const uint8_t* x, const uint8_t* y, const uint8_t* w,
                                                  size_t n) {
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i r = Weighted32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i)),
                                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + i)),
                                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + i)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), r);
  }
  WeightedTail(out, x, y, w, i, n);
}

__attribute__((target("avx2"))) void ConstantAvx2(uint8_t* dst, const uint8_t* src, size_t n, int a) {
  const __m256i wa = _mm256_set1_epi16(static_cast<short>(a)), wr = _mm256_set1_epi16(static_cast<short>(255 - a));
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), Constant32(s, d, wa, wr));
  }
  ConstantTail(dst, src, a, i, n);
}

__attribute__((target("avx2"))) void AddAvx2(uint8_t* dst, const uint8_t* src, const uint8_t* m, size_t n, int a) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i wa = _mm256_set1_epi16(static_cast<short>(a));
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + i));
    const __m256i lo = _mm256_add_epi16(Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(w, zero))),
                                        Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), wa)));
    const __m256i hi = _mm256_add_epi16(Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(w, zero))),
                                        Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), wa)));
    // The pack saturates at 255, which is the min() of the text blend.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_packus_epi16(lo, hi));
  }
  AddTail(dst, src, m, a, i, n);
}

__attribute__((target("avx2"))) void SelectAvx2(uint8_t* dst, const uint8_t* src, const uint8_t* w, size_t n) {
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
    const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_blendv_epi8(d, s, k));
  }
  SelectTail(dst, src, w, i, n);
}

// Byte j of the result is 0xFF where bit j of `bits` is set.
OMBREL_AVX2_INLINE __m256i BytesOfBits(uint32_t bits) {
  const __m256i spread = _mm256_shuffle_epi8(
      _mm256_set1_epi32(static_cast<int>(bits)),
      _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
  const __m256i bit = _mm256_set1_epi64x(static_cast<int64_t>(0x8040201008040201ull));
  return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit), bit);
}

// The first byte of every pixel in a group of 32 pixels (96 bits, one a byte).
constexpr unsigned __int128 kPixelStarts = (static_cast<unsigned __int128>(0x24924924u) << 64) | 0x9249249249249249ull;

// Keyed rows 32 pixels (three 32-byte vectors) at a time: the byte compares
// with the key become a 96-bit mask, a pixel is drawn unless its three bits
// are all set, and the drawn bytes come back as byte masks for the select.
template <int kKind>
__attribute__((target("avx2"))) void KeyRowAvx2(uint8_t* dst, const uint8_t* src, size_t pixels, uint32_t key, int a) {
  alignas(32) uint8_t keyBytes[96];
  for (int i = 0; i < 96; ++i) keyBytes[i] = static_cast<uint8_t>(key >> (8 * (i % 3)));
  const __m256i k[3] = {_mm256_load_si256(reinterpret_cast<const __m256i*>(keyBytes)),
                        _mm256_load_si256(reinterpret_cast<const __m256i*>(keyBytes + 32)),
                        _mm256_load_si256(reinterpret_cast<const __m256i*>(keyBytes + 64))};
  const bool keyed = key <= 0xFFFFFF;
  const __m256i wa = _mm256_set1_epi16(static_cast<short>(a)), wr = _mm256_set1_epi16(static_cast<short>(255 - a));
  size_t p = 0;
  for (; p + 32 <= pixels; p += 32) {
    const uint8_t* s = src + p * 3;
    uint8_t* d = dst + p * 3;
    __m256i sv[3];
    unsigned __int128 drawn = ~static_cast<unsigned __int128>(0);
    for (int v = 0; v < 3; ++v) sv[v] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32 * v));
    if (keyed) {
      unsigned __int128 equal = 0;
      for (int v = 0; v < 3; ++v) {
        const uint32_t e = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(sv[v], k[v])));
        equal |= static_cast<unsigned __int128>(e) << (32 * v);
      }
      const unsigned __int128 keyPixels = equal & (equal >> 1) & (equal >> 2) & kPixelStarts;
      drawn = ~(keyPixels | (keyPixels << 1) | (keyPixels << 2));
    }
    for (int v = 0; v < 3; ++v) {
      const uint32_t bits = static_cast<uint32_t>(drawn >> (32 * v));
      if (bits == 0) continue;
      __m256i r = sv[v];
      if constexpr (kKind != kKeyCopy) {
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 32 * v));
        r = kKind == kKeyBlend ? Constant32(sv[v], dv, wa, wr) : _mm256_adds_epu8(dv, Times32(sv[v], wa));
        if (bits != ~0u) r = _mm256_blendv_epi8(dv, r, BytesOfBits(bits));
      } else if (bits != ~0u) {
        r = _mm256_blendv_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 32 * v)), r, BytesOfBits(bits));
      }
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 32 * v), r);
    }
  }
  if constexpr (kKind == kKeyCopy) {
    KeyCopyTail(dst, src, key, p, pixels);
  } else {
    KeyBlendTail<kKind == kKeyAdd>(dst, src, key, a, p, pixels);
  }
}

// Two 48-byte groups of 16 pixels side by side: part k of the first group in
// the low lane, of the second in the high lane, so that every byte move a
// pixel needs stays inside a lane.
OMBREL_AVX2_INLINE __m256i LoadLanes(const uint8_t* p, int k) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48 + 16 * k)), 1);
}
OMBREL_AVX2_INLINE void StoreLanes(uint8_t* p, int k, __m256i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * k), _mm256_castsi256_si128(v));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 48 + 16 * k), _mm256_extracti128_si256(v, 1));
}

// Byte j of part k of a group takes its pixel's first byte, 3 * ((16k + j) / 3),
// from part 0, from bytes 15.. (parts 0 and 1 aligned by 15) and from bytes 30..
struct LaneMaskSpread {
  alignas(32) uint8_t index[3][32];
  constexpr LaneMaskSpread() : index{} {
    constexpr int kFirst[3] = {0, 15, 30};
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 32; ++j) index[k][j] = static_cast<uint8_t>((16 * k + j % 16) / 3 * 3 - kFirst[k]);
  }
};
constexpr LaneMaskSpread kLaneMaskSpread;

// Masked rows 32 pixels at a time, in one pass: the mask's first byte of each
// pixel is spread over its three bytes, weighed by the opacity and blended.
template <int kKind>
__attribute__((target("avx2"))) void MaskRowAvx2(uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t pixels,
                                                 int a) {
  const __m256i spread[3] = {_mm256_load_si256(reinterpret_cast<const __m256i*>(kLaneMaskSpread.index[0])),
                             _mm256_load_si256(reinterpret_cast<const __m256i*>(kLaneMaskSpread.index[1])),
                             _mm256_load_si256(reinterpret_cast<const __m256i*>(kLaneMaskSpread.index[2]))};
  const __m256i ones = _mm256_set1_epi8(-1);
  const __m256i wa = _mm256_set1_epi16(static_cast<short>(a));
  size_t p = 0;
  for (; p + 32 <= pixels; p += 32) {
    const uint8_t* m = mask + p * 3;
    const __m256i m0 = LoadLanes(m, 0), m1 = LoadLanes(m, 1), m2 = LoadLanes(m, 2);
    const __m256i spreadMask[3] = {_mm256_shuffle_epi8(m0, spread[0]),
                                   _mm256_shuffle_epi8(_mm256_alignr_epi8(m1, m0, 15), spread[1]),
                                   _mm256_shuffle_epi8(_mm256_alignr_epi8(m2, m1, 14), spread[2])};
    for (int k = 0; k < 3; ++k) {
      const __m256i s = LoadLanes(src + p * 3, k), d = LoadLanes(dst + p * 3, k);
      __m256i r;
      if constexpr (kKind == kMaskText) {
        r = _mm256_adds_epu8(Product32(d, spreadMask[k]), a == 255 ? s : Times32(s, wa));
      } else {
        const __m256i clear = _mm256_xor_si256(spreadMask[k], ones);  // 255 - m
        const __m256i w = a == 255 ? clear : Times32(clear, wa);
        r = kKind == kMaskBlend ? Weighted32(s, d, w) : _mm256_adds_epu8(d, Product32(s, w));
      }
      StoreLanes(dst + p * 3, k, r);
    }
  }
  if constexpr (kKind == kMaskBlend) MaskBlendTail(dst, src, mask, a, p, pixels);
  if constexpr (kKind == kMaskAdd) MaskAddTail(dst, src, mask, a, p, pixels);
  if constexpr (kKind == kMaskText) TextTail(dst, src, mask, a, p, pixels);
}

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
// T[w][x] on 64 bytes.
OMBREL_AVX512BW_INLINE __m512i Times64(__m512i x, __m512i w) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i lo = Div255x32(_mm512_mullo_epi16(_mm512_unpacklo_epi8(x, zero), _mm512_unpacklo_epi8(w, zero)));
  const __m512i hi = Div255x32(_mm512_mullo_epi16(_mm512_unpackhi_epi8(x, zero), _mm512_unpackhi_epi8(w, zero)));
  return _mm512_packus_epi16(lo, hi);
}
// T[w][x] + T[255 - w][y] on 64 bytes (255 - w is ~w on bytes). Packing each
// product on its own measured faster in the pixel kernels than one pack of the
// 16-bit sums; the two never carry, as their sum is at most 255.
OMBREL_AVX512BW_INLINE __m512i Weighted64(__m512i x, __m512i y, __m512i w) {
  return _mm512_add_epi8(Times64(x, w), Times64(y, _mm512_xor_si512(w, _mm512_set1_epi8(-1))));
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

// Byte permutations of 16 three-byte pixels in one 64-byte register.
struct PixelPermutes {
  alignas(64) uint8_t firstBytes[64];  // byte 3i to lane i
  alignas(64) uint8_t spread[64];    // lane j / 3 to byte j
  constexpr PixelPermutes() : firstBytes{}, spread{} {
    for (int i = 0; i < 64; ++i) {
      firstBytes[i] = static_cast<uint8_t>(i < 16 ? 3 * i : 0);
      spread[i] = static_cast<uint8_t>(i / 3 < 16 ? i / 3 : 0);
    }
  }
};
constexpr PixelPermutes kPermutes;
constexpr __mmask64 kPixelBytes = 0xFFFFFFFFFFFFull;  // 48 bytes = 16 pixels

__attribute__((target("avx512bw,avx512vbmi,bmi2"))) void MaskVbmi(const uint8_t* mask, size_t pixels, uint8_t* w) {
  const __m512i first = _mm512_load_si512(kPermutes.firstBytes), spread = _mm512_load_si512(kPermutes.spread);
  size_t p = 0;
  for (; p + 16 <= pixels; p += 16) {
    const __m512i m = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, first, _mm512_maskz_loadu_epi8(kPixelBytes, mask + p * 3));
    _mm512_mask_storeu_epi8(w + p * 3, kPixelBytes, _mm512_maskz_permutexvar_epi8(~__mmask64{0}, spread, m));
  }
  MaskTail(mask, w, p, pixels);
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

// Byte j of vector k of a group takes the mask byte of its pixel, 3 * ((64k + j) / 3),
// from the pair of mask vectors (0, 1), (0, 1), (1, 2).
struct MaskSpread {
  alignas(64) uint8_t index[3][64];
  constexpr MaskSpread() : index{} {
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 64; ++j) index[k][j] = static_cast<uint8_t>((64 * k + j) / 3 * 3 - (k == 2 ? 64 : 0));
  }
};
constexpr MaskSpread kMaskSpread;


constexpr __mmask64 kWholeGroup[3] = {~__mmask64{0}, ~__mmask64{0}, ~__mmask64{0}};

struct MaskRowConstants {
  __m512i spread0, spread1, spread2, ones;
  ByteTable opacity;  // T[a][x] = T[x][a]
};

// Whole groups use plain loads and stores; only the last, partial group of a
// row goes through byte masks.
template <bool kWhole>
OMBREL_VBMI inline __m512i LoadPart(__mmask64 present, const uint8_t* p) {
  if constexpr (kWhole) return _mm512_loadu_si512(p);
  return _mm512_maskz_loadu_epi8(present, p);
}
template <bool kWhole>
OMBREL_VBMI inline void StorePart(__mmask64 present, uint8_t* p, __m512i v) {
  if constexpr (kWhole) {
    _mm512_storeu_si512(p, v);
  } else {
    _mm512_mask_storeu_epi8(p, present, v);
  }
}

template <int kKind, bool kWhole>
OMBREL_VBMI inline void MaskGroup(const MaskRowConstants& c, uint8_t* dst, const uint8_t* src, const uint8_t* mask,
                                  int a, const __mmask64 lm[3]) {
  const __m512i m0 = LoadPart<kWhole>(lm[0], mask);
  const __m512i m1 = LoadPart<kWhole>(lm[1], mask + 64);
  const __m512i m2 = LoadPart<kWhole>(lm[2], mask + 128);
  const __m512i weights[3] = {_mm512_permutex2var_epi8(m0, c.spread0, m1), _mm512_permutex2var_epi8(m0, c.spread1, m1),
                              _mm512_permutex2var_epi8(m1, c.spread2, m2)};
  for (int k = 0; k < 3; ++k) {
    if (!kWhole && lm[k] == 0) break;  // a short last group needs fewer than three vectors
    const __m512i s = LoadPart<kWhole>(lm[k], src + 64 * k);
    const __m512i d = LoadPart<kWhole>(lm[k], dst + 64 * k);
    __m512i r;
    if constexpr (kKind == kMaskText) {
      // The saturating add is the min() of the text blend.
      r = _mm512_adds_epu8(Times64(d, weights[k]), a == 255 ? s : LookUp(c.opacity, s));
    } else {
      const __m512i clear = _mm512_xor_si512(weights[k], c.ones);  // 255 - m
      const __m512i w = a == 255 ? clear : LookUp(c.opacity, clear);
      r = kKind == kMaskBlend ? Weighted64(s, d, w) : _mm512_adds_epu8(d, Times64(s, w));
    }
    StorePart<kWhole>(lm[k], dst + 64 * k, r);
  }
}

// The constants and the last group's byte masks are taken once for all rows.
template <int kKind>
OMBREL_VBMI void MaskRowsVbmi(const MaskedRows& r, int a) {
  const MaskRowConstants c{_mm512_load_si512(kMaskSpread.index[0]), _mm512_load_si512(kMaskSpread.index[1]),
                           _mm512_load_si512(kMaskSpread.index[2]), _mm512_set1_epi8(-1),
                           LoadMultiplyRow(a)};
  const size_t whole = r.pixels / 64 * 64;
  __mmask64 lm[3];
  GroupMasks(r.pixels - whole, lm);
  for (size_t row = 0; row < r.rows; ++row) {
    uint8_t* dst = r.dst + static_cast<ptrdiff_t>(row) * r.dstStep;
    const uint8_t* src = r.src + static_cast<ptrdiff_t>(row) * r.srcStep;
    const uint8_t* mask = r.mask + static_cast<ptrdiff_t>(row) * r.srcStep;
    size_t p = 0;
    for (; p < whole; p += 64) MaskGroup<kKind, true>(c, dst + p * 3, src + p * 3, mask + p * 3, a, kWholeGroup);
    if (p < r.pixels) MaskGroup<kKind, false>(c, dst + p * 3, src + p * 3, mask + p * 3, a, lm);
  }
}

template <int kKind>
OMBREL_VBMI void MaskRowVbmi(uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t pixels, int a) {
  MaskRowsVbmi<kKind>({dst, 0, src, mask, 0, pixels, 1}, a);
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

// Shuffle tables for 16 three-byte pixels held in three 16-byte vectors.
struct PixelShuffles {
  // gather[v]: bytes 3p of vector v to lane p (others 0x80 = zero).
  alignas(16) uint8_t gather[3][16];
  // spread[v]: lane (16v + j) / 3 of the pixel vector to byte j of output vector v.
  alignas(16) uint8_t spread[3][16];
  constexpr PixelShuffles() : gather{}, spread{} {
    for (int v = 0; v < 3; ++v)
      for (int p = 0; p < 16; ++p) {
        const int at = 3 * p - 16 * v;
        gather[v][p] = (at >= 0 && at < 16) ? static_cast<uint8_t>(at) : 0x80;
        spread[v][p] = static_cast<uint8_t>((16 * v + p) / 3);
      }
  }
};
constexpr PixelShuffles kShuffles;

__attribute__((target("ssse3"))) inline __m128i GatherFirstBytes(__m128i v0, __m128i v1, __m128i v2) {
  const __m128i* g = reinterpret_cast<const __m128i*>(kShuffles.gather);
  return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(v0, _mm_load_si128(g)), _mm_shuffle_epi8(v1, _mm_load_si128(g + 1))),
                      _mm_shuffle_epi8(v2, _mm_load_si128(g + 2)));
}

__attribute__((target("ssse3"))) inline void SpreadPixels(__m128i p, uint8_t* w) {
  const __m128i* s = reinterpret_cast<const __m128i*>(kShuffles.spread);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_shuffle_epi8(p, _mm_load_si128(s)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 16), _mm_shuffle_epi8(p, _mm_load_si128(s + 1)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 32), _mm_shuffle_epi8(p, _mm_load_si128(s + 2)));
}

__attribute__((target("ssse3"))) void MaskSsse3(const uint8_t* mask, size_t pixels, uint8_t* w) {
  size_t p = 0;
  for (; p + 16 <= pixels; p += 16) {
    const uint8_t* s = mask + p * 3;
    const __m128i m = GatherFirstBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16)),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32)));
    SpreadPixels(m, w + p * 3);
  }
  MaskTail(mask, w, p, pixels);
}

#endif  // OMBREL_X86_KERNELS

}  // namespace

void LimitBlendKernels(BlendKernels limit) { kernelLimit = limit; }

bool ProcessorRunsBlendKernels(BlendKernels level) {
#if OMBREL_X86_KERNELS
  const BlendKernels saved = kernelLimit;
  kernelLimit = kWidestBlendKernels;
  bool runs = true;
  if (level >= BlendKernels::kAvx2) runs = CpuHasAvx2() && CpuHasSsse3();
  if (level >= BlendKernels::kAvx512) runs = runs && CpuHasAvx512();
  if (level >= BlendKernels::kAvx512Vbmi) runs = runs && CpuHasVbmi();
  kernelLimit = saved;
  return runs;
#else
  return level == BlendKernels::kPortable;
#endif
}
BlendKernels BlendKernelLimit() { return kernelLimit; }

bool BlendKernelsUseAvx512Vbmi() {
#if OMBREL_X86_KERNELS
  return CpuHasVbmi();
#else
  return false;
#endif
}
bool BlendKernelsUseAvx2() {
#if OMBREL_X86_KERNELS
  return CpuHasAvx2();
#else
  return false;
#endif
}

void BlendRowWeighted(uint8_t* out, const uint8_t* x, const uint8_t* y, const uint8_t* w, size_t count) {
#if OMBREL_X86_KERNELS
  if (CpuHasAvx512()) return WeightedAvx512(out, x, y, w, count);
  if (CpuHasAvx2()) return WeightedAvx2(out, x, y, w, count);
#endif
  WeightedTail(out, x, y, w, 0, count);
}

void BlendRowConstant(uint8_t* dst, const uint8_t* src, size_t count, int a) {
#if OMBREL_X86_KERNELS
  if (CpuHasVbmi()) return ConstantVbmi(dst, src, count, a);
  if (CpuHasAvx512()) return ConstantAvx512(dst, src, count, a);
  if (CpuHasAvx2()) return ConstantAvx2(dst, src, count, a);
#endif
  ConstantTail(dst, src, a, 0, count);
}

void AddRowMasked(uint8_t* dst, const uint8_t* src, const uint8_t* m, size_t count, int a) {
#if OMBREL_X86_KERNELS
  if (CpuHasAvx512()) return AddAvx512(dst, src, m, count, a);
  if (CpuHasAvx2()) return AddAvx2(dst, src, m, count, a);
#endif
  AddTail(dst, src, m, a, 0, count);
}

void SelectRow(uint8_t* dst, const uint8_t* src, const uint8_t* w, size_t count) {
#if OMBREL_X86_KERNELS
  if (CpuHasAvx512()) return SelectAvx512(dst, src, w, count);
  if (CpuHasAvx2()) return SelectAvx2(dst, src, w, count);
#endif
  SelectTail(dst, src, w, 0, count);
}

void MaskWeights(const uint8_t* mask, size_t pixels, uint8_t* w) {
#if OMBREL_X86_KERNELS
  if (CpuHasVbmi()) return MaskVbmi(mask, pixels, w);
  if (CpuHasSsse3()) return MaskSsse3(mask, pixels, w);
#endif
  MaskTail(mask, w, 0, pixels);
}

void KeyCopyRow24(uint8_t* dst, const uint8_t* src, size_t pixels, uint32_t key) {
#if OMBREL_X86_KERNELS
  if (CpuHasVbmi()) return KeyRowVbmi<kKeyCopy>(dst, src, pixels, key, 255);
  if (CpuHasAvx2()) return KeyRowAvx2<kKeyCopy>(dst, src, pixels, key, 255);
#endif
  KeyCopyTail(dst, src, key, 0, pixels);
}

void BlendRowByMask(uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t pixels, int a) {
#if OMBREL_X86_KERNELS
  if (CpuHasVbmi()) return MaskRowVbmi<kMaskBlend>(dst, src, mask, pixels, a);
  if (CpuHasAvx2()) return MaskRowAvx2<kMaskBlend>(dst, src, mask, pixels, a);
#endif
  MaskBlendTail(dst, src, mask, a, 0, pixels);
}

namespace {
void EachMaskedRow(const MaskedRows& r, int a, void (*blendRow)(uint8_t*, const uint8_t*, const uint8_t*, size_t, int)) {
  for (size_t row = 0; row < r.rows; ++row) {
    const ptrdiff_t along = static_cast<ptrdiff_t>(row) * r.srcStep;
    blendRow(r.dst + static_cast<ptrdiff_t>(row) * r.dstStep, r.src + along, r.mask + along, r.pixels, a);
  }
}
}  // namespace

void BlendRowsByMask(const MaskedRows& r, int a) {
#if OMBREL_X86_KERNELS
  if (CpuHasVbmi()) return MaskRowsVbmi<kMaskBlend>(r, a);
#endif
  EachMaskedRow(r, a, BlendRowByMask);
}

void AddTextRows(const MaskedRows& r, int a) {
#if OMBREL_X86_KERNELS
  if (CpuHasVbmi()) return MaskRowsVbmi<kMaskText>(r, a);
#endif
  EachMaskedRow(r, a, AddTextRow);
}

void AddRowByMask(uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t pixels, int a) {
#if OMBREL_X86_KERNELS
  if (CpuHasVbmi()) return MaskRowVbmi<kMaskAdd>(dst, src, mask, pixels, a);
  if (CpuHasAvx2()) return MaskRowAvx2<kMaskAdd>(dst, src, mask, pixels, a);
#endif
  MaskAddTail(dst, src, mask, a, 0, pixels);
}

void AddTextRow(uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t pixels, int a) {
#if OMBREL_X86_KERNELS
  if (CpuHasVbmi()) return MaskRowVbmi<kMaskText>(dst, src, mask, pixels, a);
  if (CpuHasAvx2()) return MaskRowAvx2<kMaskText>(dst, src, mask, pixels, a);
#endif
  TextTail(dst, src, mask, a, 0, pixels);
}

void KeyBlendRow24(uint8_t* dst, const uint8_t* src, size_t pixels, uint32_t key, int a) {
#if OMBREL_X86_KERNELS
  if (CpuHasVbmi()) return KeyRowVbmi<kKeyBlend>(dst, src, pixels, key, a);
  if (CpuHasAvx2()) return KeyRowAvx2<kKeyBlend>(dst, src, pixels, key, a);
#endif
  KeyBlendTail<false>(dst, src, key, a, 0, pixels);
}

void KeyAddRow24(uint8_t* dst, const uint8_t* src, size_t pixels, uint32_t key, int a) {
#if OMBREL_X86_KERNELS
  if (CpuHasVbmi()) return KeyRowVbmi<kKeyAdd>(dst, src, pixels, key, a);
  if (CpuHasAvx2()) return KeyRowAvx2<kKeyAdd>(dst, src, pixels, key, a);
#endif
  KeyBlendTail<true>(dst, src, key, a, 0, pixels);
}

void BuildPalettePlanes(const uint8_t* palette, PalettePlanes* planes) {
  for (int i = 0; i < 256; ++i) {
    planes->blue[i] = palette[i * 4];
    planes->green[i] = palette[i * 4 + 1];
    planes->red[i] = palette[i * 4 + 2];
  }
}

void PaletteCopyRow8(uint8_t* dst, const uint8_t* indices, size_t pixels, const uint8_t* palette,
                     const PalettePlanes* planes, int key) {
#if OMBREL_X86_KERNELS
  if (planes && CpuHasVbmi()) return PaletteRowVbmi<false>(dst, indices, pixels, *planes, key, 255);
#endif
  PaletteTail(dst, indices, palette, key, 0, pixels);
}

void PaletteBlendRow8(uint8_t* dst, const uint8_t* indices, size_t pixels, const uint8_t* palette,
                      const PalettePlanes* planes, int key, int a) {
#if OMBREL_X86_KERNELS
  if (planes && CpuHasVbmi()) return PaletteRowVbmi<true>(dst, indices, pixels, *planes, key, a);
#endif
  PaletteBlendTail(dst, indices, palette, key, a, 0, pixels);
}
