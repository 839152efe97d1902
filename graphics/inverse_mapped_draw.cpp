// Nearest-neighbour inverse mapping with the engine's reuse rule: a target
// pixel that samples the same source pixel as the previous one gets the
// previous result again, so magnified sprites cost little per pixel.
#include "graphics/inverse_mapped_draw.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "graphics/blend_rows.h"
#include "graphics/multiply_table.h"
#include "graphics/sprite.h"

#if defined(__x86_64__)
#include <immintrin.h>
// GCC 12's AVX-512 headers start unmasked results from an "undefined" vector
// and then warn that it is uninitialised; the values are always overwritten.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

namespace {

constexpr int64_t kNoPosition = 9999;

// Columns [first, end) of a row where lo <= start + step * i < hi can hold, a
// little wider than exact: the per-pixel test still decides, this only keeps
// the loop off the parts of the square that miss the cell.
void ColumnsInside(int64_t start, int64_t step, int64_t lo, int64_t hi, int64_t count, int64_t* first, int64_t* end) {
  if (step == 0) {
    const bool inside = start >= lo && start < hi;
    *first = 0;
    *end = inside ? count : 0;
    return;
  }
  double t0 = static_cast<double>(lo - start) / static_cast<double>(step);
  double t1 = static_cast<double>(hi - start) / static_cast<double>(step);
  if (t0 > t1) std::swap(t0, t1);
  *first = std::max<int64_t>(*first, static_cast<int64_t>(std::max(std::floor(t0) - 2, -1.0)));
  *end = std::min<int64_t>(*end, static_cast<int64_t>(std::min(std::ceil(t1) + 2, static_cast<double>(count))));
}

#if defined(__x86_64__)
// Byte permutations between sixteen three-byte pixels and sixteen dwords.
struct DwordPermutes {
  alignas(64) uint8_t pack[64];      // dword lane i's low three bytes to bytes 3i..3i+2
  alignas(64) uint8_t toDwords[64];  // bytes 3i..3i+2 to dword lane i
  constexpr DwordPermutes() : pack{}, toDwords{} {
    for (int j = 0; j < 64; ++j) {
      pack[j] = static_cast<uint8_t>(j < 48 ? (j / 3) * 4 + j % 3 : 0);
      toDwords[j] = static_cast<uint8_t>((j / 4) * 3 + (j % 4 < 3 ? j % 4 : 0));
    }
  }
};
constexpr DwordPermutes kDwordPermutes;

// Sixteen target pixels at a time for draws whose result is the source pixel
// itself: the reuse rule then changes nothing, so each pixel is sampled anew.
// Offsets and coordinates must fit 32 bits (the caller checks).
__attribute__((target("avx512bw,avx512vbmi,bmi2"))) void CopySpanAvx512(uint8_t* out, const uint8_t* cellTop,
                                                                        int32_t stride, int64_t u0, int64_t v0,
                                                                        int64_t uStep, int64_t vStep, int64_t count,
                                                                        int64_t uLimit, int64_t vLimit, uint32_t key) {
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i uStep16 = _mm512_set1_epi32(static_cast<int32_t>(uStep * 16));
  const __m512i vStep16 = _mm512_set1_epi32(static_cast<int32_t>(vStep * 16));
  __m512i u = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(u0)),
                               _mm512_mullo_epi32(lanes, _mm512_set1_epi32(static_cast<int32_t>(uStep))));
  __m512i v = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(v0)),
                               _mm512_mullo_epi32(lanes, _mm512_set1_epi32(static_cast<int32_t>(vStep))));
  const __m512i zero = _mm512_setzero_si512();
  const __m512i uMax = _mm512_set1_epi32(static_cast<int32_t>(uLimit)), vMax = _mm512_set1_epi32(static_cast<int32_t>(vLimit));
  const __m512i three = _mm512_set1_epi32(3), negStride = _mm512_set1_epi32(-stride);
  const __m512i low24 = _mm512_set1_epi32(0xFFFFFF), vkey = _mm512_set1_epi32(static_cast<int32_t>(key));
  const __m512i pack = _mm512_load_si512(kDwordPermutes.pack);
  for (int64_t i = 0; i < count; i += 16, out += 48) {
    __mmask16 inside = _mm512_cmpge_epi32_mask(u, zero) & _mm512_cmplt_epi32_mask(u, uMax) &
                       _mm512_cmpge_epi32_mask(v, zero) & _mm512_cmplt_epi32_mask(v, vMax);
    if (count - i < 16) inside &= static_cast<__mmask16>((1u << (count - i)) - 1);
    const __m512i offset = _mm512_add_epi32(_mm512_mullo_epi32(_mm512_maskz_srai_epi32(__mmask16(0xFFFF), v, 16), negStride),
                                            _mm512_mullo_epi32(_mm512_maskz_srai_epi32(__mmask16(0xFFFF), u, 16), three));
    const __m512i pixels =
        _mm512_and_si512(_mm512_mask_i32gather_epi32(zero, inside, offset, cellTop, 1), low24);
    const __mmask16 drawn = inside & ~_mm512_cmpeq_epi32_mask(pixels, vkey);
    const uint64_t first = _pdep_u64(drawn, 0x249249249249ull);
    _mm512_mask_storeu_epi8(out, first | (first << 1) | (first << 2),
                            _mm512_maskz_permutexvar_epi8(~__mmask64{0}, pack, pixels));
    u = _mm512_add_epi32(u, uStep16);
    v = _mm512_add_epi32(v, vStep16);
  }
}

// The reuse rule in vector form. Each of sixteen lanes samples and blends on
// its own; then every lane that samples what the lane before it sampled takes
// the result of the first lane of its run (or the result carried from the
// previous block or row), exactly as the pixel-by-pixel loop would.
struct ReuseCarry {
  int32_t offset = INT32_MIN;  // no sample yet: never equal to a real offset
  uint32_t result = 0;         // blue, green, red, and 1 in the top byte when skipped
};

struct GeneralSpan {
  const uint8_t* cellTop;
  int32_t stride, maskOffset;
  int64_t uLimit, vLimit;
  uint32_t key;  // 0xFFFFFFFF: no key
  int opacity;
  bool masked, additive;
};

// a * b for dword lanes holding bytes: one multiply-add of 16-bit halves.
__attribute__((target("avx512bw,avx512vbmi,bmi2"))) inline __m512i MulBytes(__m512i a, __m512i b) {
  return _mm512_madd_epi16(a, b);
}
// floor(p / 255) for products of two bytes, without a multiply.
__attribute__((target("avx512bw,avx512vbmi,bmi2"))) inline __m512i Div255Dwords(__m512i p) {
  const __m512i one = _mm512_set1_epi32(1);
  return _mm512_srli_epi32(_mm512_add_epi32(_mm512_add_epi32(p, one), _mm512_srli_epi32(p, 8)), 8);
}

__attribute__((target("avx512bw,avx512vbmi,bmi2"))) void GeneralSpanAvx512(const GeneralSpan& g, uint8_t* out,
                                                                           int64_t u0, int64_t v0, int64_t uStep,
                                                                           int64_t vStep, int64_t count,
                                                                           ReuseCarry* carry) {
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  __m512i u = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(u0)),
                               _mm512_mullo_epi32(lanes, _mm512_set1_epi32(static_cast<int32_t>(uStep))));
  __m512i v = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(v0)),
                               _mm512_mullo_epi32(lanes, _mm512_set1_epi32(static_cast<int32_t>(vStep))));
  const __m512i uStep16 = _mm512_set1_epi32(static_cast<int32_t>(uStep * 16));
  const __m512i vStep16 = _mm512_set1_epi32(static_cast<int32_t>(vStep * 16));
  const __m512i zero = _mm512_setzero_si512(), minusOne = _mm512_set1_epi32(-1);
  const __m512i uMax = _mm512_set1_epi32(static_cast<int32_t>(g.uLimit));
  const __m512i vMax = _mm512_set1_epi32(static_cast<int32_t>(g.vLimit));
  const __m512i negStride = _mm512_set1_epi32(-g.stride);
  const __m512i low24 = _mm512_set1_epi32(0xFFFFFF), byteMask = _mm512_set1_epi32(0xFF);
  const __m512i vkey = _mm512_set1_epi32(static_cast<int32_t>(g.key));
  const __m512i full = _mm512_set1_epi32(255), opacity = _mm512_set1_epi32(g.opacity);
  const __m512i maskOffset = _mm512_set1_epi32(g.maskOffset), skipFlag = _mm512_set1_epi32(1 << 24);
  const __m512i toDwords = _mm512_load_si512(kDwordPermutes.toDwords), pack = _mm512_load_si512(kDwordPermutes.pack);
  const __mmask16 all = 0xFFFF;
  for (int64_t i = 0; i < count; i += 16, out += 48) {
    __mmask16 inside = _mm512_cmpge_epi32_mask(u, zero) & _mm512_cmplt_epi32_mask(u, uMax) &
                       _mm512_cmpge_epi32_mask(v, zero) & _mm512_cmplt_epi32_mask(v, vMax);
    if (count - i < 16) inside &= static_cast<__mmask16>((1u << (count - i)) - 1);
    const __m512i col = _mm512_maskz_srai_epi32(all, u, 16);
    const __m512i offset = _mm512_add_epi32(_mm512_mullo_epi32(_mm512_maskz_srai_epi32(all, v, 16), negStride),
                                            _mm512_add_epi32(col, _mm512_add_epi32(col, col)));
    u = _mm512_add_epi32(u, uStep16);
    v = _mm512_add_epi32(v, vStep16);
    if (inside == 0) continue;
    const __m512i colour = _mm512_and_si512(_mm512_mask_i32gather_epi32(zero, inside, offset, g.cellTop, 1), low24);
    const __mmask16 isKey = _mm512_cmpeq_epi32_mask(colour, vkey);
    __m512i weight = opacity;
    if (g.masked) {
      const __m512i m = _mm512_and_si512(
          _mm512_mask_i32gather_epi32(zero, inside, _mm512_add_epi32(offset, maskOffset), g.cellTop, 1), byteMask);
      const __m512i clear = _mm512_sub_epi32(full, m);
      weight = g.opacity < 255 ? Div255Dwords(MulBytes(clear, opacity)) : clear;
    }
    const __m512i rest = _mm512_sub_epi32(full, weight);
    const uint64_t laneBytes = _pdep_u64(inside, 0x249249249249ull);
    const __mmask64 insideBytes = laneBytes | (laneBytes << 1) | (laneBytes << 2);
    const __m512i target = _mm512_maskz_permutexvar_epi8(0x7777777777777777ull, toDwords,
                                                         _mm512_maskz_loadu_epi8(insideBytes, out));
    __m512i result = zero;
    for (int c = 0; c < 3; ++c) {
      const __m512i s = _mm512_and_si512(_mm512_srli_epi32(colour, 8 * c), byteMask);
      const __m512i d = _mm512_and_si512(_mm512_srli_epi32(target, 8 * c), byteMask);
      __m512i o = Div255Dwords(MulBytes(s, weight));
      o = g.additive ? _mm512_min_epi32(_mm512_add_epi32(d, o), full)
                     : _mm512_add_epi32(o, Div255Dwords(MulBytes(d, rest)));
      result = _mm512_or_si512(result, _mm512_slli_epi32(o, 8 * c));
    }
    result = _mm512_mask_mov_epi32(result, isKey, skipFlag);

    // Runs of equal samples take the result of their first lane.
    const __m512i carryOffset = _mm512_set1_epi32(carry->offset);
    const __mmask16 prevInside = static_cast<__mmask16>(inside << 1);
    const __m512i previous = _mm512_mask_mov_epi32(carryOffset, prevInside, _mm512_alignr_epi32(offset, carryOffset, 15));
    const __mmask16 newRun = inside & ~_mm512_cmpeq_epi32_mask(offset, previous);
    __m512i start = _mm512_mask_mov_epi32(minusOne, newRun, lanes);
    start = _mm512_max_epi32(start, _mm512_alignr_epi32(start, minusOne, 15));
    start = _mm512_max_epi32(start, _mm512_alignr_epi32(start, minusOne, 14));
    start = _mm512_max_epi32(start, _mm512_alignr_epi32(start, minusOne, 12));
    start = _mm512_max_epi32(start, _mm512_alignr_epi32(start, minusOne, 8));
    const __mmask16 fromCarry = _mm512_cmpeq_epi32_mask(start, minusOne);
    __m512i final = _mm512_permutexvar_epi32(_mm512_max_epi32(start, zero), result);
    final = _mm512_mask_mov_epi32(final, fromCarry, _mm512_set1_epi32(static_cast<int32_t>(carry->result)));

    const __mmask16 drawn = inside & ~_mm512_test_epi32_mask(final, skipFlag);
    const uint64_t drawnBits = _pdep_u64(drawn, 0x249249249249ull);
    _mm512_mask_storeu_epi8(out, drawnBits | (drawnBits << 1) | (drawnBits << 2),
                            _mm512_maskz_permutexvar_epi8(~__mmask64{0}, pack, final));
    alignas(64) int32_t offsets[16];
    alignas(64) uint32_t finals[16];
    _mm512_store_si512(offsets, offset);
    _mm512_store_si512(finals, final);
    const int lastLane = 31 - __builtin_clz(static_cast<unsigned>(inside));
    carry->offset = offsets[lastLane];
    carry->result = finals[lastLane];
  }
}
#endif

bool FitsInt32(int64_t value) { return value > -(int64_t{1} << 31) && value < (int64_t{1} << 31); }

// kCopy: opacity 255, not additive, no mask: the result is the source pixel,
// so it needs no table at all.
template <bool kPalette, bool kAdditive, bool kCopy>
void RunLoop(const Sprite& source, Sprite* target, const InverseMappedDraw& d) {
  const Dib& dib = source.dib;
  const int height = dib.height;
  const int64_t uLimit = static_cast<int64_t>(d.cellWidth) << 16;
  const int64_t vLimit = static_cast<int64_t>(height) << 16;
  const bool keyed = d.mode == kTransKeyTopLeft || d.mode == kTransKeyTopRight || d.mode == kTransTagKey;
  const bool masked = d.mode == kTransColourAndMask;
  const uint8_t* topRow = dib.RowFromTop(0);
  const ptrdiff_t sourceStride = dib.Stride();
  const int bytesPerPixel = kPalette ? 1 : 3;
  const uint8_t* cellTop = topRow + static_cast<ptrdiff_t>(d.cellStart) * bytesPerPixel;

  uint32_t key = 0;
  if constexpr (kPalette) {
    key = static_cast<uint32_t>(source.keyIndex);
    if (d.mode == kTransKeyTopLeft) key = cellTop[0];
    if (d.mode == kTransKeyTopRight) key = cellTop[d.cellWidth - 1];
  } else {
    const uint8_t* k = d.mode == kTransKeyTopRight ? cellTop + (d.cellWidth - 1) * 3 : cellTop;
    key = k[0] | (k[1] << 8) | (k[2] << 16);
    if (d.mode == kTransTagKey) {
      key = (source.keyBlue & 255) | ((source.keyGreen & 255) << 8) | ((source.keyRed & 255) << 16);
    }
  }
  // Without a key, no pixel value can match this.
  if (!keyed) key = 0xFFFFFFFFu;

  const uint8_t* opacityRow = multiplyTable + (d.opacity << 8);
  int64_t lastCol = kNoPosition, lastRow = kNoPosition;
  bool lastSkipped = true;

  // Locals, so the byte stores below cannot make the compiler reload them.
  const int64_t uPerX = d.uPerX, vPerX = d.vPerX;
  const ptrdiff_t maskOffset = static_cast<ptrdiff_t>(d.cellWidth) * 3;
  const int opacity = d.opacity;
  const RgbQuad* palette = dib.palette;
  uint8_t last0 = 0, last1 = 0, last2 = 0;
  const int64_t columns = d.right - d.left;
  // The vector copy writes whole 16-pixel blocks only inside the row's span.
  [[maybe_unused]] const bool vectorCopy = BlendKernelsUseAvx512Vbmi() && uLimit < (int64_t{1} << 30) &&
                                           static_cast<int64_t>(height) * sourceStride < (int64_t{1} << 30);
#if defined(__x86_64__)
  // Blends carry the reuse state from row to row, so one form serves the whole
  // draw: the vector one when every coordinate of the square fits 32 bits.
  if constexpr (!kCopy && !kPalette) {
    const int64_t rows = d.bottom - d.top, pad = columns + 16;
    const int64_t u00 = (static_cast<int64_t>(d.cellWidth / 2) << 16) + d.uPerX * (d.left - d.centreX) +
                        d.uPerY * (d.top - d.centreY);
    const int64_t v00 = (static_cast<int64_t>(height / 2) << 16) + d.vPerX * (d.left - d.centreX) +
                        d.vPerY * (d.top - d.centreY);
    bool fits = vectorCopy && FitsInt32(uPerX * 16) && FitsInt32(vPerX * 16);
    for (int64_t cy : {int64_t{0}, rows}) {
      for (int64_t cx : {int64_t{-1}, pad}) {
        fits = fits && FitsInt32(u00 + d.uPerX * cx + d.uPerY * cy) && FitsInt32(v00 + d.vPerX * cx + d.vPerY * cy);
      }
    }
    if (fits) {
      const GeneralSpan g{cellTop, static_cast<int32_t>(sourceStride), static_cast<int32_t>(maskOffset), uLimit, vLimit,
                          key, opacity, masked, kAdditive};
      ReuseCarry carry;
      int64_t uRowV = u00, vRowV = v00;
      for (int y = d.top; y < d.bottom; ++y, uRowV += d.uPerY, vRowV += d.vPerY) {
        int64_t first = 0, end = columns;
        ColumnsInside(uRowV, d.uPerX, 0, uLimit, columns, &first, &end);
        ColumnsInside(vRowV, d.vPerX, 0, vLimit, columns, &first, &end);
        if (first >= end) continue;
        GeneralSpanAvx512(g, target->dib.RowFromTop(y) + (d.left + first) * 3, uRowV + uPerX * first,
                          vRowV + vPerX * first, uPerX, vPerX, end - first, &carry);
      }
      return;
    }
  }
#endif
  int64_t uRow = (static_cast<int64_t>(d.cellWidth / 2) << 16) + d.uPerX * (d.left - d.centreX) +
                 d.uPerY * (d.top - d.centreY);
  int64_t vRow = (static_cast<int64_t>(height / 2) << 16) + d.vPerX * (d.left - d.centreX) +
                 d.vPerY * (d.top - d.centreY);
  for (int y = d.top; y < d.bottom; ++y, uRow += d.uPerY, vRow += d.vPerY) {
    int64_t first = 0, end = columns;
    ColumnsInside(uRow, d.uPerX, 0, uLimit, columns, &first, &end);
    ColumnsInside(vRow, d.vPerX, 0, vLimit, columns, &first, &end);
    if (first >= end) continue;
    uint8_t* out = target->dib.RowFromTop(y) + (d.left + first) * 3;
    int64_t u = uRow + uPerX * first, v = vRow + vPerX * first;
#if defined(__x86_64__)
    if constexpr (kCopy && !kPalette) {
      const int64_t n = end - first, blocks = (n + 15) / 16 * 16;
      if (vectorCopy && FitsInt32(u) && FitsInt32(v) && FitsInt32(u + uPerX * blocks) &&
          FitsInt32(v + vPerX * blocks) && FitsInt32(uPerX * 16) && FitsInt32(vPerX * 16)) {
        CopySpanAvx512(out, cellTop, static_cast<int32_t>(sourceStride), u, v, uPerX, vPerX, n, uLimit, vLimit, key);
        // Copies do not depend on what was drawn before: the next sample starts afresh.
        lastCol = lastRow = kNoPosition;
        continue;
      }
    }
#endif
    for (int64_t i = first; i < end; ++i, u += uPerX, v += vPerX, out += 3) {
      if (u < 0 || u >= uLimit || v < 0 || v >= vLimit) continue;
      const int64_t col = u >> 16, row = v >> 16;
      if (col == lastCol && row == lastRow) {
        if (!lastSkipped) out[0] = last0, out[1] = last1, out[2] = last2;
        continue;
      }
      lastCol = col;
      lastRow = row;
      const uint8_t* p = cellTop - row * sourceStride + col * bytesPerPixel;
      uint8_t s[3];
      int weight = opacity;
      if constexpr (kPalette) {
        if (*p == key) {
          lastSkipped = true;
          continue;
        }
        const RgbQuad c = palette[*p];
        s[0] = c.rgbBlue, s[1] = c.rgbGreen, s[2] = c.rgbRed;
      } else {
        if (static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) == key) {
          lastSkipped = true;
          continue;
        }
        s[0] = p[0], s[1] = p[1], s[2] = p[2];
        if (!kCopy && masked) {
          const int m = p[maskOffset];
          weight = opacity < 255 ? opacityRow[255 - m] : 255 - m;
        }
      }
      lastSkipped = false;
      if constexpr (!kCopy) {
        const uint8_t* weightRow = multiplyTable + (weight << 8);
        const uint8_t* restRow = multiplyTable + ((255 - weight) << 8);
        for (int c = 0; c < 3; ++c) {
          if constexpr (kAdditive) {
            s[c] = static_cast<uint8_t>(std::min(255, out[c] + weightRow[s[c]]));
          } else {
            s[c] = static_cast<uint8_t>(weightRow[s[c]] + restRow[out[c]]);
          }
        }
      }
      last0 = s[0], last1 = s[1], last2 = s[2];
      out[0] = last0, out[1] = last1, out[2] = last2;
    }
  }
}

}  // namespace

void RunInverseMappedDraw(const Sprite& source, Sprite* target, const InverseMappedDraw& draw) {
  if (draw.left >= draw.right || draw.top >= draw.bottom || draw.cellWidth <= 0) return;
  const bool palette = source.dib.BitCount() == 8;
  if (palette && draw.mode == kTransColourAndMask) return;
  const bool copy = !draw.additive && draw.opacity == 255 && draw.mode != kTransColourAndMask;
  if (palette) {
    if (draw.additive) return RunLoop<true, true, false>(source, target, draw);
    copy ? RunLoop<true, false, true>(source, target, draw) : RunLoop<true, false, false>(source, target, draw);
  } else {
    if (draw.additive) return RunLoop<false, true, false>(source, target, draw);
    copy ? RunLoop<false, false, true>(source, target, draw) : RunLoop<false, false, false>(source, target, draw);
  }
}
