// What the levels of the row kernels share: the plain forms of the byte
// kernels (also the tails of the vector forms), the kinds the templated forms
// take, and the table of one level's forms behind which LimitBlendKernels and
// the processor choose.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "graphics/kernels/blend_rows.h"
#include "graphics/multiply_table.h"

namespace row_kernels {

// Plain forms of the byte kernels; also the tails of their vector forms.
inline void WeightedTail(uint8_t* out, const uint8_t* x, const uint8_t* y, const uint8_t* w, size_t i, size_t n) {
  for (; i < n; ++i) out[i] = static_cast<uint8_t>(MulDiv255(w[i], x[i]) + MulDiv255(255 - w[i], y[i]));
}
// Blocks of a fixed length of 16-bit arithmetic, which compilers vectorise
// for any x86-64 (the division of a product of two bytes by 255 becomes a
// high multiply, and it is exact as the table is); the rest byte by byte.
inline constexpr size_t kConstantBlock = 16;
inline void ConstantTail(uint8_t* dst, const uint8_t* src, int a, size_t i, size_t n) {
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
inline void AddTail(uint8_t* dst, const uint8_t* src, const uint8_t* m, int a, size_t i, size_t n) {
  for (; i < n; ++i) dst[i] = static_cast<uint8_t>(std::min<uint32_t>(255, MulDiv255(m[i], dst[i]) + MulDiv255(a, src[i])));
}
inline void SelectTail(uint8_t* dst, const uint8_t* src, const uint8_t* w, size_t i, size_t n) {
  for (; i < n; ++i) dst[i] = w[i] ? src[i] : dst[i];
}
enum KeyKind { kKeyCopy, kKeyBlend, kKeyAdd };
enum MaskKind { kMaskBlend, kMaskAdd, kMaskText };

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

// Where a colour sits in its slot of PalettePlanes (see the AVX2 palette form).
inline constexpr int kColourInSlot = 8;

// One level's forms. A null entry hands the call on to the next narrower
// level; the portable table has every entry.
struct RowKernels {
  void (*weighted)(uint8_t* out, const uint8_t* x, const uint8_t* y, const uint8_t* w, size_t count);
  void (*constant)(uint8_t* dst, const uint8_t* src, size_t count, int a);
  void (*addMasked)(uint8_t* dst, const uint8_t* src, const uint8_t* m, size_t count, int a);
  void (*select)(uint8_t* dst, const uint8_t* src, const uint8_t* w, size_t count);
  void (*keyCopyRow)(uint8_t* dst, const uint8_t* src, size_t pixels, uint32_t key);
  void (*keyBlendRow)(uint8_t* dst, const uint8_t* src, size_t pixels, uint32_t key, int a);
  void (*keyAddRow)(uint8_t* dst, const uint8_t* src, size_t pixels, uint32_t key, int a);
  void (*keyCopyRows)(const KeyedRows& rows, uint32_t key);
  void (*keyBlendRows)(const KeyedRows& rows, uint32_t key, int a);
  void (*blendByMask)(uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t pixels, int a);
  void (*addByMask)(uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t pixels, int a);
  void (*addText)(uint8_t* dst, const uint8_t* src, const uint8_t* mask, size_t pixels, int a);
  void (*blendRowsByMask)(const MaskedRows& rows, int a);
  void (*addTextRows)(const MaskedRows& rows, int a);
  void (*paletteCopyRow)(uint8_t* dst, const uint8_t* indices, size_t pixels, const uint8_t* palette,
                         const PalettePlanes* planes, int key);
  void (*paletteBlendRow)(uint8_t* dst, const uint8_t* indices, size_t pixels, const uint8_t* palette,
                          const PalettePlanes* planes, int key, int a);
  void (*byteKeyCopyRows)(const KeyedRows& rows, uint8_t v);
  void (*byteKeyBlendRows)(const KeyedRows& rows, uint8_t v, int a);
};

// Runs a row form over every row of a rectangle.
inline void EachKeyedRow(const KeyedRows& r, uint32_t key, int a,
                         void (*keyRow)(uint8_t*, const uint8_t*, size_t, uint32_t, int)) {
  for (size_t row = 0; row < r.rows; ++row) {
    keyRow(r.dst + static_cast<ptrdiff_t>(row) * r.dstStep, r.src + static_cast<ptrdiff_t>(row) * r.srcStep, r.pixels,
           key, a);
  }
}
inline void EachMaskedRow(const MaskedRows& r, int a,
                          void (*blendRow)(uint8_t*, const uint8_t*, const uint8_t*, size_t, int)) {
  for (size_t row = 0; row < r.rows; ++row) {
    const ptrdiff_t along = static_cast<ptrdiff_t>(row) * r.srcStep;
    blendRow(r.dst + static_cast<ptrdiff_t>(row) * r.dstStep, r.src + along, r.mask + along, r.pixels, a);
  }
}

extern const RowKernels kPortableRows;
#if defined(__x86_64__) || defined(__i386__)
extern const RowKernels kAvx2Rows;
extern const RowKernels kAvx512Rows;      // AVX-512 without the byte permutes
extern const RowKernels kAvx512VbmiRows;  // with them
#endif

}  // namespace row_kernels
