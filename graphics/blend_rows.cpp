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

// Plain forms of the byte kernels; also the tails of their vector forms.
void WeightedTail(uint8_t* out, const uint8_t* x, const uint8_t* y, const uint8_t* w, size_t i, size_t n) {
  for (; i < n; ++i) out[i] = static_cast<uint8_t>(MulDiv255(w[i], x[i]) + MulDiv255(255 - w[i], y[i]));
}
// Blocks of a fixed length of 16-bit arithmetic, which compilers vectorise
// for any x86-64 (the division of a product of two bytes by 255 becomes a
// high multiply, and it is exact as the table is); the rest byte by byte.
constexpr size_t kConstantBlock = 16;
void ConstantTail(uint8_t* dst, const uint8_t* src, int a, size_t i, size_t n) {
  const uint16_t wa = static_cast<uint16_t>(a), wr = static_cast<uint16_t>(255 - a);
  for (; i + kConstantBlock <= n; i += kConstantBlock) {
    // Copied in and out, so src may be dst and the loop needs no overlap check.
    uint8_t s[kConstantBlock], d[kConstantBlock];
    std::memcpy(s, src + i, kConstantBlock);
    std::memcpy(d, dst + i, kConstantBlock);
    for (size_t j = 0; j < kConstantBlock; ++j) {
      d[j] = static_cast<uint8_t>(static_cast<uint16_t>(wa * s[j]) / 255 + static_cast<uint16_t>(wr * d[j]) / 255);
    }
    std::memcpy(dst + i, d, kConstantBlock);
  }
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
enum KeyKind { kKeyCopy, kKeyBlend, kKeyAdd };
enum MaskKind { kMaskBlend, kMaskAdd, kMaskText };

// The pixel kernels' portable forms work on chunks of 64 pixels: the weight
// or key mark of each pixel is spread over its three bytes first, then a loop
// of fixed length blends the bytes 16 at a time (in SSE2, which every x86-64
// has; elsewhere in plain 16-bit arithmetic). The result is built in a chunk
// of its own, so source and target may be the same row.
constexpr size_t kChunkPixels = 64, kChunkBytes = kChunkPixels * 3;

#if defined(__SSE2__)
// SSE2, which every x86-64 has, does the chunk loops 16 bytes at a time with
// the products taken in the even and odd halves of 16-bit lanes.
#define OMBREL_SSE2_CHUNKS 1
struct Weights16 {
  __m128i even, odd;
};
inline Weights16 ByteWeights16(__m128i w) {
  return {_mm_and_si128(w, _mm_set1_epi16(0x00FF)), _mm_and_si128(w, _mm_set1_epi16(static_cast<short>(0xFF00)))};
}
inline Weights16 ConstantWeights16(int a) {
  return {_mm_set1_epi16(static_cast<short>(a)), _mm_set1_epi16(static_cast<short>(a << 8))};
}
inline Weights16 Complement16(const Weights16& w) {
  return {_mm_xor_si128(w.even, _mm_set1_epi16(0x00FF)), _mm_xor_si128(w.odd, _mm_set1_epi16(static_cast<short>(0xFF00)))};
}
struct Halves16 {
  __m128i even, odd;  // 128 * T[w][x] per lane
};
inline Halves16 Scaled16(__m128i x, const Weights16& w) {
  const __m128i k = _mm_set1_epi16(static_cast<short>(0x8081)), whole = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i even = _mm_mullo_epi16(_mm_and_si128(x, _mm_set1_epi16(0x00FF)), w.even);
  const __m128i odd = _mm_mulhi_epu16(_mm_and_si128(x, _mm_set1_epi16(static_cast<short>(0xFF00))), w.odd);
  return {_mm_and_si128(_mm_mulhi_epu16(even, k), whole), _mm_and_si128(_mm_mulhi_epu16(odd, k), whole)};
}
inline Halves16 Sum16(const Halves16& x, const Halves16& y) {
  return {_mm_add_epi16(x.even, y.even), _mm_add_epi16(x.odd, y.odd)};
}
inline __m128i Join16(const Halves16& h) {
  return _mm_or_si128(_mm_srli_epi16(h.even, 7), _mm_slli_epi16(h.odd, 1));
}
// min(h, 128 * 255) as h - (h - 128 * 255 saturated): SSE2 has no unsigned 16-bit min.
inline __m128i JoinSaturated16(const Halves16& h) {
  const __m128i top = _mm_set1_epi16(128 * 255);
  return Join16({_mm_sub_epi16(h.even, _mm_subs_epu16(h.even, top)), _mm_sub_epi16(h.odd, _mm_subs_epu16(h.odd, top))});
}
inline __m128i Load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// 0xFF at the first byte of every pixel of 16.
struct PixelStarts {
  alignas(16) uint8_t bytes[48];
  constexpr PixelStarts() : bytes{} {
    for (int j = 0; j < 48; j += 3) bytes[j] = 0xFF;
  }
};
constexpr PixelStarts kPixelStarts;

template <int kBy>
inline __m128i BytesAfter(__m128i e, __m128i next) {
  return _mm_or_si128(_mm_srli_si128(e, kBy), _mm_slli_si128(next, 16 - kBy));
}
inline __m128i KeyStarts(__m128i e, __m128i next, const uint8_t* starts) {
  return _mm_and_si128(_mm_and_si128(e, Load16(starts)), _mm_and_si128(BytesAfter<1>(e, next), BytesAfter<2>(e, next)));
}
inline __m128i OverPixels(__m128i a, __m128i before) {
  return _mm_or_si128(a, _mm_or_si128(_mm_or_si128(_mm_slli_si128(a, 1), _mm_srli_si128(before, 15)),
                                      _mm_or_si128(_mm_slli_si128(a, 2), _mm_srli_si128(before, 14))));
}

#endif

// The bytes of a chunk of `n` pixels at `from`: the row itself for a whole
// chunk, a copy padded with zeros for the short last one.
struct ChunkBytes {
  alignas(16) uint8_t copy[kChunkBytes];
  const uint8_t* bytes;
  ChunkBytes(const uint8_t* from, size_t n) : bytes(copy) {
    if (n == kChunkPixels) {
      bytes = from;
      return;
    }
    std::memcpy(copy, from, n * 3);
    std::memset(copy + n * 3, 0, kChunkBytes - n * 3);
  }
};

// Copies a chunk's result to the row: a whole chunk as a copy of fixed length,
// which the compiler makes a few vector moves instead of a library call.
inline void PutChunk(uint8_t* dst, const uint8_t* r, size_t n) {
  if (n == kChunkPixels) {
    std::memcpy(dst, r, kChunkBytes);
  } else {
    std::memcpy(dst, r, n * 3);
  }
}

// Writes byte b on the three bytes of pixel p as one four-byte store; the
// fourth byte is the next pixel's, written after (buffers have a byte more).
inline void PutOnPixel(uint8_t* bytes, size_t p, uint8_t b) {
  const uint32_t spread = b * 0x01010101u;
  std::memcpy(bytes + p * 3, &spread, 4);
}

#if OMBREL_SSE2_CHUNKS
// 16 bytes of a masked chunk: the blend of source x onto target y by the mask
// bytes mv spread over their pixels.
template <int kKind, bool kOpaque>
inline __m128i MaskVector16(__m128i x, __m128i y, __m128i mv, const Weights16& wa) {
  if constexpr (kKind == kMaskText) {
    const Halves16 kept = Scaled16(y, ByteWeights16(mv));
    return kOpaque ? _mm_adds_epu8(Join16(kept), x) : JoinSaturated16(Sum16(kept, Scaled16(x, wa)));
  } else {
    const __m128i clear = _mm_xor_si128(mv, _mm_set1_epi8(-1));  // 255 - m
    const Weights16 w = ByteWeights16(kOpaque ? clear : Join16(Scaled16(clear, wa)));
    return kKind == kMaskBlend ? Join16(Sum16(Scaled16(x, w), Scaled16(y, Complement16(w))))
                               : _mm_adds_epu8(y, Join16(Scaled16(x, w)));
  }
}

// The mask bytes are spread over their pixels 16 pixels (three vectors) at a
// time, in registers, on the way into the blend.
template <int kKind, bool kOpaque>
void MaskChunk(uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t n, int a) {
  const ChunkBytes s(src, n), d(dst, n), weights(mask, n);
  const Weights16 wa = ConstantWeights16(a);
  const uint8_t* starts = kPixelStarts.bytes;
  alignas(16) uint8_t r[kChunkBytes];
  for (size_t at = 0; at < kChunkBytes; at += 48) {
    const __m128i a0 = _mm_and_si128(Load16(weights.bytes + at), Load16(starts));
    const __m128i a1 = _mm_and_si128(Load16(weights.bytes + at + 16), Load16(starts + 16));
    const __m128i a2 = _mm_and_si128(Load16(weights.bytes + at + 32), Load16(starts + 32));
    const __m128i m[3] = {OverPixels(a0, _mm_setzero_si128()), OverPixels(a1, a0), OverPixels(a2, a1)};
#pragma GCC unroll 3
    for (size_t v = 0; v < 3; ++v) {
      const size_t i = at + 16 * v;
      Store16(r + i, MaskVector16<kKind, kOpaque>(Load16(s.bytes + i), Load16(d.bytes + i), m[v], wa));
    }
  }
  PutChunk(dst, r, n);
}
#else
// 16 bytes of a masked chunk: r = the blend of source s onto target d by mask m.
template <int kKind>
inline void MaskBytes16(uint8_t* r, const uint8_t* s, const uint8_t* d, const uint8_t* m, int a) {
  const uint16_t opacity = static_cast<uint16_t>(a);
  for (int i = 0; i < 16; ++i) {
    const uint16_t x = s[i], y = d[i];
    // The weight of the source, T[255 - m][a].
    const uint16_t v = MulDiv255In16Bits(static_cast<uint16_t>(255 - m[i]), opacity);
    if constexpr (kKind == kMaskBlend) {
      r[i] = static_cast<uint8_t>(MulDiv255In16Bits(v, x) + MulDiv255In16Bits(255 - v, y));
    }
    if constexpr (kKind == kMaskAdd) r[i] = static_cast<uint8_t>(std::min<uint16_t>(255, y + MulDiv255In16Bits(v, x)));
    if constexpr (kKind == kMaskText) {
      r[i] = static_cast<uint8_t>(std::min<uint16_t>(255, MulDiv255In16Bits(m[i], y) + MulDiv255In16Bits(opacity, x)));
    }
  }
}

// The first byte of every pixel of a chunk over its three bytes.
inline void SpreadWeights(const uint8_t* mask, uint8_t* m) {
  for (size_t p = 0; p < kChunkPixels; ++p) PutOnPixel(m, p, mask[p * 3]);
}

template <int kKind, bool kOpaque>
void MaskChunk(uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t n, int a) {
  const ChunkBytes s(src, n), d(dst, n), weights(mask, n);
  alignas(16) uint8_t m[kChunkBytes + 1];
  SpreadWeights(weights.bytes, m);
  alignas(16) uint8_t r[kChunkBytes];
  for (size_t i = 0; i < kChunkBytes; i += 16) MaskBytes16<kKind>(r + i, s.bytes + i, d.bytes + i, m + i, a);
  PutChunk(dst, r, n);
}
#endif

template <int kKind, bool kOpaque>
void MaskRowPortable(uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t pixels, int a) {
  for (size_t p = 0; p < pixels; p += kChunkPixels) {
    MaskChunk<kKind, kOpaque>(dst + p * 3, src + p * 3, mask + p * 3, std::min(kChunkPixels, pixels - p), a);
  }
}
template <int kKind>
void MaskRowPortable(uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t pixels, int a) {
  if (a == 255) return MaskRowPortable<kKind, true>(dst, src, mask, pixels, a);
  MaskRowPortable<kKind, false>(dst, src, mask, pixels, a);
}

// 0xFF on the three bytes of every source pixel of a chunk (all 192 bytes
// present) equal to the key; kNoKey24 marks none.
struct KeyMarks {
  alignas(16) uint8_t pattern[48];  // the key's bytes over 16 pixels
  bool keyed;
  explicit KeyMarks(uint32_t key) : keyed(key <= 0xFFFFFF) {
    for (int p = 0; p < 16; ++p) {
      pattern[p * 3] = static_cast<uint8_t>(key);
      pattern[p * 3 + 1] = static_cast<uint8_t>(key >> 8);
      pattern[p * 3 + 2] = static_cast<uint8_t>(key >> 16);
    }
  }
#if OMBREL_SSE2_CHUNKS
  void Mark(const uint8_t* src, __m128i kept[3]) const;
#else
  void Mark(const uint8_t* src, uint8_t* kept) const;
#endif
};

#if OMBREL_SSE2_CHUNKS
// 16 pixels (three vectors) at a time: a pixel is a key pixel when the byte
// compares at its start and the two after all hold; the mark is spread back
// over its bytes by whole-register byte shifts.
inline void KeyMarks::Mark(const uint8_t* src, __m128i kept[3]) const {
  const uint8_t* starts = kPixelStarts.bytes;
  const __m128i e0 = _mm_cmpeq_epi8(Load16(src), Load16(pattern));
  const __m128i e1 = _mm_cmpeq_epi8(Load16(src + 16), Load16(pattern + 16));
  const __m128i e2 = _mm_cmpeq_epi8(Load16(src + 32), Load16(pattern + 32));
  const __m128i a0 = KeyStarts(e0, e1, starts), a1 = KeyStarts(e1, e2, starts + 16);
  const __m128i a2 = KeyStarts(e2, _mm_setzero_si128(), starts + 32);
  kept[0] = OverPixels(a0, _mm_setzero_si128());
  kept[1] = OverPixels(a1, a0);
  kept[2] = OverPixels(a2, a1);
}
#else
void KeyMarks::Mark(const uint8_t* src, uint8_t* kept) const {
  for (size_t p = 0; p < kChunkPixels; ++p) {
    const bool key = keyed && std::memcmp(src + p * 3, pattern, 3) == 0;
    PutOnPixel(kept, p, key ? 0xFF : 0);
  }
}
#endif

#if OMBREL_SSE2_CHUNKS
// 16 bytes of a keyed chunk: colours x drawn onto target y except where kept.
template <int kKind>
inline __m128i DrawVector16(__m128i x, __m128i y, __m128i kept, int a) {
  __m128i v = x;
  if constexpr (kKind == kKeyBlend) {
    v = Join16(Sum16(Scaled16(x, ConstantWeights16(a)), Scaled16(y, ConstantWeights16(255 - a))));
  }
  if constexpr (kKind == kKeyAdd) v = _mm_adds_epu8(y, Join16(Scaled16(x, ConstantWeights16(a))));
  return _mm_or_si128(_mm_andnot_si128(kept, v), _mm_and_si128(kept, y));
}
#endif

// 16 bytes of a keyed chunk: colours c drawn onto target d except where kept.
template <int kKind>
inline void DrawBytes16(uint8_t* r, const uint8_t* c, const uint8_t* d, const uint8_t* kept, int a) {
#if OMBREL_SSE2_CHUNKS
  Store16(r, DrawVector16<kKind>(Load16(c), Load16(d), Load16(kept), a));
#else
  const uint16_t opacity = static_cast<uint16_t>(a), rest = static_cast<uint16_t>(255 - a);
  for (int i = 0; i < 16; ++i) {
    const uint16_t x = c[i], y = d[i];
    uint8_t v = c[i];
    if constexpr (kKind == kKeyBlend) {
      v = static_cast<uint8_t>(MulDiv255In16Bits(opacity, x) + MulDiv255In16Bits(rest, y));
    }
    if constexpr (kKind == kKeyAdd) {
      v = static_cast<uint8_t>(std::min<uint16_t>(255, y + MulDiv255In16Bits(opacity, x)));
    }
    r[i] = static_cast<uint8_t>((v & ~kept[i]) | (d[i] & kept[i]));
  }
#endif
}

// Draws the colours `c` of a chunk onto the target, blended or added at
// opacity a (copied at kKeyCopy), leaving the bytes marked in `kept`.
template <int kKind>
void DrawChunk(uint8_t* dst, const uint8_t* c, const uint8_t* kept, size_t n, int a) {
  const ChunkBytes d(dst, n);
  alignas(16) uint8_t r[kChunkBytes];
  for (size_t i = 0; i < kChunkBytes; i += 16) DrawBytes16<kKind>(r + i, c + i, d.bytes + i, kept + i, a);
  std::memcpy(dst, r, n * 3);
}

template <int kKind>
void KeyRowPortable(uint8_t* dst, const uint8_t* src, size_t pixels, uint32_t key, int a) {
  const KeyMarks marks(key);
  for (size_t p = 0; p < pixels; p += kChunkPixels) {
    const size_t n = std::min(kChunkPixels, pixels - p);
    const ChunkBytes s(src + p * 3, n);
#if OMBREL_SSE2_CHUNKS
    // The marks stay in registers on the way into the blend.
    const ChunkBytes d(dst + p * 3, n);
    alignas(16) uint8_t r[kChunkBytes];
    for (size_t at = 0; at < kChunkBytes; at += 48) {
      __m128i kept[3] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
      if (marks.keyed) marks.Mark(s.bytes + at, kept);
#pragma GCC unroll 3
      for (size_t v = 0; v < 3; ++v) {
        const size_t i = at + 16 * v;
        Store16(r + i, DrawVector16<kKind>(Load16(s.bytes + i), Load16(d.bytes + i), kept[v], a));
      }
    }
    PutChunk(dst + p * 3, r, n);
#else
    alignas(16) uint8_t kept[kChunkBytes + 1];
    marks.Mark(s.bytes, kept);
    DrawChunk<kKind>(dst + p * 3, s.bytes, kept, n, a);
#endif
  }
}

template <int kKind>
void PaletteRowPortable(uint8_t* dst, const uint8_t* indices, size_t pixels, const uint8_t* palette, int key, int a) {
  for (size_t p = 0; p < pixels; p += kChunkPixels) {
    const size_t n = std::min(kChunkPixels, pixels - p);
    // One byte more: each colour is written as its whole four-byte entry.
    alignas(16) uint8_t colours[kChunkBytes + 1];
    alignas(16) uint8_t kept[kChunkBytes + 1];
    std::memset(colours + n * 3, 0, kChunkBytes + 1 - n * 3);
    std::memset(kept + n * 3, 0, kChunkBytes + 1 - n * 3);
    for (size_t q = 0; q < n; ++q) {
      const int index = indices[p + q];
      std::memcpy(colours + q * 3, palette + index * 4, 4);
      PutOnPixel(kept, q, static_cast<uint8_t>(-static_cast<int>(index == key)));
    }
    DrawChunk<kKind>(dst + p * 3, colours, kept, n, a);
  }
}

// Rows whose key pixels are the bytes equal to v, a byte no other colour has.
template <int kKind>
void ByteKeyRowPortable(uint8_t* dst, const uint8_t* src, size_t pixels, uint8_t v, int a) {
  for (size_t p = 0; p < pixels; p += kChunkPixels) {
    const size_t n = std::min(kChunkPixels, pixels - p);
    const ChunkBytes s(src + p * 3, n);
    alignas(16) uint8_t kept[kChunkBytes];
    for (size_t i = 0; i < kChunkBytes; ++i) kept[i] = static_cast<uint8_t>(-static_cast<int>(s.bytes[i] == v));
    DrawChunk<kKind>(dst + p * 3, s.bytes, kept, n, a);
  }
}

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

// Lane h of vector k of a group of three vectors of kLanes 16-byte lanes
// (bytes 16 (kLanes k + h) ..) needs the mask bytes of its pixels' starts, all
// within the 16 bytes from the first of them: where to load them and how to
// spread them. The AVX2 rows take two lanes a vector, the AVX-512 rows four.
template <int kLanes>
struct MaskWindows {
  int from[3][kLanes];
  alignas(64) uint8_t spread[3][16 * kLanes];
  constexpr MaskWindows() : from{}, spread{} {
    for (int k = 0; k < 3; ++k)
      for (int h = 0; h < kLanes; ++h) {
        const int at = 16 * (kLanes * k + h);
        from[k][h] = at / 3 * 3;
        for (int j = 0; j < 16; ++j) spread[k][16 * h + j] = static_cast<uint8_t>((at + j) / 3 * 3 - from[k][h]);
      }
  }
};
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
constexpr int kColourInSlot = 8;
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

constexpr __mmask64 kWholeGroup[3] = {~__mmask64{0}, ~__mmask64{0}, ~__mmask64{0}};

// Whole groups use plain loads and stores; only the last, partial group of a
// row goes through byte masks.
template <bool kWhole>
OMBREL_AVX512BW_INLINE __m512i LoadPart(__mmask64 present, const uint8_t* p) {
  if constexpr (kWhole) return _mm512_loadu_si512(p);
  return _mm512_maskz_loadu_epi8(present, p);
}
template <bool kWhole>
OMBREL_AVX512BW_INLINE void StorePart(__mmask64 present, uint8_t* p, __m512i v) {
  if constexpr (kWhole) {
    _mm512_storeu_si512(p, v);
  } else {
    _mm512_mask_storeu_epi8(p, present, v);
  }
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
  KeyRowPortable<kKeyCopy>(dst, src, pixels, key, 255);
}

void BlendRowByMask(uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t pixels, int a) {
#if OMBREL_X86_KERNELS
  if (CpuHasAvx512()) return MaskRowAvx512<kMaskBlend>(dst, src, mask, pixels, a);
  if (CpuHasAvx2()) return MaskRowAvx2<kMaskBlend>(dst, src, mask, pixels, a);
#endif
  MaskRowPortable<kMaskBlend>(dst, src, mask, pixels, a);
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
  if (CpuHasAvx512()) return MaskRowsAvx512<kMaskBlend>(r, a);
  if (CpuHasAvx2()) return MaskRowsAvx2<kMaskBlend>(r, a);
#endif
  EachMaskedRow(r, a, BlendRowByMask);
}

void AddTextRows(const MaskedRows& r, int a) {
#if OMBREL_X86_KERNELS
  if (CpuHasAvx512()) return MaskRowsAvx512<kMaskText>(r, a);
  if (CpuHasAvx2()) return MaskRowsAvx2<kMaskText>(r, a);
#endif
  EachMaskedRow(r, a, AddTextRow);
}

void AddRowByMask(uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t pixels, int a) {
#if OMBREL_X86_KERNELS
  if (CpuHasAvx512()) return MaskRowAvx512<kMaskAdd>(dst, src, mask, pixels, a);
  if (CpuHasAvx2()) return MaskRowAvx2<kMaskAdd>(dst, src, mask, pixels, a);
#endif
  MaskRowPortable<kMaskAdd>(dst, src, mask, pixels, a);
}

void AddTextRow(uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t pixels, int a) {
#if OMBREL_X86_KERNELS
  if (CpuHasAvx512()) return MaskRowAvx512<kMaskText>(dst, src, mask, pixels, a);
  if (CpuHasAvx2()) return MaskRowAvx2<kMaskText>(dst, src, mask, pixels, a);
#endif
  MaskRowPortable<kMaskText>(dst, src, mask, pixels, a);
}

void KeyBlendRow24(uint8_t* dst, const uint8_t* src, size_t pixels, uint32_t key, int a) {
#if OMBREL_X86_KERNELS
  if (CpuHasVbmi()) return KeyRowVbmi<kKeyBlend>(dst, src, pixels, key, a);
  if (CpuHasAvx2()) return KeyRowAvx2<kKeyBlend>(dst, src, pixels, key, a);
#endif
  KeyRowPortable<kKeyBlend>(dst, src, pixels, key, a);
}

namespace {
void EachKeyedRow(const KeyedRows& r, uint32_t key, int a,
                  void (*keyRow)(uint8_t*, const uint8_t*, size_t, uint32_t, int)) {
  for (size_t row = 0; row < r.rows; ++row) {
    keyRow(r.dst + static_cast<ptrdiff_t>(row) * r.dstStep, r.src + static_cast<ptrdiff_t>(row) * r.srcStep, r.pixels,
           key, a);
  }
}
}  // namespace

void KeyCopyRows24(const KeyedRows& r, uint32_t key) {
#if OMBREL_X86_KERNELS
  if (!CpuHasVbmi() && CpuHasAvx2()) return KeyRowsAvx2<kKeyCopy>(r, key, 255);
#endif
  EachKeyedRow(r, key, 255, [](uint8_t* d, const uint8_t* s, size_t n, uint32_t k, int) { KeyCopyRow24(d, s, n, k); });
}

void KeyBlendRows24(const KeyedRows& r, uint32_t key, int a) {
#if OMBREL_X86_KERNELS
  if (!CpuHasVbmi() && CpuHasAvx2()) return KeyRowsAvx2<kKeyBlend>(r, key, a);
#endif
  EachKeyedRow(r, key, a, KeyBlendRow24);
}

void KeyAddRow24(uint8_t* dst, const uint8_t* src, size_t pixels, uint32_t key, int a) {
#if OMBREL_X86_KERNELS
  if (CpuHasVbmi()) return KeyRowVbmi<kKeyAdd>(dst, src, pixels, key, a);
  if (CpuHasAvx2()) return KeyRowAvx2<kKeyAdd>(dst, src, pixels, key, a);
#endif
  KeyRowPortable<kKeyAdd>(dst, src, pixels, key, a);
}

void BuildPalettePlanes(const uint8_t* palette, PalettePlanes* planes) {
  for (int i = 0; i < 256; ++i) {
    planes->blue[i] = palette[i * 4];
    planes->green[i] = palette[i * 4 + 1];
    planes->red[i] = palette[i * 4 + 2];
  }
  planes->hasSlots = BlendKernelsUseAvx2() && !BlendKernelsUseAvx512Vbmi();
  if (!planes->hasSlots) return;
  static_assert(kPaletteSlotBytes == 16 && kColourInSlot == 8, "a slot is a word of zeros and the colour's word");
  for (int i = 0; i < 256; ++i) {
    uint32_t quad;
    std::memcpy(&quad, palette + i * 4, 4);
    const uint64_t slot[2] = {0, quad & 0xFFFFFFu};
    std::memcpy(planes->slots + i * kPaletteSlotBytes, slot, sizeof slot);
  }
  std::memset(planes->slots + 256 * kPaletteSlotBytes, 0, sizeof planes->slots - 256 * kPaletteSlotBytes);
}

void PaletteCopyRow8(uint8_t* dst, const uint8_t* indices, size_t pixels, const uint8_t* palette,
                     const PalettePlanes* planes, int key) {
#if OMBREL_X86_KERNELS
  if (planes && CpuHasVbmi()) return PaletteRowVbmi<false>(dst, indices, pixels, *planes, key, 255);
  if (CpuHasAvx2()) return PaletteRowAvx2<false>(dst, indices, pixels, palette, planes, key, 255);
#endif
  PaletteRowPortable<kKeyCopy>(dst, indices, pixels, palette, key, 255);
}

void PaletteBlendRow8(uint8_t* dst, const uint8_t* indices, size_t pixels, const uint8_t* palette,
                      const PalettePlanes* planes, int key, int a) {
#if OMBREL_X86_KERNELS
  if (planes && CpuHasVbmi()) return PaletteRowVbmi<true>(dst, indices, pixels, *planes, key, a);
  if (CpuHasAvx2()) return PaletteRowAvx2<true>(dst, indices, pixels, palette, planes, key, a);
#endif
  PaletteRowPortable<kKeyBlend>(dst, indices, pixels, palette, key, a);
}

void ByteKeyCopyRows24(const KeyedRows& r, uint8_t v) {
#if OMBREL_X86_KERNELS
  if (CpuHasAvx2()) return ByteKeyRowsAvx2<kKeyCopy>(r, v, 255);
#endif
  for (size_t row = 0; row < r.rows; ++row) {
    ByteKeyRowPortable<kKeyCopy>(r.dst + static_cast<ptrdiff_t>(row) * r.dstStep,
                                 r.src + static_cast<ptrdiff_t>(row) * r.srcStep, r.pixels, v, 255);
  }
}

void ByteKeyBlendRows24(const KeyedRows& r, uint8_t v, int a) {
#if OMBREL_X86_KERNELS
  if (CpuHasAvx2()) return ByteKeyRowsAvx2<kKeyBlend>(r, v, a);
#endif
  for (size_t row = 0; row < r.rows; ++row) {
    ByteKeyRowPortable<kKeyBlend>(r.dst + static_cast<ptrdiff_t>(row) * r.dstStep,
                                  r.src + static_cast<ptrdiff_t>(row) * r.srcStep, r.pixels, v, a);
  }
}
