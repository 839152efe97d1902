// The portable row kernels: chunks of 64 pixels blended 16 bytes at a time in
// SSE2 (which every x86-64 has), in plain 16-bit arithmetic elsewhere. They are
// the reference the wider levels give the same bytes as.
#include <algorithm>
#include <array>
#include <cstring>

#include "graphics/kernels/blend_row_forms.h"
#include "graphics/kernels/byte_table_lookup.h"
#include "graphics/multiply_table.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace row_kernels {
namespace {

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


}  // namespace

const RowKernels kPortableRows = {
    [](uint8_t* out, const uint8_t* x, const uint8_t* y, const uint8_t* w, size_t n) { WeightedTail(out, x, y, w, 0, n); },
    [](uint8_t* dst, const uint8_t* src, size_t n, int a) { ConstantTail(dst, src, a, 0, n); },
    [](uint8_t* dst, const uint8_t* src, const uint8_t* m, size_t n, int a) { AddTail(dst, src, m, a, 0, n); },
    [](uint8_t* dst, const uint8_t* src, const uint8_t* w, size_t n) { SelectTail(dst, src, w, 0, n); },
    [](uint8_t* dst, const uint8_t* src, size_t pixels, uint32_t key) { KeyRowPortable<kKeyCopy>(dst, src, pixels, key, 255); },
    KeyRowPortable<kKeyBlend>,
    KeyRowPortable<kKeyAdd>,
    [](const KeyedRows& r, uint32_t key) { EachKeyedRow(r, key, 255, KeyRowPortable<kKeyCopy>); },
    [](const KeyedRows& r, uint32_t key, int a) { EachKeyedRow(r, key, a, KeyRowPortable<kKeyBlend>); },
    MaskRowPortable<kMaskBlend>,
    MaskRowPortable<kMaskAdd>,
    MaskRowPortable<kMaskText>,
    [](const MaskedRows& r, int a) { EachMaskedRow(r, a, MaskRowPortable<kMaskBlend>); },
    [](const MaskedRows& r, int a) { EachMaskedRow(r, a, MaskRowPortable<kMaskText>); },
    [](uint8_t* dst, const uint8_t* indices, size_t pixels, const uint8_t* palette, const PalettePlanes*, int key) {
      PaletteRowPortable<kKeyCopy>(dst, indices, pixels, palette, key, 255);
    },
    [](uint8_t* dst, const uint8_t* indices, size_t pixels, const uint8_t* palette, const PalettePlanes*, int key, int a) {
      PaletteRowPortable<kKeyBlend>(dst, indices, pixels, palette, key, a);
    },
    [](const KeyedRows& r, uint8_t v) {
      for (size_t row = 0; row < r.rows; ++row) {
        ByteKeyRowPortable<kKeyCopy>(r.dst + static_cast<ptrdiff_t>(row) * r.dstStep,
                                     r.src + static_cast<ptrdiff_t>(row) * r.srcStep, r.pixels, v, 255);
      }
    },
    [](const KeyedRows& r, uint8_t v, int a) {
      for (size_t row = 0; row < r.rows; ++row) {
        ByteKeyRowPortable<kKeyBlend>(r.dst + static_cast<ptrdiff_t>(row) * r.dstStep,
                                      r.src + static_cast<ptrdiff_t>(row) * r.srcStep, r.pixels, v, a);
      }
    },
};

}  // namespace row_kernels
