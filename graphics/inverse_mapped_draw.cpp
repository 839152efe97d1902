// Nearest-neighbour inverse mapping with the engine's reuse rule: a target
// pixel that samples the same source pixel as the previous one gets the
// previous result again, so magnified sprites cost little per pixel.
#include "graphics/inverse_mapped_draw.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <cstdlib>
#include <utility>
#include <vector>

#include "graphics/blend_rows.h"
#include "graphics/byte_table_lookup.h"
#include "graphics/inverse_mapped_internal.h"
#include "graphics/multiply_table.h"
#include "graphics/row_bands.h"
#include "graphics/sprite.h"

#if defined(__x86_64__)
#include <immintrin.h>
// GCC 12's AVX-512 headers start unmasked results from an "undefined" vector
// and then warn that it is uninitialised; the values are always overwritten.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

namespace {

using inverse_mapped::GeneralSpan;
using inverse_mapped::ReuseCarry;
using inverse_mapped::SpanKernel;

constexpr int64_t kNoPosition = 9999;

// Cuts the columns of a row to those whose samples stay inside [lo, hi) along
// one source axis. The step is the same for every row of a draw, so its
// inverse is taken once: each bound is then a multiply, truncated, within one
// of the exact step (the operands are far below 2^53), and a step either way
// makes it exact.
struct AxisCut {
  int64_t step;
  double inverse;  // 1 / |step|; 0 when the step is 0

  explicit AxisCut(int64_t s) : step(s), inverse(s == 0 ? 0.0 : 1.0 / static_cast<double>(std::abs(s))) {}

  // The first i with start + up * i >= bound, for up = |step| > 0.
  int64_t FirstAtOrAbove(int64_t start, int64_t up, int64_t bound) const {
    int64_t i = static_cast<int64_t>(static_cast<double>(bound - start) * inverse);
    while (start + up * i < bound) ++i;
    while (start + up * (i - 1) >= bound) --i;
    return i;
  }

  // Cuts [first, end) to exactly the steps i with lo <= start + step * i < hi,
  // so the vector spans need no per-pixel test.
  void Cut(int64_t start, int64_t lo, int64_t hi, int64_t* first, int64_t* end) const {
    if (step == 0) {
      if (start < lo || start >= hi) *end = *first;
      return;
    }
    // Stepping down, start + step * i < hi holds from the first i with
    // -start + (-step) * i >= 1 - hi on, and likewise for lo.
    const int64_t from = step > 0 ? FirstAtOrAbove(start, step, lo) : FirstAtOrAbove(-start, -step, 1 - hi);
    const int64_t to = step > 0 ? FirstAtOrAbove(start, step, hi) : FirstAtOrAbove(-start, -step, 1 - lo);
    *first = std::max(*first, from);
    *end = std::min(*end, to);
  }
};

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

// Sixteen dword pixels as four block rows of 12 bytes, each followed by the
// first four bytes of the same row of a second register (the next block's target).
struct StoreRowPermute {
  alignas(64) uint8_t index[64];
  constexpr StoreRowPermute() : index{} {
    for (int p = 0; p < 64; ++p) {
      const int row = p / 16, b = p % 16;
      index[p] = static_cast<uint8_t>(b < 12 ? 16 * row + 4 * (b / 3) + b % 3 : 64 + 16 * row + b - 12);
    }
  }
};
constexpr StoreRowPermute kStoreRows;

// The longest run of equal samples along a row, less one, up to the sixteen
// lanes of a block.
int RunStepsOf(int64_t uStep, int64_t vStep) {
  const auto along = [](int64_t step) { return step == 0 ? int64_t{16} : std::min<int64_t>(16, 65535 / std::abs(step)); };
  return static_cast<int>(std::min(along(uStep), along(vStep)));
}

#define OMBREL_SPAN_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,bmi2")))

// A byte shuffle that copies byte `b` (0..3) of each dword to all four of its bytes.
OMBREL_SPAN_TARGET inline __m512i SpreadDwordByte(int b) {
  const int k = 0x01010101;
  return _mm512_broadcast_i32x4(_mm_setr_epi32(k * b, k * (4 + b), k * (8 + b), k * (12 + b)));
}

// Stores the first 48 bytes of v under the mask as 32 + 16 bytes: a 64-byte
// store would reach into the next block, whose target load would then wait
// for it to complete.
OMBREL_SPAN_TARGET inline void StorePixels48(uint8_t* out, uint64_t mask, __m512i v) {
  _mm256_mask_storeu_epi8(out, static_cast<__mmask32>(mask), _mm512_castsi512_si256(v));
  _mm_mask_storeu_epi8(out + 32, static_cast<__mmask16>(mask >> 32), _mm512_extracti32x4_epi32(v, 2));
}

// Stores the drawn ones of sixteen pixels packed in the first 48 bytes of v.
OMBREL_SPAN_TARGET inline void StoreDrawn(uint8_t* out, __mmask16 drawn, __m512i v) {
  if (drawn == 0xFFFF) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_castsi512_si256(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm512_extracti32x4_epi32(v, 2));
    return;
  }
  const uint64_t drawnBits = _pdep_u64(drawn, 0x249249249249ull);
  StorePixels48(out, drawnBits | (drawnBits << 1) | (drawnBits << 2), v);
}

// Per-pixel weights without a table: in 16-bit lanes, T[w][x] = floor(x * w / 255)
// equals (x * (257 w + 1)) >> 16 exactly for w <= 254. For w = 255 the factor
// would be 65536 (0 in 16 bits): only the lanes in `scaled` are multiplied,
// the others keep x as it is. The high byte is multiplied in place: the high
// half of (h << 8) * factor is floor(h * factor / 256), whose high byte is
// floor(h * factor / 65536).
OMBREL_SPAN_TARGET __attribute__((always_inline)) inline __m512i TimesFactorIn(__m512i x, __m512i factor, __mmask32 scaled) {
  const __m512i lowBytes = _mm512_set1_epi16(0x00FF), highBytes = _mm512_set1_epi16(static_cast<int16_t>(0xFF00));
  const __m512i even = _mm512_and_si512(x, lowBytes), odd = _mm512_and_si512(x, highBytes);
  // even | (odd & highBytes)
  return _mm512_ternarylogic_epi32(_mm512_mask_mulhi_epu16(even, scaled, even, factor),
                                   _mm512_mask_mulhi_epu16(odd, scaled, odd, factor), highBytes, 0xF8);
}
OMBREL_SPAN_TARGET inline __m512i TimesByFactor(__m512i x, __m512i factor) {
  return TimesFactorIn(x, factor, _mm512_test_epi16_mask(factor, factor));
}
// T[w][x] + T[255 - w][y] on sixteen dword pixels, w in every byte of its pixel's dword.
OMBREL_SPAN_TARGET inline __m512i WeightedSum(__m512i x, __m512i y, __m512i w) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i xFactor = _mm512_add_epi16(w, _mm512_set1_epi16(1));  // 257 w + 1, 0 for w = 255
  const __m512i yFactor = _mm512_sub_epi16(zero, w);                   // 257 (255 - w) + 1, 0 for w = 0
  // The two products never carry into each other's byte: their sum is at most 255.
  return _mm512_add_epi8(TimesByFactor(x, xFactor), TimesByFactor(y, yFactor));
}
// T[w][x], w as above.
OMBREL_SPAN_TARGET inline __m512i TimesWeight(__m512i x, __m512i w) {
  return TimesByFactor(x, _mm512_add_epi16(w, _mm512_set1_epi16(1)));
}
// The factor of T[255 - m][x] from m in every byte: 257 (255 - m) + 1 = -257 m in 16 bits.
OMBREL_SPAN_TARGET inline __m512i ClearFactor(__m512i m) { return _mm512_sub_epi16(_mm512_setzero_si512(), m); }
// T[255 - m][x] + T[m][y], m in every byte of its pixel's dword. The products
// are taken in every lane: only the ends go wrong, where a factor of 65536
// reads as 0 (m = 0 for x, m = 255 for y), and there the sum is x or y as it
// is. Two byte moves mend them, fewer operations than masked products.
OMBREL_SPAN_TARGET inline __m512i WeightedByMask(__m512i x, __m512i y, __m512i m) {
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

// Packs sixteen pixels, colours and masks loaded three bytes a pixel.
template <bool kBlended>
OMBREL_SPAN_TARGET __attribute__((always_inline)) inline __m512i PackedShares(__m512i colours, __m512i masks,
                                                                               const ByteTable& opacityRow) {
  alignas(64) static constexpr auto kPackIndex = [] {
    struct Table {
      uint8_t index[64];
    } t{};
    for (int j = 0; j < 64; ++j) t.index[j] = static_cast<uint8_t>((j / 4) * 3 + (j % 4 < 3 ? j % 4 : 64));
    return t;
  }();
  const __m512i ones = _mm512_set1_epi8(-1);
  const __m512i lastByte = SpreadDwordByte(3);
  const __m512i pixels = _mm512_permutex2var_epi8(colours, _mm512_load_si512(kPackIndex.index), masks);
  const __m512i clear = _mm512_xor_si512(pixels, ones);  // 255 - m in byte 3
  const __m512i w = _mm512_shuffle_epi8(kBlended ? LookUp(opacityRow, clear) : clear, lastByte);
  return _mm512_mask_mov_epi8(TimesWeight(pixels, w), 0x8888888888888888ull, _mm512_xor_si512(w, ones));
}

template <bool kBlended>
OMBREL_SPAN_TARGET void PackMaskedRows(const uint8_t* cellTop, ptrdiff_t stride, int width, int height,
                                       ptrdiff_t maskOffset, int opacity, uint32_t* packed) {
  const ByteTable opacityRow = LoadMultiplyRow(opacity);
  const int whole = width / 16 * 16;
  for (int row = 0; row < height; ++row) {
    const uint8_t* in = cellTop - row * stride;
    uint32_t* out = packed + static_cast<ptrdiff_t>(row) * width;
    // Whole groups are stored unmasked: a masked store costs several times a plain one.
    for (int x = 0; x < whole; x += 16) {
      const __mmask64 bytes = 0xFFFFFFFFFFFFull;
      _mm512_storeu_si512(out + x, PackedShares<kBlended>(_mm512_maskz_loadu_epi8(bytes, in + 3 * x),
                                                          _mm512_maskz_loadu_epi8(bytes, in + maskOffset + 3 * x), opacityRow));
    }
    if (const int n = width - whole; n > 0) {
      const __mmask64 bytes = (__mmask64{1} << (3 * n)) - 1;
      const __m512i group = PackedShares<kBlended>(_mm512_maskz_loadu_epi8(bytes, in + 3 * whole),
                                                   _mm512_maskz_loadu_epi8(bytes, in + maskOffset + 3 * whole), opacityRow);
      _mm512_mask_storeu_epi32(out + whole, static_cast<__mmask16>((1u << n) - 1), group);
    }
  }
}

// Mask images are first packed into one dword per pixel, so that each sample
// needs one gather, not two. The source's share of the blend depends on the
// source pixel alone, so it is taken here once per pixel: the colour bytes
// hold T[w][colour] and the top byte the target's weight 255 - w, where
// w = 255 - m, or T[255 - m][a] under opacity a. Rows run from the top;
// `packed` holds width * height entries.
void PackMaskedCell(const uint8_t* cellTop, ptrdiff_t stride, int width, int height, ptrdiff_t maskOffset,
                    int opacity, uint32_t* packed) {
  opacity < 255 ? PackMaskedRows<true>(cellTop, stride, width, height, maskOffset, opacity, packed)
                : PackMaskedRows<false>(cellTop, stride, width, height, maskOffset, opacity, packed);
}

// kWindows: when a step moves at most one source pixel across and little down
// (|uStep| <= 1.0, |vStep| <= kWindowRowStep), the sixteen lanes of a block
// fall within sixteen consecutive source columns of at most three rows; a load
// and a byte permute per row are then cheaper than the gather (with four rows
// or more the gather wins).
constexpr int64_t kWindowRowStep = 65536 / 8;

// Every one of the `count` pixels must sample inside the cell (the caller cuts
// the row to its exact span), so only the last block of a row is partial.
// kCopy: the result is the source pixel itself, so neither the target nor the
// reuse rule matters.
template <bool kPacked, bool kWindows, bool kCopy = false>
OMBREL_SPAN_TARGET void GeneralSpanAvx512(const GeneralSpan& g, uint8_t* out, int64_t u0, int64_t v0, int64_t uStep,
                                          int64_t vStep, int64_t count, ReuseCarry* carry) {
  constexpr int kPixelBytes = kPacked ? 4 : 3;
  const int64_t cellColumns = g.uLimit >> 16, cellRows = g.vLimit >> 16;
  const ptrdiff_t sourceRowStep = kPacked ? g.stride : -g.stride;
  int64_t uBlock = u0, vBlock = v0;
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  __m512i u = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(u0)),
                               _mm512_mullo_epi32(lanes, _mm512_set1_epi32(static_cast<int32_t>(uStep))));
  __m512i v = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(v0)),
                               _mm512_mullo_epi32(lanes, _mm512_set1_epi32(static_cast<int32_t>(vStep))));
  const __m512i uStep16 = _mm512_set1_epi32(static_cast<int32_t>(uStep * 16));
  const __m512i vStep16 = _mm512_set1_epi32(static_cast<int32_t>(vStep * 16));
  const __m512i zero = _mm512_setzero_si512();
  const int32_t rowStep32 = static_cast<int32_t>(sourceRowStep);
  const __m512i rowStep = _mm512_set1_epi32(rowStep32);
  // Source offset = row * rowStep + col * pixel bytes, in one multiply-add of
  // 16-bit halves when the row step and the cell fit them.
  const bool pairedOffsets = rowStep32 >= -32768 && rowStep32 <= 32767 && cellColumns <= 32767 && cellRows <= 32767;
  const __m512i offsetFactors = _mm512_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(rowStep32) << 16) | kPixelBytes));
  const __m512i low24 = _mm512_set1_epi32(0xFFFFFF), ones = _mm512_set1_epi8(-1);
  const __m512i vkey = _mm512_set1_epi32(static_cast<int32_t>(g.key));
  const __m512i maskOffset = _mm512_set1_epi32(g.maskOffset), skipFlag = _mm512_set1_epi32(1 << 24);
  const __m512i firstByte = SpreadDwordByte(0);
  const __m512i lastByte = SpreadDwordByte(3);
  const __m512i toDwords = _mm512_load_si512(kDwordPermutes.toDwords), pack = _mm512_load_si512(kDwordPermutes.pack);
  const ByteTable opacity = LoadMultiplyRow(g.opacity), rest = LoadMultiplyRow(255 - g.opacity);
  const bool keyed = g.key != 0xFFFFFFFFu, masked = g.masked, additive = g.additive, blended = g.opacity < 255;
  const int runSteps = g.runSteps;
  const __mmask16 all = 0xFFFF;
  // Lane 15 of these holds the sample and result before the current block.
  __m512i carryOffset = _mm512_set1_epi32(carry->offset);
  __m512i carryResult = _mm512_set1_epi32(static_cast<int32_t>(carry->result));
  for (int64_t i = 0; i < count; i += 16, out += 48, uBlock += uStep * 16, vBlock += vStep * 16) {
    const bool whole = count - i >= 16;
    const __mmask16 inside = whole ? all : static_cast<__mmask16>((1u << (count - i)) - 1);
    const __m512i row = _mm512_srai_epi32(v, 16);
    __m512i offset, colBytes = zero;
    if (!kWindows && pairedOffsets) {
      offset = _mm512_madd_epi16(_mm512_mask_blend_epi16(0xAAAAAAAA, _mm512_srli_epi32(u, 16), v), offsetFactors);
    } else {
      const __m512i col = _mm512_srai_epi32(u, 16);
      colBytes = kPacked ? _mm512_slli_epi32(col, 2) : _mm512_add_epi32(col, _mm512_add_epi32(col, col));
      offset = _mm512_add_epi32(_mm512_mullo_epi32(row, rowStep), colBytes);
    }
    u = _mm512_add_epi32(u, uStep16);
    v = _mm512_add_epi32(v, vStep16);
    __m512i colour;
    if constexpr (kWindows) {
      // Inside lanes sample columns base .. base + 15 of rows top .. bottom.
      const int64_t uLast = uBlock + uStep * 15, vLast = vBlock + vStep * 15;
      const int64_t base = std::max<int64_t>(std::min(uBlock, uLast) >> 16, 0);
      const int64_t top = std::max<int64_t>(std::min(vBlock, vLast) >> 16, 0);
      const int64_t bottom = std::min<int64_t>(std::max(vBlock, vLast) >> 16, cellRows - 1);
      const int64_t available = (cellColumns - base) * kPixelBytes;
      const __mmask64 loaded = available >= 64 ? ~__mmask64{0} : (__mmask64{1} << available) - 1;
      const __m512i first = _mm512_sub_epi32(colBytes, _mm512_set1_epi32(static_cast<int32_t>(base * kPixelBytes)));
      const __m512i index = _mm512_add_epi32(_mm512_shuffle_epi8(first, firstByte), _mm512_set1_epi32(0x03020100));
      colour = zero;
      for (int64_t r = top; r <= bottom; ++r) {
        const uint8_t* at = g.cellTop + r * sourceRowStep + base * kPixelBytes;
        const __m512i window = available >= 64 ? _mm512_loadu_si512(at) : _mm512_maskz_loadu_epi8(loaded, at);
        const __m512i picked = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, index, window);
        if (top == bottom) {
          colour = picked;
        } else {
          const __mmask16 onRow = _mm512_cmpeq_epi32_mask(row, _mm512_set1_epi32(static_cast<int32_t>(r)));
          colour = _mm512_mask_mov_epi32(colour, onRow, picked);
        }
      }
    } else {
      colour = _mm512_mask_i32gather_epi32(zero, inside, offset, g.cellTop, 1);
    }
    if constexpr (kCopy) {
      const __mmask16 drawn =
          keyed ? inside & ~_mm512_cmpeq_epi32_mask(_mm512_and_si512(colour, low24), vkey) : inside;
      StoreDrawn(out, drawn, _mm512_maskz_permutexvar_epi8(~__mmask64{0}, pack, colour));
      continue;
    }
    const uint64_t laneBytes = _pdep_u64(inside, 0x249249249249ull);
    const __mmask64 insideBytes = laneBytes | (laneBytes << 1) | (laneBytes << 2);
    const __m512i targetBytes =
        whole ? _mm512_inserti32x4(_mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(out))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + 32)), 2)
              : _mm512_maskz_loadu_epi8(insideBytes, out);
    const __m512i target = _mm512_maskz_permutexvar_epi8(0x7777777777777777ull, toDwords, targetBytes);
    __m512i result;
    if (masked && kPacked) {
      // The source's share is packed already, the target's weight on top.
      result = _mm512_and_si512(additive ? _mm512_adds_epu8(target, colour)
                                         : _mm512_add_epi8(colour, TimesWeight(target, _mm512_shuffle_epi8(colour, lastByte))),
                                low24);
    } else {
      const __m512i clear = masked ? _mm512_xor_si512(_mm512_mask_i32gather_epi32(zero, inside, _mm512_add_epi32(offset, maskOffset),
                                                                                  g.cellTop, 1),
                                                      ones)
                                   : zero;
      result = BlendSamples(colour, target, clear, masked, additive, blended, keyed, opacity, rest, vkey);
    }

    // Runs of equal samples take the result of their first lane; lane 0
    // compares with the sample carried from before the block.
    const __mmask16 newRun = inside & ~_mm512_cmpeq_epi32_mask(offset, _mm512_alignr_epi32(offset, carryOffset, 15));
    // Each step settles one more lane of every run. The count of steps is the
    // same for the whole draw, so the loop costs no mispredicted branches; a
    // row's first block takes one more, as its first lane may repeat the last
    // sample of an earlier row whatever the steps are.
    __mmask16 pending = inside & ~newRun;
    __m512i final = result;
    const int steps = i == 0 ? runSteps + 1 : runSteps;
    for (int step = 0; step < steps; ++step, pending &= static_cast<__mmask16>(pending << 1)) {
      final = _mm512_mask_mov_epi32(final, pending, _mm512_alignr_epi32(final, carryResult, 15));
    }

    const __mmask16 drawn = keyed ? inside & ~_mm512_test_epi32_mask(final, skipFlag) : inside;
    StoreDrawn(out, drawn, _mm512_maskz_permutexvar_epi8(~__mmask64{0}, pack, final));
    if (whole) {
      carryOffset = offset;
      carryResult = final;
    } else {
      const __m512i lastLane = _mm512_set1_epi32(static_cast<int32_t>(count - i - 1));
      carryOffset = _mm512_permutexvar_epi32(lastLane, offset);
      carryResult = _mm512_permutexvar_epi32(lastLane, final);
    }
  }
  carry->offset = _mm_cvtsi128_si32(_mm512_castsi512_si128(_mm512_alignr_epi32(carryOffset, carryOffset, 15)));
  carry->result = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm512_castsi512_si128(_mm512_alignr_epi32(carryResult, carryResult, 15))));
}

// Draws with this many target pixels or more share their rows between threads.
constexpr int64_t kBandPixels = 65536;

int BandCount(int64_t rows, int64_t pixels) {
  if (pixels < kBandPixels || RowBandThreads() == 1) return 1;
  return static_cast<int>(std::clamp<int64_t>(rows / 16, 1, RowBandThreads() * 4));
}

// The rows of one vector draw, cut into bands. Each band starts with no
// carried sample; where the first pixel of a band in fact repeats the last
// sample of the row before, MendBandStart gives it (and the rest of its run)
// the value the pixel-by-pixel order would have.
struct SpanBands {
  GeneralSpan g;
  const InverseMappedDraw* d;
  Sprite* target;
  const uint8_t* sourceCellTop;  // the cell itself, for its key
  ptrdiff_t sourceStride;
  int64_t u00, v00, columns;
  int rowsPerBand;
  bool packed, window;
  SpanKernel avx2 = nullptr;  // set: the AVX2 spans draw the rows
  AxisCut uCut{d->uPerX}, vCut{d->vPerX};
  AxisCut blockUCut{4 * d->uPerX}, blockVCut{4 * d->vPerX};  // block steps of the turned draws

  int64_t URow(int y) const { return u00 + d->uPerY * (y - d->top); }
  int64_t VRow(int y) const { return v00 + d->vPerY * (y - d->top); }
  // The columns [first, end) of target row y that sample inside the cell.
  bool Span(int y, int64_t* first, int64_t* end) const {
    *first = 0, *end = columns;
    uCut.Cut(URow(y), 0, g.uLimit, first, end);
    vCut.Cut(VRow(y), 0, g.vLimit, first, end);
    return *first < *end;
  }
  // The source (column, row) that column x of target row y samples.
  std::pair<int64_t, int64_t> Sample(int y, int64_t x) const {
    return {(URow(y) + d->uPerX * x) >> 16, (VRow(y) + d->vPerX * x) >> 16};
  }
};

void DrawSpanBand(void* context, int band) {
  const SpanBands& b = *static_cast<const SpanBands*>(context);
  const int top = b.d->top + band * b.rowsPerBand, bottom = std::min(b.d->bottom, top + b.rowsPerBand);
  const int64_t uStep = b.d->uPerX, vStep = b.d->vPerX;
  ReuseCarry carry;
  for (int y = top; y < bottom; ++y) {
    int64_t first, end;
    if (!b.Span(y, &first, &end)) continue;
    uint8_t* out = b.target->dib.RowFromTop(y) + (b.d->left + first) * 3;
    const int64_t u = b.URow(y) + uStep * first, v = b.VRow(y) + vStep * first, n = end - first;
    if (b.avx2) {
      b.avx2(b.g, out, u, v, uStep, vStep, n, &carry);
    } else if (b.window) {
      b.packed ? GeneralSpanAvx512<true, true>(b.g, out, u, v, uStep, vStep, n, &carry)
               : GeneralSpanAvx512<false, true>(b.g, out, u, v, uStep, vStep, n, &carry);
    } else {
      b.packed ? GeneralSpanAvx512<true, false>(b.g, out, u, v, uStep, vStep, n, &carry)
               : GeneralSpanAvx512<false, false>(b.g, out, u, v, uStep, vStep, n, &carry);
    }
  }
}

// Gives row y's first pixels the previous drawn row's last result where they
// repeat that row's last sample, as the pixel-by-pixel order does. True when
// the whole row repeats it, so that the row after may too.
bool MendRowStart(const SpanBands& b, int y, int64_t first, int64_t end, int before, int64_t beforeLast) {
  const auto sample = b.Sample(before, beforeLast);
  if (b.Sample(y, first) != sample) return false;
  // A key pixel is skipped whichever pixel carried it.
  const uint8_t* p = b.sourceCellTop - sample.second * b.sourceStride + sample.first * 3;
  if (b.g.key != kNoKey24 && static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) == b.g.key) return false;
  const uint8_t* last = b.target->dib.RowFromTop(before) + (b.d->left + beforeLast) * 3;
  const uint8_t value[3] = {last[0], last[1], last[2]};
  uint8_t* out = b.target->dib.RowFromTop(y) + (b.d->left + first) * 3;
  int64_t x = first;
  for (; x < end && b.Sample(y, x) == sample; ++x, out += 3) out[0] = value[0], out[1] = value[1], out[2] = value[2];
  return x == end;
}

void MendBandStart(const SpanBands& b, int bandTop) {
  const InverseMappedDraw& d = *b.d;
  int64_t first = 0, end = 0;
  int before = bandTop - 1;
  while (before >= d.top && !b.Span(before, &first, &end)) --before;
  if (before < d.top) return;
  int64_t beforeLast = end - 1;
  for (int y = bandTop; y < d.bottom; ++y) {
    if (!b.Span(y, &first, &end)) continue;
    if (!MendRowStart(b, y, first, end, before, beforeLast)) return;
    before = y, beforeLast = end - 1;
  }
}

// Draws whose steps are small (no more than about 2.3 source pixels a target
// pixel across both axes together) are drawn in blocks of 4 x 4 target pixels
// instead of rows of sixteen: such a block samples inside 8 source columns of
// at most 8 rows (4 or 6 when the rows change slowly), so its samples are picked
// from those rows, loaded whole, by byte permutes — no gather, which on some
// processors costs more than all the rest of a pixel's work.
//
// Lane 4j + i of a block is target pixel (x + i, y + j). The reuse rule runs
// along each of the four rows with its own carry from the block to the left;
// a row's first pixel starts afresh, and MendRowStart then gives it the
// previous row's last result where it repeats that row's last sample.
constexpr int64_t kQuadColumns = 8;
// True when every 4 x 4 block of the draw samples within kQuadColumns columns
// and `rows` rows (4, 6 or 8).
bool QuadStepsFit(const InverseMappedDraw& d, int rows) {
  const auto spread = [](int64_t across, int64_t down) { return 3 * (std::abs(across) + std::abs(down)); };
  return spread(d.uPerX, d.uPerY) < (kQuadColumns - 1) * 65536 && spread(d.vPerX, d.vPerY) < (rows - 1) * 65536;
}

// Where a block's source rows are read, taken from the draw's span state.
struct QuadDraw {
  const uint8_t* cellTop;  // the cell's top row, colour half
  ptrdiff_t rowStep;       // from a source row to the one below it
  int64_t cellColumns, cellRows;
  explicit QuadDraw(const GeneralSpan& g)
      : cellTop(g.cellTop), rowStep(-static_cast<ptrdiff_t>(g.stride)), cellColumns(g.uLimit >> 16), cellRows(g.vLimit >> 16) {}
};


// Loads the window's source rows r0 .. r0 + kRows - 1, columns c0 .. c0 + 7,
// two rows to a register (32 bytes a row); what lies outside the cell reads as 0.
struct QuadWindow {
  __m512i rows01, rows23, rows45, rows67;
};

OMBREL_SPAN_TARGET __attribute__((always_inline)) inline __m512i LoadRowPair(const uint8_t* at, ptrdiff_t rowStep,
                                                                              __mmask32 upper, __mmask32 lower) {
  return _mm512_inserti64x4(_mm512_castsi256_si512(_mm256_maskz_loadu_epi8(upper, at)),
                            _mm256_maskz_loadu_epi8(lower, at + rowStep), 1);
}

OMBREL_SPAN_TARGET __attribute__((always_inline)) inline __m512i LoadWholeRowPair(const uint8_t* at, ptrdiff_t rowStep) {
  return _mm512_mask_broadcast_i64x4(_mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at))), 0xF0,
                                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + rowStep)));
}

// kInCell: the caller knows the window's rows lie inside the half.
template <int kRows, bool kInCell = false>
OMBREL_SPAN_TARGET __attribute__((always_inline)) inline QuadWindow LoadQuadWindow(const QuadDraw& q, const uint8_t* half,
                                                                                    int64_t c0, int64_t r0) {
  QuadWindow w;
  const uint8_t* at = half + r0 * q.rowStep + c0 * 3;
  // Whole 32-byte rows when they lie inside the half (8 pixels and 8 bytes more).
  if (kInCell || (c0 >= 0 && c0 + kQuadColumns + 3 <= q.cellColumns && r0 >= 0 && r0 + kRows <= q.cellRows)) [[likely]] {
    w.rows01 = LoadWholeRowPair(at, q.rowStep);
    w.rows23 = LoadWholeRowPair(at + 2 * q.rowStep, q.rowStep);
    if constexpr (kRows >= 6) w.rows45 = LoadWholeRowPair(at + 4 * q.rowStep, q.rowStep);
    if constexpr (kRows == 8) w.rows67 = LoadWholeRowPair(at + 6 * q.rowStep, q.rowStep);
    return w;
  }
  __mmask32 row[8] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
  if (c0 < 0 || c0 + kQuadColumns > q.cellColumns || r0 < 0 || r0 + kRows > q.cellRows) {
    const int64_t lo = std::max<int64_t>(0, -c0) * 3, hi = std::min<int64_t>(kQuadColumns, q.cellColumns - c0) * 3;
    const __mmask32 columns = hi <= lo ? 0 : static_cast<__mmask32>(((uint64_t{1} << hi) - 1) & ~((uint64_t{1} << lo) - 1));
#pragma GCC unroll 8
    for (int k = 0; k < kRows; ++k) row[k] = r0 + k < 0 || r0 + k >= q.cellRows ? 0 : columns;
  }
  w.rows01 = LoadRowPair(at, q.rowStep, row[0], row[1]);
  w.rows23 = LoadRowPair(at + 2 * q.rowStep, q.rowStep, row[2], row[3]);
  if constexpr (kRows >= 6) w.rows45 = LoadRowPair(at + 4 * q.rowStep, q.rowStep, row[4], row[5]);
  if constexpr (kRows == 8) w.rows67 = LoadRowPair(at + 6 * q.rowStep, q.rowStep, row[6], row[7]);
  return w;
}

// Picks, for each byte, the byte of the window its index points at; `lower`
// holds the indexes' top bits, set where they point below the first four rows.
template <int kRows>
OMBREL_SPAN_TARGET __attribute__((always_inline)) inline __m512i PickFromWindow(const QuadWindow& w, __m512i byteIndex,
                                                                                __mmask64 lower) {
  const __m512i low = _mm512_permutex2var_epi8(w.rows01, byteIndex, w.rows23);
  if constexpr (kRows == 4) {
    return low;
  } else {
    const __m512i high = kRows == 6 ? _mm512_permutexvar_epi8(byteIndex, w.rows45)
                                    : _mm512_permutex2var_epi8(w.rows45, byteIndex, w.rows67);
    return _mm512_mask_mov_epi8(low, lower, high);
  }
}

// The bytes of the lanes (four bits) of one block row.
OMBREL_SPAN_TARGET __attribute__((always_inline)) inline __mmask16 QuadRowBytes(uint32_t lanes) {
  const uint32_t bits = _pdep_u32(lanes, 0x249);
  return static_cast<__mmask16>(bits | (bits << 1) | (bits << 2));
}
OMBREL_SPAN_TARGET __attribute__((always_inline)) inline __m128i LoadQuadRow(const uint8_t* at, uint32_t lanes) {
  return lanes == 0 ? _mm_setzero_si128() : _mm_maskz_loadu_epi8(QuadRowBytes(lanes), at);
}
OMBREL_SPAN_TARGET __attribute__((always_inline)) inline void StoreQuadRow(uint8_t* at, uint32_t lanes, __m128i pixels) {
  if (lanes != 0) _mm_mask_storeu_epi8(at, QuadRowBytes(lanes), pixels);
}

// The target bytes of a block's inside lanes, 16 bytes a row from the rows'
// pixel x (12 used). Rows without inside lanes load nothing. kWhole: the caller
// knows all lanes are inside and the 16 bytes inside the rows.
template <bool kWhole = false>
OMBREL_SPAN_TARGET __attribute__((always_inline)) inline __m512i LoadQuadTarget(uint8_t* const rowsOut[4], int64_t x,
                                                                                __mmask16 inside, int64_t columnsInRow) {
  if (kWhole || (inside == 0xFFFF && x + 6 <= columnsInRow)) [[likely]] {
    // Merged broadcasts rather than inserts: the broadcast happens in the load.
    const auto at = [&](int j) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowsOut[j] + x * 3)); };
    const __m512i row0 = _mm512_castsi128_si512(at(0));
    return _mm512_mask_broadcast_i32x4(_mm512_mask_broadcast_i32x4(_mm512_mask_broadcast_i32x4(row0, 0x00F0, at(1)), 0x0F00, at(2)),
                                       0xF000, at(3));
  }
  const __m128i row0 = LoadQuadRow(rowsOut[0] + x * 3, inside & 0xF), row1 = LoadQuadRow(rowsOut[1] + x * 3, (inside >> 4) & 0xF);
  const __m128i row2 = LoadQuadRow(rowsOut[2] + x * 3, (inside >> 8) & 0xF), row3 = LoadQuadRow(rowsOut[3] + x * 3, inside >> 12);
  return _mm512_inserti32x4(_mm512_inserti32x4(_mm512_inserti32x4(_mm512_castsi128_si512(row0), row1, 1), row2, 2), row3, 3);
}

// What every block of a group shares: lane layouts, byte shuffles, the key and
// the blend's tables.
struct QuadConstants {
  __m512i laneI, ones, firstByte, byteSteps, windowOffsets, toDwords, toBytes, storeRows, vkey, skipFlag, four;
  ByteTable opacity, rest;
};

// What the blocks of one group of four target rows share.
struct QuadRows {
  QuadDraw q;
  ptrdiff_t maskOffset;
  int runSteps;
  // Set by the group before its first block (not cleared here: groups are many).
  uint8_t* rowsOut[4];
  __m512i firstV, endV, uStep, vStep;
  int64_t columnsInRow, to, uBlockStep, vBlockStep;

  explicit QuadRows(const GeneralSpan& g) : q(g), maskOffset(g.maskOffset), runSteps(g.runSteps) {}

  OMBREL_SPAN_TARGET __attribute__((always_inline)) inline __mmask16 InsideLanes(__m512i lanes) const {
    return _mm512_cmpge_epi32_mask(lanes, firstV) & _mm512_cmplt_epi32_mask(lanes, endV);
  }
};

// Draws the block at x and steps to the next. kInside: the block's pixels all
// lie inside the rows' spans, and so do the next block's, whose target bytes
// lie inside the rows too, so that whole rows are stored untested. kWindow: the
// block's source window lies inside the cell. What passes from block to block
// (the samples, the lanes inside the spans, the reuse carry, the target bytes
// loaded ahead, the lowest u and v of the block) comes as separate references,
// which stay in registers; a struct of them would not.
template <bool kMasked, bool kAdditive, bool kBlended, int kRows, bool kKeyed, bool kInside, bool kWindow>
OMBREL_SPAN_TARGET __attribute__((always_inline)) inline void StepQuad(const QuadRows& g, const QuadConstants& k, int64_t x,
                                                                       __m512i& u, __m512i& v, __m512i& laneX,
                                                                       __m512i& carryKey, __m512i& carryResult,
                                                                       __m512i& targetBytes, __mmask16& inside,
                                                                       int64_t& uBlock, int64_t& vBlock) {
  const QuadDraw& q = g.q;
  const int64_t c0 = uBlock >> 16, r0 = vBlock >> 16;
  const __mmask16 in = kInside ? 0xFFFF : inside;
  // The sample's column and row, 16 bits each (the cell is at most 32767 square).
  const __m512i both = _mm512_mask_blend_epi16(0xAAAAAAAA, _mm512_srli_epi32(u, 16), v);
  // Its first byte in the window, 32 bytes a row, in all four bytes of the lane;
  // only the low byte of the window's own offset matters.
  const int corner = static_cast<int>(32 * r0 + 3 * c0);
  const __m512i spread = _mm512_add_epi8(_mm512_shuffle_epi8(_mm512_madd_epi16(both, k.windowOffsets), k.firstByte),
                                         _mm512_set1_epi8(static_cast<char>(-corner)));
  // Adding the steps 0..3 keeps an index in its row of 32 bytes: a block's
  // samples lie within 8 columns, so a pixel's bytes end 24 bytes into it.
  const __mmask64 lower = _mm512_movepi8_mask(spread);
  const __m512i colour = PickFromWindow<kRows>(LoadQuadWindow<kRows, kWindow>(q, q.cellTop, c0, r0), _mm512_add_epi8(spread, k.byteSteps), lower);
  const __m512i target = _mm512_shuffle_epi8(targetBytes, k.toDwords);
  __m512i result;
  if constexpr (kMasked) {
    // The mask's first byte, in all four bytes.
    const __m512i mask = PickFromWindow<kRows>(LoadQuadWindow<kRows, kWindow>(q, q.cellTop + g.maskOffset, c0, r0), spread, lower);
    if constexpr (kBlended) {
      const __m512i w = LookUp(k.opacity, _mm512_xor_si512(mask, k.ones));  // T[a][255 - m] in every byte
      result = kAdditive ? _mm512_adds_epu8(target, TimesWeight(colour, w)) : WeightedSum(colour, target, w);
    } else {
      result = kAdditive ? _mm512_adds_epu8(target, TimesByFactor(colour, ClearFactor(mask))) : WeightedByMask(colour, target, mask);
    }
  } else {
    result = BlendSamples(colour, target, _mm512_setzero_si512(), false, kAdditive, kBlended, kKeyed, k.opacity, k.rest, k.vkey);
  }

  // The sample in one dword; -1 (no sample) outside the spans.
  const __m512i sample = kInside ? both : _mm512_mask_mov_epi32(k.ones, in, both);
  // Lane l's predecessor: lane l - 1 of its row, or the carry's last lane of that row.
  const __mmask16 newRun = in & ~_mm512_cmpeq_epi32_mask(sample, _mm512_alignr_epi8(sample, carryKey, 12));
  __mmask16 pending = in & ~newRun;
  __m512i final = result;
  if (g.runSteps > 0) {
    final = _mm512_mask_mov_epi32(final, pending, _mm512_alignr_epi8(final, carryResult, 12));
    for (int step = 1; step < g.runSteps; ++step) {
      pending &= static_cast<__mmask16>((pending << 1) & 0xEEEE);
      final = _mm512_mask_mov_epi32(final, pending, _mm512_alignr_epi8(final, carryResult, 12));
    }
  }
  const __mmask16 drawn = kKeyed ? in & ~_mm512_test_epi32_mask(final, k.skipFlag) : in;
  uint8_t* const* rowsOut = g.rowsOut;
  // The next block's target is loaded before this block is stored: a 16-byte
  // store, even masked to 12, would reach into it and hold the load back.
  __mmask16 next = 0xFFFF;
  if constexpr (!kInside) {
    laneX = _mm512_add_epi32(laneX, k.four);
    next = x + 4 < g.to ? g.InsideLanes(laneX) : 0;
  }
  const __m512i nextTarget = LoadQuadTarget<kInside>(rowsOut, x + 4, next, g.columnsInRow);
  if (drawn == 0xFFFF && (kInside || (next == 0xFFFF && x + 10 <= g.columnsInRow))) [[likely]] {
    // The next block's target is loaded whole: its first four bytes of each
    // row complete plain 16-byte stores, which it then overwrites or keeps.
    const __m512i full = _mm512_permutex2var_epi8(final, k.storeRows, nextTarget);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rowsOut[0] + x * 3), _mm512_castsi512_si128(full));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rowsOut[1] + x * 3), _mm512_extracti32x4_epi32(full, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rowsOut[2] + x * 3), _mm512_extracti32x4_epi32(full, 2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rowsOut[3] + x * 3), _mm512_extracti32x4_epi32(full, 3));
  } else if (const __m512i packed = _mm512_shuffle_epi8(final, k.toBytes); drawn == 0xFFFF) {
    _mm_mask_storeu_epi8(rowsOut[0] + x * 3, 0x0FFF, _mm512_castsi512_si128(packed));
    _mm_mask_storeu_epi8(rowsOut[1] + x * 3, 0x0FFF, _mm512_extracti32x4_epi32(packed, 1));
    _mm_mask_storeu_epi8(rowsOut[2] + x * 3, 0x0FFF, _mm512_extracti32x4_epi32(packed, 2));
    _mm_mask_storeu_epi8(rowsOut[3] + x * 3, 0x0FFF, _mm512_extracti32x4_epi32(packed, 3));
  } else {
    StoreQuadRow(rowsOut[0] + x * 3, drawn & 0xF, _mm512_castsi512_si128(packed));
    StoreQuadRow(rowsOut[1] + x * 3, (drawn >> 4) & 0xF, _mm512_extracti32x4_epi32(packed, 1));
    StoreQuadRow(rowsOut[2] + x * 3, (drawn >> 8) & 0xF, _mm512_extracti32x4_epi32(packed, 2));
    StoreQuadRow(rowsOut[3] + x * 3, drawn >> 12, _mm512_extracti32x4_epi32(packed, 3));
  }
  carryKey = sample;
  carryResult = final;
  inside = next;
  targetBytes = nextTarget;
  u = _mm512_add_epi32(u, g.uStep);
  v = _mm512_add_epi32(v, g.vStep);
  uBlock += g.uBlockStep;
  vBlock += g.vBlockStep;
}

// Draws target rows y0 .. y0 + rowCount - 1 (rowCount 1..4) whose spans are
// [first[j], end[j]) (empty where first >= end).
template <bool kMasked, bool kAdditive, bool kBlended, int kRows, bool kKeyed>
OMBREL_SPAN_TARGET void DrawQuadGroup(const SpanBands& b, int y0, int rowCount, const int64_t first[4],
                                      const int64_t end[4]) {
  const InverseMappedDraw& d = *b.d;
  int64_t from = INT64_MAX, to = INT64_MIN, commonFirst = INT64_MIN, commonEnd = INT64_MAX;
  for (int j = 0; j < rowCount; ++j) {
    if (first[j] < end[j]) from = std::min(from, first[j]), to = std::max(to, end[j]);
    commonFirst = std::max(commonFirst, first[j]), commonEnd = std::min(commonEnd, end[j]);
  }
  if (from >= to) return;
  const int64_t a = d.uPerX, c = d.uPerY, e = d.vPerX, f = d.vPerY;
  QuadConstants k;
  k.laneI = _mm512_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3);
  const __m512i laneJ = _mm512_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
  k.ones = _mm512_set1_epi8(-1);
  k.firstByte = SpreadDwordByte(0);
  k.byteSteps = _mm512_set1_epi32(0x03020100);
  k.windowOffsets = _mm512_set1_epi32((32 << 16) | 3);  // row and column to byte offset
  // Within each 128-bit lane: 12 target bytes to four dwords, and back.
  k.toDwords = _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1));
  k.toBytes = _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
  k.storeRows = _mm512_load_si512(kStoreRows.index);
  k.vkey = _mm512_set1_epi32(static_cast<int32_t>(b.g.key));
  k.skipFlag = _mm512_set1_epi32(1 << 24);
  k.four = _mm512_set1_epi32(4);
  // Loaded rather than cleared: forms that use no table never read them.
  k.opacity = LoadMultiplyRow(b.g.opacity);
  k.rest = LoadMultiplyRow(255 - b.g.opacity);

  QuadRows g(b.g);
  g.to = to;
  g.uBlockStep = 4 * a;
  g.vBlockStep = 4 * e;
  int32_t firsts[4], ends[4];
  for (int j = 0; j < 4; ++j) {
    const bool used = j < rowCount && first[j] < end[j];
    firsts[j] = used ? static_cast<int32_t>(first[j]) : 0;
    ends[j] = used ? static_cast<int32_t>(end[j]) : 0;
    g.rowsOut[j] = used ? b.target->dib.RowFromTop(y0 + j) + d.left * 3 : nullptr;
  }
  // Rows with nothing to draw are never read or written; they point at a row
  // that exists so that offsets from them stay meaningful.
  uint8_t** rowsOut = g.rowsOut;
  uint8_t* someRow = rowsOut[0] ? rowsOut[0] : rowsOut[1] ? rowsOut[1] : rowsOut[2] ? rowsOut[2] : rowsOut[3];
  for (int j = 0; j < 4; ++j) rowsOut[j] = rowsOut[j] ? rowsOut[j] : someRow;
  // Each row's span in the four lanes of that row.
  g.firstV = _mm512_permutexvar_epi32(laneJ, _mm512_castsi128_si512(_mm_setr_epi32(firsts[0], firsts[1], firsts[2], firsts[3])));
  g.endV = _mm512_permutexvar_epi32(laneJ, _mm512_castsi128_si512(_mm_setr_epi32(ends[0], ends[1], ends[2], ends[3])));
  // Pixels from the box's left edge to the end of a target row's bytes.
  g.columnsInRow = b.target->dib.Stride() / 3 - d.left;
  g.uStep = _mm512_set1_epi32(static_cast<int32_t>(4 * a));
  g.vStep = _mm512_set1_epi32(static_cast<int32_t>(4 * e));
  const int64_t uRow = b.URow(y0), vRow = b.VRow(y0);
  // Lowest u and v a block reaches, from its top-left pixel.
  int64_t uBlock = uRow + a * from + std::min<int64_t>(0, 3 * a) + std::min<int64_t>(0, 3 * c);
  int64_t vBlock = vRow + e * from + std::min<int64_t>(0, 3 * e) + std::min<int64_t>(0, 3 * f);
  const __m512i du = _mm512_add_epi32(_mm512_mullo_epi32(k.laneI, _mm512_set1_epi32(static_cast<int32_t>(a))),
                                      _mm512_mullo_epi32(laneJ, _mm512_set1_epi32(static_cast<int32_t>(c))));
  const __m512i dv = _mm512_add_epi32(_mm512_mullo_epi32(k.laneI, _mm512_set1_epi32(static_cast<int32_t>(e))),
                                      _mm512_mullo_epi32(laneJ, _mm512_set1_epi32(static_cast<int32_t>(f))));
  __m512i laneX = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(from)), k.laneI);
  __m512i u = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(uRow + a * from)), du);
  __m512i v = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(vRow + e * from)), dv);
  __m512i carryKey = _mm512_set1_epi32(-1), carryResult = _mm512_setzero_si512();
  __mmask16 inside = g.InsideLanes(laneX);
  __m512i targetBytes = LoadQuadTarget(rowsOut, from, inside, g.columnsInRow);

  // The blocks (counted from `from`) inside every row's span with the next
  // block, whose next target bytes lie inside the rows; and among them those
  // whose source window lies inside the cell.
  int64_t insideFirst = 0, insideEnd = 0, windowFirst = 0, windowEnd = 0;
  if (rowCount == 4 && commonFirst < commonEnd) {
    const int64_t last = std::min(commonEnd - 8, g.columnsInRow - 10) - from;
    insideFirst = (commonFirst - from + 3) / 4;
    insideEnd = last < 0 ? 0 : last / 4 + 1;
    windowFirst = insideFirst, windowEnd = insideEnd;
    b.blockUCut.Cut(uBlock, 0, (g.q.cellColumns - kQuadColumns - 2) << 16, &windowFirst, &windowEnd);
    b.blockVCut.Cut(vBlock, 0, (g.q.cellRows - kRows + 1) << 16, &windowFirst, &windowEnd);
    windowFirst = std::min(windowFirst, insideEnd), windowEnd = std::clamp(windowEnd, windowFirst, insideEnd);
  }
  constexpr auto part = StepQuad<kMasked, kAdditive, kBlended, kRows, kKeyed, false, false>;
  constexpr auto inner = StepQuad<kMasked, kAdditive, kBlended, kRows, kKeyed, true, false>;
  constexpr auto whole = StepQuad<kMasked, kAdditive, kBlended, kRows, kKeyed, true, true>;
  int64_t x = from;
  if (insideFirst < insideEnd) {
    for (const int64_t xEnd = from + 4 * insideFirst; x < xEnd; x += 4) {
      part(g, k, x, u, v, laneX, carryKey, carryResult, targetBytes, inside, uBlock, vBlock);
    }
    for (const int64_t xEnd = from + 4 * windowFirst; x < xEnd; x += 4) {
      inner(g, k, x, u, v, laneX, carryKey, carryResult, targetBytes, inside, uBlock, vBlock);
    }
    for (const int64_t xEnd = from + 4 * windowEnd; x < xEnd; x += 4) {
      whole(g, k, x, u, v, laneX, carryKey, carryResult, targetBytes, inside, uBlock, vBlock);
    }
    for (const int64_t xEnd = from + 4 * insideEnd; x < xEnd; x += 4) {
      inner(g, k, x, u, v, laneX, carryKey, carryResult, targetBytes, inside, uBlock, vBlock);
    }
    laneX = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(x)), k.laneI);
  }
  for (; x < to; x += 4) part(g, k, x, u, v, laneX, carryKey, carryResult, targetBytes, inside, uBlock, vBlock);
}

using QuadGroup = void (*)(const SpanBands&, int, int, const int64_t*, const int64_t*);

template <bool kMasked, bool kAdditive, bool kBlended, bool kKeyed>
QuadGroup QuadGroupOfRows(int rows) {
  return rows == 4   ? DrawQuadGroup<kMasked, kAdditive, kBlended, 4, kKeyed>
         : rows == 6 ? DrawQuadGroup<kMasked, kAdditive, kBlended, 6, kKeyed>
                     : DrawQuadGroup<kMasked, kAdditive, kBlended, 8, kKeyed>;
}

// The block form of a draw: the fewest source rows its blocks need, its blend
// and its key. Masked draws have no key; draws that neither mask nor add are
// always blended.
QuadGroup ChooseQuadGroup(const SpanBands& b) {
  const int rows = QuadStepsFit(*b.d, 4) ? 4 : QuadStepsFit(*b.d, 6) ? 6 : 8;
  const bool additive = b.g.additive, blended = b.g.opacity < 255, keyed = b.g.key != kNoKey24;
  if (b.g.masked) {
    if (additive) return blended ? QuadGroupOfRows<true, true, true, false>(rows) : QuadGroupOfRows<true, true, false, false>(rows);
    return blended ? QuadGroupOfRows<true, false, true, false>(rows) : QuadGroupOfRows<true, false, false, false>(rows);
  }
  if (additive) {
    if (blended) return keyed ? QuadGroupOfRows<false, true, true, true>(rows) : QuadGroupOfRows<false, true, true, false>(rows);
    return keyed ? QuadGroupOfRows<false, true, false, true>(rows) : QuadGroupOfRows<false, true, false, false>(rows);
  }
  return keyed ? QuadGroupOfRows<false, false, true, true>(rows) : QuadGroupOfRows<false, false, true, false>(rows);
}

// The rows of one band in groups of four; g.runSteps is at most 4 here.
void DrawQuadBand(void* context, int band) {
  const SpanBands& b = *static_cast<const SpanBands*>(context);
  const int top = b.d->top + band * b.rowsPerBand, bottom = std::min(b.d->bottom, top + b.rowsPerBand);
  const QuadGroup group = ChooseQuadGroup(b);
  int before = -1;
  int64_t beforeLast = 0;
  for (int y0 = top; y0 < bottom; y0 += 4) {
    const int rowCount = std::min(4, bottom - y0);
    int64_t first[4] = {0, 0, 0, 0}, end[4] = {0, 0, 0, 0};
    for (int j = 0; j < rowCount; ++j) {
      if (!b.Span(y0 + j, &first[j], &end[j])) first[j] = end[j] = 0;
    }
    group(b, y0, rowCount, first, end);
    for (int j = 0; j < rowCount; ++j) {
      if (first[j] >= end[j]) continue;
      if (before >= 0) MendRowStart(b, y0 + j, first[j], end[j], before, beforeLast);
      before = y0 + j, beforeLast = end[j] - 1;
    }
  }
}
#endif

// Packed mask cells, reused between draws so that drawing allocates nothing per frame.
thread_local std::vector<uint32_t> packedCell;

bool FitsInt32(int64_t value) { return value > -(int64_t{1} << 31) && value < (int64_t{1} << 31); }

// The key a draw compares with: the current cell's corners in modes 0 and 4,
// the tag colour or index in mode 2; kNoKey24 when the mode has none.
uint32_t DrawKey(const Sprite& source, const InverseMappedDraw& d, const uint8_t* cellTop, bool palette) {
  const bool keyed = d.mode == kTransKeyTopLeft || d.mode == kTransKeyTopRight || d.mode == kTransTagKey;
  if (!keyed) return kNoKey24;
  if (palette) {
    if (d.mode == kTransKeyTopLeft) return cellTop[0];
    if (d.mode == kTransKeyTopRight) return cellTop[d.cellWidth - 1];
    return static_cast<uint32_t>(source.keyIndex);
  }
  if (d.mode == kTransTagKey) {
    return (source.keyBlue & 255) | ((source.keyGreen & 255) << 8) | ((source.keyRed & 255) << 16);
  }
  const uint8_t* k = d.mode == kTransKeyTopRight ? cellTop + (d.cellWidth - 1) * 3 : cellTop;
  return k[0] | (k[1] << 8) | (k[2] << 16);
}

// First i >= 0 with start + i * 65536 >= bound.
int64_t FirstStepAtOrAbove(int64_t start, int64_t bound) {
  const int64_t gap = bound - start;
  return gap <= 0 ? 0 : (gap + 65535) >> 16;
}

// Unturned and unscaled across (one source pixel per target pixel along a
// row): each row's span is a run of consecutive source pixels of one source
// row, so the row kernels draw it. Within such a run no sample repeats; only
// the first pixel can repeat the last one of the previous row, and it is
// drawn by the reuse rule before the run.
void RunUnscaledRows(const Sprite& source, Sprite* target, const InverseMappedDraw& d) {
  const Dib& dib = source.dib;
  const int64_t uLimit = static_cast<int64_t>(d.cellWidth) << 16;
  const int64_t vLimit = static_cast<int64_t>(dib.height) << 16;
  const uint8_t* cellTop = dib.RowFromTop(0) + static_cast<ptrdiff_t>(d.cellStart) * 3;
  const ptrdiff_t stride = dib.Stride();
  const uint32_t key = DrawKey(source, d, cellTop, false);
  const bool masked = d.mode == kTransColourAndMask;
  const ptrdiff_t maskOffset = static_cast<ptrdiff_t>(d.cellWidth) * 3;
  const int64_t columns = d.right - d.left;
  int64_t lastCol = kNoPosition, lastRow = kNoPosition;
  bool lastSkipped = true;
  uint8_t last[3] = {0, 0, 0};
  int64_t uRow = (static_cast<int64_t>(d.cellWidth / 2) << 16) + d.uPerX * (d.left - d.centreX) +
                 d.uPerY * (d.top - d.centreY);
  int64_t vRow = (static_cast<int64_t>(dib.height / 2) << 16) + d.vPerX * (d.left - d.centreX) +
                 d.vPerY * (d.top - d.centreY);
  for (int y = d.top; y < d.bottom; ++y, uRow += d.uPerY, vRow += d.vPerY) {
    if (vRow < 0 || vRow >= vLimit) continue;
    int64_t first = FirstStepAtOrAbove(uRow, 0);
    const int64_t end = std::min(columns, FirstStepAtOrAbove(uRow, uLimit));
    if (first >= end) continue;
    const int64_t row = vRow >> 16;
    int64_t col = (uRow + (first << 16)) >> 16;
    uint8_t* out = target->dib.RowFromTop(y) + (d.left + first) * 3;
    const uint8_t* in = cellTop - row * stride + col * 3;
    if (col == lastCol && row == lastRow) {
      if (!lastSkipped) out[0] = last[0], out[1] = last[1], out[2] = last[2];
      ++first, ++col, out += 3, in += 3;
      if (first >= end) continue;
    }
    const size_t n = static_cast<size_t>(end - first);
    if (masked) {
      d.additive ? AddRowByMask(out, in, in + maskOffset, n, d.opacity)
                 : BlendRowByMask(out, in, in + maskOffset, n, d.opacity);
    } else if (d.additive) {
      KeyAddRow24(out, in, n, key, d.opacity);
    } else if (d.opacity < 255) {
      KeyBlendRow24(out, in, n, key, d.opacity);
    } else if (key != kNoKey24) {
      KeyCopyRow24(out, in, n, key);
    } else {
      std::memcpy(out, in, n * 3);
    }
    const uint8_t* lastIn = in + (n - 1) * 3;
    const uint8_t* lastOut = out + (n - 1) * 3;
    lastCol = col + static_cast<int64_t>(n) - 1;
    lastRow = row;
    lastSkipped = static_cast<uint32_t>(lastIn[0] | (lastIn[1] << 8) | (lastIn[2] << 16)) == key;
    last[0] = lastOut[0], last[1] = lastOut[1], last[2] = lastOut[2];
  }
}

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
  [[maybe_unused]] const bool vbmi = BlendKernelsUseAvx512Vbmi();
  [[maybe_unused]] const bool vectorCopy = (vbmi || BlendKernelsUseAvx2()) && uLimit < (int64_t{1} << 30) &&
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
      GeneralSpan g{cellTop, static_cast<int32_t>(sourceStride), static_cast<int32_t>(maskOffset), uLimit, vLimit,
                    key, opacity, masked, kAdditive};
      const int bands = BandCount(rows, rows * columns);
      const int64_t cellPixels = static_cast<int64_t>(d.cellWidth) * height;
      // Packing pays when the draw covers about as many pixels as the cell holds
      // and one thread draws it: rows packed by one thread and sampled by the
      // others would have to travel between their caches.
      const bool packed = bands == 1 && masked && cellPixels <= 2 * rows * columns && cellPixels <= (int64_t{1} << 26);
      if (!vbmi) {
        g.runSteps = RunStepsOf(uPerX, vPerX);
        if (packed) {
          if (packedCell.size() < static_cast<size_t>(cellPixels)) packedCell.resize(static_cast<size_t>(cellPixels));
          inverse_mapped::PackMaskedCellAvx2(cellTop, sourceStride, d.cellWidth, height, maskOffset, opacity, packedCell.data());
          g.cellTop = reinterpret_cast<const uint8_t*>(packedCell.data());
          g.stride = d.cellWidth * 4;
        }
        SpanBands b{g, &d, target, cellTop, sourceStride, u00, v00, columns, static_cast<int>((rows + bands - 1) / bands),
                    false, false};
        b.avx2 = inverse_mapped::ChooseSpanAvx2(g, false, packed);
        RunRowBands(bands, DrawSpanBand, &b);
        for (int band = 1; band < bands; ++band) MendBandStart(b, d.top + band * b.rowsPerBand);
        return;
      }
      // Blocks beat rows of gathers, packed or not, wherever their steps allow them.
      const bool quads = d.cellWidth <= 32767 && height <= 32767 && QuadStepsFit(d, 8);
      if (quads) {
        const int rowsPerBand = static_cast<int>((rows + bands - 1) / bands + 3) / 4 * 4;
        // A block row settles its repeated samples in at most four steps.
        g.runSteps = std::min(4, RunStepsOf(uPerX, vPerX));
        SpanBands b{g, &d, target, cellTop, sourceStride, u00, v00, columns, rowsPerBand, false, false};
        const int used = static_cast<int>((rows + rowsPerBand - 1) / rowsPerBand);
        RunRowBands(used, DrawQuadBand, &b);
        for (int band = 1; band < used; ++band) MendBandStart(b, d.top + band * rowsPerBand);
        return;
      }
      if (packed) {
        if (packedCell.size() < static_cast<size_t>(cellPixels)) packedCell.resize(static_cast<size_t>(cellPixels));
        PackMaskedCell(cellTop, sourceStride, d.cellWidth, height, maskOffset, opacity, packedCell.data());
        g.cellTop = reinterpret_cast<const uint8_t*>(packedCell.data());
        g.stride = d.cellWidth * 4;
      }
      g.runSteps = RunStepsOf(uPerX, vPerX);
      const bool window = std::abs(uPerX) <= 65536 && std::abs(vPerX) <= kWindowRowStep && (packed || !masked);
      const SpanBands b{g,      &d,      target,  cellTop, sourceStride, u00, v00, columns, static_cast<int>((rows + bands - 1) / bands),
                        packed, window};
      RunRowBands(bands, DrawSpanBand, const_cast<SpanBands*>(&b));
      for (int band = 1; band < bands; ++band) MendBandStart(b, d.top + band * b.rowsPerBand);
      return;
    }
  }
#endif
  const AxisCut uCut(d.uPerX), vCut(d.vPerX);
  int64_t uRow = (static_cast<int64_t>(d.cellWidth / 2) << 16) + d.uPerX * (d.left - d.centreX) +
                 d.uPerY * (d.top - d.centreY);
  int64_t vRow = (static_cast<int64_t>(height / 2) << 16) + d.vPerX * (d.left - d.centreX) +
                 d.vPerY * (d.top - d.centreY);
  for (int y = d.top; y < d.bottom; ++y, uRow += d.uPerY, vRow += d.vPerY) {
    int64_t first = 0, end = columns;
    uCut.Cut(uRow, 0, uLimit, &first, &end);
    vCut.Cut(vRow, 0, vLimit, &first, &end);
    if (first >= end) continue;
    uint8_t* out = target->dib.RowFromTop(y) + (d.left + first) * 3;
    int64_t u = uRow + uPerX * first, v = vRow + vPerX * first;
#if defined(__x86_64__)
    if constexpr (kCopy && !kPalette) {
      const int64_t n = end - first, blocks = (n + 15) / 16 * 16;
      if (vectorCopy && FitsInt32(u) && FitsInt32(v) && FitsInt32(u + uPerX * blocks) &&
          FitsInt32(v + vPerX * blocks) && FitsInt32(uPerX * 16) && FitsInt32(vPerX * 16)) {
        const GeneralSpan g{cellTop, static_cast<int32_t>(sourceStride), 0, uLimit, vLimit, key, 255, false, false};
        ReuseCarry unused;
        if (!vbmi) {
          inverse_mapped::ChooseSpanAvx2(g, true, false)(g, out, u, v, uPerX, vPerX, n, &unused);
        } else {
          std::abs(uPerX) <= 65536 && std::abs(vPerX) <= kWindowRowStep
              ? GeneralSpanAvx512<false, true, true>(g, out, u, v, uPerX, vPerX, n, &unused)
              : GeneralSpanAvx512<false, false, true>(g, out, u, v, uPerX, vPerX, n, &unused);
        }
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
  if (!palette && draw.uPerX == 65536 && draw.vPerX == 0) return RunUnscaledRows(source, target, draw);
  if (palette) {
    if (draw.additive) return RunLoop<true, true, false>(source, target, draw);
    copy ? RunLoop<true, false, true>(source, target, draw) : RunLoop<true, false, false>(source, target, draw);
  } else {
    if (draw.additive) return RunLoop<false, true, false>(source, target, draw);
    copy ? RunLoop<false, false, true>(source, target, draw) : RunLoop<false, false, false>(source, target, draw);
  }
}
