// The AVX2 row kernels (and the mask weights in SSSE3, which every AVX2
// processor has); each divides by 255 exactly, so all agree with the table.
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

// Products of bytes without unpacking them: an even byte is multiplied in the
// low half of its 16-bit lane, an odd byte in the high half (the high word of
// two high bytes' product is their product). Only ands, multiplies and two
// shifts; the shuffle unit, which the pixel moves need, stays free.
struct Weights32 {
  __m256i even, odd;  // weights of the even bytes in 0x00FF, of the odd in 0xFF00
};
OMBREL_AVX2_INLINE Weights32 ConstantWeights(int a) {
  return {_mm256_set1_epi16(static_cast<short>(a)), _mm256_set1_epi16(static_cast<short>(a << 8))};
}

// 128 * T[w][x] in the 16-bit lanes of the even and of the odd bytes:
// the high word of p * 0x8081 is 128 * (p / 255) plus less than 128.
struct Halves32 {
  __m256i even, odd;
};
OMBREL_AVX2_INLINE Halves32 Scaled(__m256i x, const Weights32& w) {
  const __m256i k = _mm256_set1_epi16(static_cast<short>(0x8081)), whole = _mm256_set1_epi16(static_cast<short>(0xFF80));
  const __m256i even = _mm256_mullo_epi16(_mm256_and_si256(x, _mm256_set1_epi16(0x00FF)), w.even);
  const __m256i odd = _mm256_mulhi_epu16(_mm256_and_si256(x, _mm256_set1_epi16(static_cast<short>(0xFF00))), w.odd);
  return {_mm256_and_si256(_mm256_mulhi_epu16(even, k), whole), _mm256_and_si256(_mm256_mulhi_epu16(odd, k), whole)};
}
OMBREL_AVX2_INLINE Halves32 Sum(const Halves32& x, const Halves32& y) {
  return {_mm256_add_epi16(x.even, y.even), _mm256_add_epi16(x.odd, y.odd)};
}
// Bytes again from halves of at most 128 * 255.
OMBREL_AVX2_INLINE __m256i Join(const Halves32& h) {
  return _mm256_or_si256(_mm256_srli_epi16(h.even, 7), _mm256_slli_epi16(h.odd, 1));
}
// T[w][x] + T[255 - w][y].
OMBREL_AVX2_INLINE __m256i Mix32(__m256i x, __m256i y, const Weights32& w, const Weights32& rest) {
  return Join(Sum(Scaled(x, w), Scaled(y, rest)));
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

// Byte j of lane part k is byte 16k + j % 16 of a 16-pixel group: its channel,
// and 0xFF where a pixel starts.
struct LanePhases {
  alignas(32) uint8_t channel[3][32];
  alignas(32) uint8_t start[3][32];
  constexpr LanePhases() : channel{}, start{} {
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 32; ++j) {
        channel[k][j] = static_cast<uint8_t>((16 * k + j % 16) % 3);
        start[k][j] = (16 * k + j % 16) % 3 == 0 ? 0xFF : 0;
      }
  }
};
constexpr LanePhases kLanePhases;

// 0xFF on every byte of the key pixels of a lane-split group: a pixel is a key
// pixel when its byte compares at its start and the two after all hold, and
// that mark is spread back over its three bytes (byte shifts stay in a lane).
OMBREL_AVX2_INLINE void KeyBytes(const __m256i s[3], const __m256i key[3], __m256i keyed[3]) {
  const __m256i* start = reinterpret_cast<const __m256i*>(kLanePhases.start);
  const __m256i e0 = _mm256_cmpeq_epi8(s[0], key[0]), e1 = _mm256_cmpeq_epi8(s[1], key[1]);
  const __m256i e2 = _mm256_cmpeq_epi8(s[2], key[2]);
  const __m256i a0 = _mm256_and_si256(_mm256_and_si256(e0, _mm256_load_si256(start)),
                                      _mm256_and_si256(_mm256_alignr_epi8(e1, e0, 1), _mm256_alignr_epi8(e1, e0, 2)));
  const __m256i a1 = _mm256_and_si256(_mm256_and_si256(e1, _mm256_load_si256(start + 1)),
                                      _mm256_and_si256(_mm256_alignr_epi8(e2, e1, 1), _mm256_alignr_epi8(e2, e1, 2)));
  const __m256i a2 = _mm256_and_si256(_mm256_and_si256(e2, _mm256_load_si256(start + 2)),
                                      _mm256_and_si256(_mm256_srli_si256(e2, 1), _mm256_srli_si256(e2, 2)));
  keyed[0] = _mm256_or_si256(a0, _mm256_or_si256(_mm256_slli_si256(a0, 1), _mm256_slli_si256(a0, 2)));
  keyed[1] = _mm256_or_si256(a1, _mm256_or_si256(_mm256_alignr_epi8(a1, a0, 15), _mm256_alignr_epi8(a1, a0, 14)));
  keyed[2] = _mm256_or_si256(a2, _mm256_or_si256(_mm256_alignr_epi8(a2, a1, 15), _mm256_alignr_epi8(a2, a1, 14)));
}

// The last, short group of a row goes through zeroed copies of its bytes, so
// that every pixel takes the vector path and nothing past the row is touched.
struct Scratch96 {
  alignas(32) uint8_t bytes[96] = {};
};

struct KeyConstants32 {
  __m256i key[3];  // the key's bytes in the phase of each lane part
  Weights32 opacity, rest;
  bool keyed;
};

// Keyed rows 32 pixels (two lane-split groups) at a time; parts without a key
// pixel are written whole, parts of key pixels only are left alone (drawn
// false).
// Asks for the 96 bytes of a 32-pixel group one row further on: rows lie
// apart in memory, and the hardware would find each row's streams anew.
OMBREL_AVX2_INLINE void PrefetchNextRow(const uint8_t* group, ptrdiff_t step) {
  for (int line = 0; line < 96; line += 64) _mm_prefetch(reinterpret_cast<const char*>(group + step + line), _MM_HINT_T0);
}

template <int kKind>
OMBREL_AVX2_INLINE void KeyPartsAvx2(const KeyConstants32& c, const uint8_t* d, const uint8_t* s, __m256i r[3],
                                     bool drawn[3]) {
  const __m256i sv[3] = {LoadLanes(s, 0), LoadLanes(s, 1), LoadLanes(s, 2)};
  __m256i kept[3] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
  if (c.keyed) KeyBytes(sv, c.key, kept);
#pragma GCC unroll 3
  for (int v = 0; v < 3; ++v) {
    const uint32_t bits = static_cast<uint32_t>(_mm256_movemask_epi8(kept[v]));
    drawn[v] = bits != ~0u;
    r[v] = sv[v];
    if (!drawn[v]) continue;
    if constexpr (kKind == kKeyCopy) {
      r[v] = bits == 0 ? sv[v] : _mm256_blendv_epi8(sv[v], LoadLanes(d, v), kept[v]);
    } else {
      const __m256i dv = LoadLanes(d, v);
      const __m256i m = kKind == kKeyBlend ? Mix32(sv[v], dv, c.opacity, c.rest)
                                           : _mm256_adds_epu8(dv, Join(Scaled(sv[v], c.opacity)));
      r[v] = _mm256_blendv_epi8(m, dv, kept[v]);
    }
  }
}

template <int kKind>
OMBREL_AVX2_INLINE void KeyGroupAvx2(const KeyConstants32& c, uint8_t* d, const uint8_t* s) {
  __m256i r[3];
  bool drawn[3];
  KeyPartsAvx2<kKind>(c, d, s, r, drawn);
#pragma GCC unroll 3
  for (int v = 0; v < 3; ++v) {
    if (drawn[v]) StoreLanes(d, v, r[v]);
  }
}

// The short end of a row is the end of a group that ends with the row: it is
// worked out first, from the row as it was, and stored after the groups it
// overlaps. Rows shorter than a group go through zeroed copies, so that
// nothing past the row is touched.
template <int kKind>
__attribute__((target("avx2"))) void KeyRowsAvx2(const KeyedRows& r, uint32_t key, int a) {
  const __m256i keys = _mm256_set1_epi32(static_cast<int>(key));
  const __m256i* channel = reinterpret_cast<const __m256i*>(kLanePhases.channel);
  const KeyConstants32 c{{_mm256_shuffle_epi8(keys, _mm256_load_si256(channel)),
                          _mm256_shuffle_epi8(keys, _mm256_load_si256(channel + 1)),
                          _mm256_shuffle_epi8(keys, _mm256_load_si256(channel + 2))},
                         ConstantWeights(a),
                         ConstantWeights(255 - a),
                         key <= 0xFFFFFF};
  const size_t pixels = r.pixels, whole = pixels / 32 * 32;
  const size_t endAt = pixels >= 32 ? (pixels - 32) * 3 : 0;
  for (size_t row = 0; row < r.rows; ++row) {
    uint8_t* dst = r.dst + static_cast<ptrdiff_t>(row) * r.dstStep;
    const uint8_t* src = r.src + static_cast<ptrdiff_t>(row) * r.srcStep;
    if (pixels < 32) {
      const size_t n = pixels * 3;
      Scratch96 s, d;
      std::memcpy(s.bytes, src, n);
      std::memcpy(d.bytes, dst, n);
      KeyGroupAvx2<kKind>(c, d.bytes, s.bytes);
      std::memcpy(dst, d.bytes, n);
      continue;
    }
    __m256i end[3] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
    bool drawn[3] = {false, false, false};
    if (whole != pixels) KeyPartsAvx2<kKind>(c, dst + endAt, src + endAt, end, drawn);
    const bool ahead = row + 1 < r.rows;
    for (size_t p = 0; p < whole; p += 32) {
      if (ahead) {
        PrefetchNextRow(dst + p * 3, r.dstStep);
        PrefetchNextRow(src + p * 3, r.srcStep);
      }
      KeyGroupAvx2<kKind>(c, dst + p * 3, src + p * 3);
    }
#pragma GCC unroll 3
    for (int v = 0; v < 3; ++v) {
      if (drawn[v]) StoreLanes(dst + endAt, v, end[v]);
    }
  }
}

template <int kKind>
__attribute__((target("avx2"))) void KeyRowAvx2(uint8_t* dst, const uint8_t* src, size_t pixels, uint32_t key, int a) {
  KeyRowsAvx2<kKind>({dst, 0, src, 0, pixels, 1}, key, a);
}

// 32 bytes of rows keyed by one byte value: the compare alone marks every
// byte of a key pixel, since no other pixel has that value in any channel.
template <int kKind>
OMBREL_AVX2_INLINE void ByteKeyStepAvx2(uint8_t* d, const uint8_t* s, __m256i key, const Weights32& opacity,
                                        const Weights32& rest) {
  const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
  const __m256i kept = _mm256_cmpeq_epi8(sv, key);
  const uint32_t bits = static_cast<uint32_t>(_mm256_movemask_epi8(kept));
  if (bits == ~0u) return;
  __m256i r = sv;
  if constexpr (kKind == kKeyCopy) {
    if (bits != 0) r = _mm256_blendv_epi8(sv, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d)), kept);
  } else {
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d));
    r = _mm256_blendv_epi8(Mix32(sv, dv, opacity, rest), dv, kept);
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), r);
}

// The last bytes of a row, fewer than 32, go through zeroed copies.
template <int kKind>
__attribute__((target("avx2"))) void ByteKeyRowsAvx2(const KeyedRows& r, uint8_t v, int a) {
  const __m256i key = _mm256_set1_epi8(static_cast<char>(v));
  const Weights32 opacity = ConstantWeights(a), rest = ConstantWeights(255 - a);
  const size_t bytes = r.pixels * 3, whole = bytes / 32 * 32;
  for (size_t row = 0; row < r.rows; ++row) {
    uint8_t* dst = r.dst + static_cast<ptrdiff_t>(row) * r.dstStep;
    const uint8_t* src = r.src + static_cast<ptrdiff_t>(row) * r.srcStep;
    for (size_t i = 0; i < whole; i += 32) ByteKeyStepAvx2<kKind>(dst + i, src + i, key, opacity, rest);
    if (whole == bytes) continue;
    alignas(32) uint8_t s[32] = {}, d[32] = {};
    std::memcpy(s, src + whole, bytes - whole);
    std::memcpy(d, dst + whole, bytes - whole);
    ByteKeyStepAvx2<kKind>(d, s, key, opacity, rest);
    std::memcpy(dst + whole, d, bytes - whole);
  }
}

constexpr MaskWindows<2> kMaskWindows;

OMBREL_AVX2_INLINE __m256i MaskWindow(const uint8_t* mask, int k) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + kMaskWindows.from[k][0]))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + kMaskWindows.from[k][1])), 1);
}
OMBREL_AVX2_INLINE __m256i ShuffleBy(__m256i v, const uint8_t* table) {
  return _mm256_shuffle_epi8(v, _mm256_load_si256(reinterpret_cast<const __m256i*>(table)));
}

// The masked rows take each product in one multiply: for bytes x and u,
// T[u][x] = x * (257u + 1) >> 16 when u <= 254, and T[255 - u][x] =
// x * (65536 - 257u) >> 16 when u >= 1 (the constants err by less than one
// 255th of x). Where a constant would be 65536 (u = 255 for the target,
// u = 0 for the source) the product comes out wrong and a select puts the
// byte itself there.
struct MaskConstants32 {
  __m256i ones, lowBytes, one;  // one: 1 in every 16-bit lane
  __m256i opacity;  // 257a + 1 in every lane, for a <= 254
};

OMBREL_AVX2_INLINE __m256i LowBytes(const MaskConstants32& c, __m256i x) { return _mm256_and_si256(x, c.lowBytes); }
OMBREL_AVX2_INLINE __m256i HighBytes(__m256i x) { return _mm256_srli_epi16(x, 8); }
// Bytes from the products of the even and of the odd bytes (each below 256).
OMBREL_AVX2_INLINE __m256i JoinBytes(__m256i even, __m256i odd) {
  return _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
}
// T[a][x] on 32 bytes for a <= 254.
OMBREL_AVX2_INLINE __m256i TimesOpacity(const MaskConstants32& c, __m256i x) {
  return JoinBytes(_mm256_mulhi_epu16(LowBytes(c, x), c.opacity), _mm256_mulhi_epu16(HighBytes(x), c.opacity));
}

// Vector k of a 32-pixel group: its pixels' weight u on the target (m for
// text, 255 - T[255 - m][a] for the mask blends, so u = m when a is 255) is
// spread from the mask bytes. Returns false, leaving r, when every pixel is
// transparent to the blends.
template <int kKind, bool kOpaque>
OMBREL_AVX2_INLINE bool MaskVector(const MaskConstants32& c, const uint8_t* dst, const uint8_t* src,
                                   const uint8_t* mask, int k, __m256i& r) {
  const __m256i ones = c.ones, zero = _mm256_setzero_si256();
  __m256i window = MaskWindow(mask, k);
  if constexpr (kKind != kMaskText && !kOpaque) {
    window = _mm256_xor_si256(TimesOpacity(c, _mm256_xor_si256(window, ones)), ones);
  }
  const __m256i u = ShuffleBy(window, kMaskWindows.spread[k]);
  const __m256i full = _mm256_cmpeq_epi8(u, ones);  // u = 255
  if (kKind != kMaskText && _mm256_movemask_epi8(full) == -1) return false;
  const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 32 * k));
  const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + 32 * k));
  // The bytes are taken in 16-bit lanes as the unpacks give them, and so
  // are the constants: u + 1 below u is 257u + 1; 65536 - 257u is 1 less that.
  // x - (-1) is x + 1 with the all-ones register already at hand.
  const __m256i u1 = _mm256_sub_epi8(u, ones);
  const __m256i targetLo = _mm256_unpacklo_epi8(u1, u), targetHi = _mm256_unpackhi_epi8(u1, u);
  if constexpr (kKind == kMaskText) {
    const __m256i kept = _mm256_packus_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(d, zero), targetLo),
                                             _mm256_mulhi_epu16(_mm256_unpackhi_epi8(d, zero), targetHi));
    // The saturating add is the min() of the text blend.
    r = _mm256_adds_epu8(_mm256_blendv_epi8(kept, d, full), kOpaque ? s : TimesOpacity(c, s));
    return true;
  }
  const __m256i sourceLo = _mm256_sub_epi16(c.one, targetLo), sourceHi = _mm256_sub_epi16(c.one, targetHi);
  const __m256i sLo = _mm256_mulhi_epu16(_mm256_unpacklo_epi8(s, zero), sourceLo);
  const __m256i sHi = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(s, zero), sourceHi);
  __m256i drawn;
  if constexpr (kKind == kMaskBlend) {
    const __m256i lo = _mm256_add_epi16(sLo, _mm256_mulhi_epu16(_mm256_unpacklo_epi8(d, zero), targetLo));
    const __m256i hi = _mm256_add_epi16(sHi, _mm256_mulhi_epu16(_mm256_unpackhi_epi8(d, zero), targetHi));
    drawn = _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), d, full);
  } else {
    // u = 255 gives T[0][s] = 0 here as it should.
    drawn = _mm256_packus_epi16(sLo, sHi);
  }
  // Below full opacity u is at least 1; at full opacity u = 0 draws the source byte whole.
  if constexpr (kOpaque) drawn = _mm256_blendv_epi8(drawn, s, _mm256_cmpeq_epi8(u, zero));
  r = kKind == kMaskBlend ? drawn : _mm256_adds_epu8(d, drawn);
  return true;
}

template <int kKind, bool kOpaque>
OMBREL_AVX2_INLINE void MaskGroupAvx2(const MaskConstants32& c, uint8_t* dst, const uint8_t* src,
                                      const uint8_t* mask) {
#pragma GCC unroll 3
  for (int k = 0; k < 3; ++k) {
    __m256i r;
    if (MaskVector<kKind, kOpaque>(c, dst, src, mask, k, r)) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 32 * k), r);
    }
  }
}

// Masked rows 32 pixels at a time, source and target in plain 32-byte
// vectors. The short end of a row is the last vectors of a group that ends
// with the row: they are worked out first, from the row as it was, and
// stored after the groups they overlap. Rows shorter than a group go through
// zeroed copies.
template <int kKind, bool kOpaque>
__attribute__((target("avx2"))) void MaskRowsAvx2(const MaskedRows& r, int a) {
  MaskConstants32 c{_mm256_set1_epi8(-1), _mm256_set1_epi16(0x00FF), _mm256_set1_epi16(1),
                    _mm256_set1_epi16(static_cast<short>(257 * a + 1))};
  // Kept opaque to the compiler, which would otherwise rebuild them in the loop
  // (x + 1 as a broadcast 1) for want of registers.
  asm("" : "+x"(c.ones), "+x"(c.lowBytes), "+x"(c.one));
  const size_t pixels = r.pixels, whole = pixels / 32 * 32;
  const int endFrom = 3 - static_cast<int>(((pixels - whole) * 3 + 31) / 32);  // the first vector of the end
  const size_t endAt = pixels >= 32 ? (pixels - 32) * 3 : 0;
  for (size_t row = 0; row < r.rows; ++row) {
    uint8_t* dst = r.dst + static_cast<ptrdiff_t>(row) * r.dstStep;
    const uint8_t* src = r.src + static_cast<ptrdiff_t>(row) * r.srcStep;
    const uint8_t* mask = r.mask + static_cast<ptrdiff_t>(row) * r.srcStep;
    if (pixels < 32) {
      const size_t n = pixels * 3;
      Scratch96 s, m, d;
      std::memcpy(s.bytes, src, n);
      std::memcpy(m.bytes, mask, n);
      std::memcpy(d.bytes, dst, n);
      MaskGroupAvx2<kKind, kOpaque>(c, d.bytes, s.bytes, m.bytes);
      std::memcpy(dst, d.bytes, n);
      continue;
    }
    __m256i end[3] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
    bool drawn[3] = {false, false, false};
    for (int k = endFrom; k < 3; ++k) {
      drawn[k] = MaskVector<kKind, kOpaque>(c, dst + endAt, src + endAt, mask + endAt, k, end[k]);
    }
    const bool ahead = row + 1 < r.rows;
    for (size_t p = 0; p < whole; p += 32) {
      if (ahead) {
        PrefetchNextRow(dst + p * 3, r.dstStep);
        PrefetchNextRow(src + p * 3, r.srcStep);
        PrefetchNextRow(mask + p * 3, r.srcStep);
      }
      MaskGroupAvx2<kKind, kOpaque>(c, dst + p * 3, src + p * 3, mask + p * 3);
    }
    for (int k = endFrom; k < 3; ++k) {
      if (drawn[k]) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + endAt + 32 * k), end[k]);
    }
  }
}

template <int kKind>
__attribute__((target("avx2"))) void MaskRowsAvx2(const MaskedRows& r, int a) {
  if (a == 255) return MaskRowsAvx2<kKind, true>(r, a);
  MaskRowsAvx2<kKind, false>(r, a);
}

template <int kKind>
__attribute__((target("avx2"))) void MaskRowAvx2(uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t pixels,
                                                 int a) {
  MaskRowsAvx2<kKind>({dst, 0, src, mask, 0, pixels, 1}, a);
}

// 8-bit rows 8 pixels at a time: the colours are looked up one by one
// (vector gathers are slower than that on many processors, and so are byte
// shuffles over 16-entry pieces of the channel tables: 48 for 32 pixels)
// and packed to 24 bytes in three words; the compares of the indices with the key are packed
// the same way, so key pixels keep the target's bytes.
struct PalettePack {
  alignas(32) uint8_t bytes[32];  // three of every four bytes, in each lane
  alignas(32) int32_t dwords[8];  // the lanes' 12 bytes side by side
  constexpr PalettePack() : bytes{}, dwords{0, 1, 2, 4, 5, 6, 3, 7} {
    for (int j = 0; j < 32; ++j) bytes[j] = j % 16 < 12 ? static_cast<uint8_t>(j % 16 / 3 * 4 + j % 16 % 3) : 0x80;
  }
};
constexpr PalettePack kPalettePack;

OMBREL_AVX2_INLINE __m256i PackPixels(__m256i quads) {
  return _mm256_permutevar8x32_epi32(
      _mm256_shuffle_epi8(quads, _mm256_load_si256(reinterpret_cast<const __m256i*>(kPalettePack.bytes))),
      _mm256_load_si256(reinterpret_cast<const __m256i*>(kPalettePack.dwords)));
}

// The 24 bytes of 8 pixels in three words.
struct PaletteWords {
  uint64_t w0, w1, w2;
};

// From the palette's four-byte entries: each colour is cut to its three bytes
// and shifted to its place.
inline PaletteWords WordsFromEntries(const uint8_t* palette, const uint8_t* indices) {
  const auto colour = [&](int i) -> uint64_t {
    uint32_t quad;
    std::memcpy(&quad, palette + indices[i] * 4, 4);
    return quad & 0xFFFFFF;
  };
  const uint64_t c2 = colour(2), c5 = colour(5);
  return {colour(0) | colour(1) << 24 | c2 << 48, c2 >> 16 | colour(3) << 8 | colour(4) << 32 | c5 << 56,
          c5 >> 8 | colour(6) << 16 | colour(7) << 40};
}

// From the colour slots of PalettePlanes: a load at `kColourInSlot - s` of a
// slot is the colour shifted up by s bytes, at `kColourInSlot + s` shifted
// down, so every pixel costs one load and an or (two where it spans words).
inline uint64_t SlotColour(const uint8_t* slots, const uint8_t* indices, int i, int byteShift) {
  uint64_t v;
  std::memcpy(&v, slots + indices[i] * kPaletteSlotBytes + kColourInSlot - byteShift, 8);
  return v;
}
inline PaletteWords WordsFromSlots(const uint8_t* slots, const uint8_t* indices) {
  const auto at = [&](int i, int byteShift) { return SlotColour(slots, indices, i, byteShift); };
  return {at(0, 0) | at(1, 3) | at(2, 6), at(2, -2) | at(3, 1) | at(4, 4) | at(5, 7), at(5, -1) | at(6, 2) | at(7, 5)};
}

struct PaletteConstants32 {
  __m256i key;  // the key index in every dword
  Weights32 opacity, rest;
};

// A step reads 8 indices and 32 bytes of the target from its first pixel
// (only its own 24 at the row's end) and writes only the 24 bytes of its
// pixels: the next step's load must not wait on a store that overlaps it.
// `table` is the palette or its colour slots.
template <bool kBlend, bool kSlots, bool kRowEnd = false>
OMBREL_AVX2_INLINE void PaletteStepAvx2(const PaletteConstants32& c, uint8_t* out, const uint8_t* indices,
                                        const uint8_t* table) {
  const __m256i index = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(indices)));
  const __m256i drawn = PackPixels(_mm256_xor_si256(_mm256_cmpeq_epi32(index, c.key), _mm256_set1_epi8(-1)));
  const PaletteWords w = kSlots ? WordsFromSlots(table, indices) : WordsFromEntries(table, indices);
  __m256i colour = _mm256_setr_epi64x(static_cast<int64_t>(w.w0), static_cast<int64_t>(w.w1), static_cast<int64_t>(w.w2), 0);
  const __m256i d =
      kRowEnd ? _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out))),
                                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(out + 16)), 1)
              : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out));
  if constexpr (kBlend) colour = Mix32(colour, d, c.opacity, c.rest);
  const __m256i r = _mm256_blendv_epi8(d, colour, drawn);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(r));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(r, 1));
}

template <bool kBlend, bool kSlots>
__attribute__((target("avx2"))) void PaletteRowAvx2(uint8_t* dst, const uint8_t* indices, size_t pixels,
                                                    const uint8_t* table, int key, int a) {
  // An index never equals a key outside 0..255.
  const PaletteConstants32 c{_mm256_set1_epi32(key >= 0 && key <= 255 ? key : -1), ConstantWeights(a),
                             ConstantWeights(255 - a)};
  size_t p = 0;
  for (; p + 11 <= pixels; p += 8) PaletteStepAvx2<kBlend, kSlots>(c, dst + p * 3, indices + p, table);
  if (p + 8 <= pixels) {
    PaletteStepAvx2<kBlend, kSlots, true>(c, dst + p * 3, indices + p, table);
    p += 8;
  }
  if (p == pixels) return;
  // Fewer than 8 pixels are left: a step over zeroed copies.
  const size_t left = pixels - p;
  alignas(16) uint8_t index[16] = {};
  alignas(32) uint8_t out[32] = {};
  std::memcpy(index, indices + p, left);
  std::memcpy(out, dst + p * 3, left * 3);
  PaletteStepAvx2<kBlend, kSlots>(c, out, index, table);
  std::memcpy(dst + p * 3, out, left * 3);
}

// The palette's colour slots when the caller built them, else its entries.
template <bool kBlend>
void PaletteRowAvx2(uint8_t* dst, const uint8_t* indices, size_t pixels, const uint8_t* palette,
                    const PalettePlanes* planes, int key, int a) {
  if (planes && planes->hasSlots) return PaletteRowAvx2<kBlend, true>(dst, indices, pixels, planes->slots, key, a);
  PaletteRowAvx2<kBlend, false>(dst, indices, pixels, palette, key, a);
}

}  // namespace

const RowKernels kAvx2Rows = {
    WeightedAvx2,
    ConstantAvx2,
    AddAvx2,
    SelectAvx2,
    [](uint8_t* dst, const uint8_t* src, size_t pixels, uint32_t key) { KeyRowAvx2<kKeyCopy>(dst, src, pixels, key, 255); },
    KeyRowAvx2<kKeyBlend>,
    KeyRowAvx2<kKeyAdd>,
    [](const KeyedRows& r, uint32_t key) { KeyRowsAvx2<kKeyCopy>(r, key, 255); },
    KeyRowsAvx2<kKeyBlend>,
    MaskRowAvx2<kMaskBlend>,
    MaskRowAvx2<kMaskAdd>,
    MaskRowAvx2<kMaskText>,
    MaskRowsAvx2<kMaskBlend>,
    MaskRowsAvx2<kMaskText>,
    [](uint8_t* dst, const uint8_t* indices, size_t pixels, const uint8_t* palette, const PalettePlanes* planes, int key) {
      PaletteRowAvx2<false>(dst, indices, pixels, palette, planes, key, 255);
    },
    PaletteRowAvx2<true>,
    [](const KeyedRows& r, uint8_t v) { ByteKeyRowsAvx2<kKeyCopy>(r, v, 255); },
    ByteKeyRowsAvx2<kKeyBlend>,
};

}  // namespace row_kernels

#endif
