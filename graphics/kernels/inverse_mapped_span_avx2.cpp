// The turned draws' spans in AVX2, for processors without AVX-512: eight
// samples a step, picked from source rows loaded whole where the steps are
// small and gathered elsewhere, blended in 16-bit lanes by exact products.
#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "graphics/kernels/inverse_mapped_avx2.h"
#include "graphics/kernels/inverse_mapped_internal.h"
#include "graphics/multiply_table.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace inverse_mapped {
namespace {

using namespace avx2;

// The reuse rule on one step: runs of equal samples take the result of their
// first lane. `before` holds in lane 0 the sample carried from before the
// step (the step before's offsets turned by one lane), `carryResult` in every
// lane its result. Runs within the step settle one lane a pass (at most `passes`);
// the leading run, which repeats the carried sample, takes the carried result
// in one blend, so that only that blend waits for the step before. `own` gets
// the results before that blend, and `lastCarried` whether lane 7 belongs to
// the leading run: the next step's carry is taken from `own` unless it does,
// so that the carry passes from step to step through no blend. `rowStart`:
// the carry may come from the row before, whose last sample a run of two
// along this row may repeat.
OMBREL_AVX2_INLINE __m256i SettleRuns(__m256i result, __m256i repeats, __m256i carryResult, int passes, bool rowStart,
                                      __m256i* own, bool* lastCarried) {
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), rotate = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
  if (passes == 1) {
    // Runs of at most two along a row: a repeating lane takes the lane
    // before it. Lane 7 never takes the carry, as lanes 6 and 7 cannot both
    // repeat, and lane 1 only at a row's start, after a lane 0 that repeats
    // the row before's last sample. Lane 0 takes the carry last, so that lane
    // 7 of `own`, the next step's carry, does not wait for it.
    *own = _mm256_blendv_epi8(result, _mm256_permutevar8x32_epi32(result, rotate), repeats);
    *lastCarried = false;
    const __m256i settled = _mm256_blendv_epi8(*own, carryResult, _mm256_blend_epi32(_mm256_setzero_si256(), repeats, 0x01));
    if (!rowStart) return settled;
    return _mm256_blendv_epi8(settled, carryResult, _mm256_and_si256(repeats, _mm256_slli_si256(repeats, 4)));
  }
  __m256i pending = _mm256_blend_epi32(repeats, _mm256_setzero_si256(), 0x01);
  for (int pass = 0; pass < passes; ++pass) {
    result = _mm256_blendv_epi8(result, _mm256_permutevar8x32_epi32(result, rotate), pending);
    pending = _mm256_and_si256(pending, _mm256_permutevar8x32_epi32(pending, rotate));
  }
  const int leading = std::countr_one(static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(repeats))));
  *own = result;
  *lastCarried = leading >= 8;
  return _mm256_blendv_epi8(result, carryResult, _mm256_cmpgt_epi32(_mm256_set1_epi32(leading), lanes));
}

// Where the samples of a step's two halves (four pixels each) are picked from
// when they are not gathered: a window of kRows source rows of 16 bytes each,
// from the lowest column and row the half samples. A half steps at most four
// columns across its four pixels, so its pixels (three bytes each) all lie in
// the window's 16 bytes of their row; every row is shuffled by the samples'
// byte offsets in the window (whose low four bits are the place in the row),
// and each sample's bytes are then chosen from its row by the offsets' bits 4
// and 5 (the row).
template <int kRows>
struct SampleWindow {
  const uint8_t* cellTop;
  ptrdiff_t stride;
  int64_t lastRow;      // the last row a window may start at
  int64_t uMin, vMin;   // the lowest u and v of the step's first half
  int64_t uHalf, vHalf;  // from one half to the next
  __m256i lowest;       // picks from each half's lanes its lowest column and row
  __m256i pixelBytes;

  OMBREL_AVX2_INLINE SampleWindow(const GeneralSpan& g, int64_t u0, int64_t v0, int64_t uStep, int64_t vStep)
      : cellTop(g.cellTop),
        stride(g.stride),
        lastRow((g.vLimit >> 16) - kRows),
        uMin(u0 + std::min<int64_t>(0, 3 * uStep)),
        vMin(v0 + std::min<int64_t>(0, 3 * vStep)),
        uHalf(4 * uStep),
        vHalf(4 * vStep) {
    // The column (low 16 bits of a pair) of lane 0 or 3, whichever is lower, and likewise the row.
    const char c = uStep < 0 ? 12 : 0, r = vStep < 0 ? 14 : 2;
    lowest = _mm256_setr_epi8(c, c + 1, r, r + 1, c, c + 1, r, r + 1, c, c + 1, r, r + 1, c, c + 1, r, r + 1,  //
                              c, c + 1, r, r + 1, c, c + 1, r, r + 1, c, c + 1, r, r + 1, c, c + 1, r, r + 1);
    // Byte b of a pixel at window offset o lies at o + b, in row (o + b) / 16.
    pixelBytes = _mm256_set1_epi32(0x03020100);
  }

  // The source rows of the step's halves; false when a window would reach
  // past the cell's rows, or hold the top row, whose 16 bytes may run past
  // the end of the picture.
  OMBREL_AVX2_INLINE bool Place(const uint8_t** low, const uint8_t** high) const {
    const int64_t r0 = vMin >> 16, r1 = (vMin + vHalf) >> 16;
    if (std::min(r0, r1) < 1 || std::max(r0, r1) > lastRow) return false;
    return At(low, high);
  }
  // Place without the test, for steps known to lie inside.
  OMBREL_AVX2_INLINE bool At(const uint8_t** low, const uint8_t** high) const {
    *low = cellTop + 3 * (uMin >> 16) - (vMin >> 16) * stride;
    *high = cellTop + 3 * ((uMin + uHalf) >> 16) - ((vMin + vHalf) >> 16) * stride;
    return true;
  }
  // Whether Place holds for each of the next `steps` steps: the halves' rows
  // move one way along the span, so the first and the last half bound them.
  OMBREL_AVX2_INLINE bool AllPlaced(int64_t steps) const {
    const int64_t first = vMin >> 16, last = (vMin + (2 * steps - 1) * vHalf) >> 16;
    return steps > 0 && std::min(first, last) >= 1 && std::max(first, last) <= lastRow;
  }
  OMBREL_AVX2_INLINE void Next() { uMin += 2 * uHalf, vMin += 2 * vHalf; }

  // Picks each sample's four bytes from the window at `low` and `high` (and,
  // kMasked, from the mask's at `maskOffset` past them) by the samples'
  // (column, row) pairs.
  template <bool kMasked>
  OMBREL_AVX2_INLINE void Pick(__m256i pair, const uint8_t* low, const uint8_t* high, ptrdiff_t maskOffset,
                               __m256i* colour, __m256i* mask) const {
    const __m256i offset = _mm256_madd_epi16(_mm256_sub_epi16(pair, _mm256_shuffle_epi8(pair, lowest)),
                                             _mm256_set1_epi32((16 << 16) | 3));
    // Offsets stay below 16 kRows <= 64: the shuffles see their low four bits.
    const __m256i index = _mm256_add_epi8(SpreadFirstBytes(offset), pixelBytes);
    const ptrdiff_t apart = high - low;
    __m256i c[kRows], m[kRows];
#pragma GCC unroll 4
    for (int k = 0; k < kRows; ++k) {
      c[k] = _mm256_shuffle_epi8(LoadTwoRows(low - k * stride, apart), index);
      if constexpr (kMasked) m[k] = _mm256_shuffle_epi8(LoadTwoRows(low - k * stride + maskOffset, apart), index);
    }
    const RowBits bits(index);
    *colour = OfRow(c, bits);
    *mask = kMasked ? OfRow(m, bits) : _mm256_setzero_si256();
  }
};

// What passes from step to step of a span: the samples' coordinates, the
// offsets of the step before turned by one lane (its last sample in lane 0)
// and the result carried, in every lane.
struct SpanCarry {
  __m256i u, v, before, result;
};

// One step of eight pixels, or of the span's last 1..8 (kLast). kCopy: the
// result is the sample itself, so neither the target nor the reuse rule
// matters, and only keys or the span's end need the target loaded; `spill`:
// the step may store 16 bytes a half, the four past its pixels overwritten
// by the next step (which then draws two pixels or more). The last step
// works on a copy of its pixels, so that nothing past the span is read or
// written. Window forms (kRows > 0) pick their samples from windows of that
// many rows where they can (see SampleWindow) and gather the rest, and know a
// sample by its (column, row) pair; gather forms know it by its byte offset.
// `placed`: every window of the step lies inside the cell (SampleWindow::AllPlaced).
template <bool kCopy, bool kMasked, bool kPacked, bool kAdditive, bool kBlended, bool kKeyed, int kRows, bool kLast>
OMBREL_AVX2_INLINE void StepSpanAvx2(const GeneralSpan& g, const SampleOffsets& offsets, SampleWindow<std::max(kRows, 1)>& window,
                                     const int* cell, const int* maskCell, uint8_t* out, int n, bool rowStart, bool spill,
                                     bool placed, int passes, __m256i all, __m256i uStep8, __m256i vStep8, SpanCarry& c) {
  constexpr bool kWindow = kRows > 0;
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), rotate = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i low24 = _mm256_set1_epi32(0xFFFFFF), skipFlag = _mm256_set1_epi32(1 << 24);
  const __m256i key = _mm256_set1_epi32(static_cast<int32_t>(g.key));
  const __m256i inside = kLast ? _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lanes) : all;
  const __m256i pair = _mm256_blend_epi16(_mm256_srli_epi32(c.u, 16), c.v, 0xAA);
  __m256i offset, colour, mask = zero;
  const uint8_t *low = nullptr, *high = nullptr;
  if (kWindow && !kLast && (placed ? window.At(&low, &high) : window.Place(&low, &high))) {
    offset = pair;
    window.template Pick<kMasked && !kPacked>(pair, low, high, g.maskOffset, &colour, &mask);
  } else {
    const __m256i at = offsets.Of(c.u, c.v);
    offset = kWindow ? pair : at;
    // Gathered over zeros under a mask the compiler cannot see through: a
    // gather keeps what its skipped lanes held, and the compiler drops the
    // zeros under a mask of all lanes, so that each gather would wait for
    // the step before through whatever last held its register.
    colour = _mm256_mask_i32gather_epi32(zero, cell, at, inside, 1);
    if constexpr (kMasked && !kPacked) mask = _mm256_mask_i32gather_epi32(zero, maskCell, at, inside, 1);
  }
  if constexpr (kWindow) window.Next();
  c.u = _mm256_add_epi32(c.u, uStep8);
  c.v = _mm256_add_epi32(c.v, vStep8);
  alignas(32) uint8_t partial[32];
  uint8_t* const at = kLast ? partial : out;
  if constexpr (kLast) std::memcpy(partial, out, static_cast<size_t>(n) * 3);
  __m256i final;
  __m256i drawn = inside;
  if constexpr (kCopy) {
    final = colour;
    if constexpr (kKeyed) drawn = _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_and_si256(colour, low24), key), inside);
    if (kKeyed || kLast) final = _mm256_blendv_epi8(LoadPixels(at), final, drawn);
  } else {
    const __m256i target = LoadPixels(at);
    __m256i result = BlendSamples<kMasked, kPacked, kAdditive, kBlended>(colour, target, mask, g.opacity);
    if constexpr (kKeyed) {
      const __m256i isKey = _mm256_cmpeq_epi32(_mm256_and_si256(colour, low24), key);
      result = _mm256_or_si256(_mm256_and_si256(result, low24), _mm256_and_si256(isKey, skipFlag));
    }
    const __m256i turned = _mm256_permutevar8x32_epi32(offset, rotate);
    __m256i repeats = _mm256_cmpeq_epi32(offset, _mm256_blend_epi32(turned, c.before, 0x01));
    if constexpr (kLast) repeats = _mm256_and_si256(repeats, inside);
    __m256i own;
    bool lastCarried;
    final = SettleRuns(result, repeats, c.result, passes, rowStart, &own, &lastCarried);
    if constexpr (kLast) {
      // The span's end: its last lane is carried on, with its skip flag.
      const __m256i last = _mm256_set1_epi32(n - 1);
      c.before = _mm256_permutevar8x32_epi32(offset, last);
      c.result = _mm256_permutevar8x32_epi32(final, last);
    } else {
      c.before = turned;
      if (!lastCarried) c.result = _mm256_permutevar8x32_epi32(own, _mm256_set1_epi32(7));
    }
    if constexpr (kKeyed) drawn = _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_and_si256(final, skipFlag), skipFlag), inside);
    if (kKeyed || kLast) final = _mm256_blendv_epi8(target, final, drawn);
  }
  if (kCopy && !kKeyed && !kLast && spill) {
    // Each half's twelve bytes and four more, which the next store overwrites.
    const __m256i packed = PackPixelBytes(final);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm256_castsi256_si128(packed));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 12), _mm256_extracti128_si256(packed, 1));
  } else {
    StorePixels(at, final);
  }
  if constexpr (kLast) std::memcpy(out, partial, static_cast<size_t>(n) * 3);
}

template <bool kCopy, bool kMasked, bool kPacked, bool kAdditive, bool kBlended, bool kKeyed, int kRows>
OMBREL_AVX2_SPAN void SpanAvx2(const GeneralSpan& g, uint8_t* out, int64_t u0, int64_t v0, int64_t uStep, int64_t vStep,
                               int64_t count, ReuseCarry* carry) {
  if (count <= 0) return;
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  SpanCarry c;
  c.u = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(u0)),
                         _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int32_t>(uStep))));
  c.v = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(v0)),
                         _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int32_t>(vStep))));
  c.before = _mm256_set1_epi32(carry->offset);
  c.result = _mm256_set1_epi32(static_cast<int32_t>(carry->result));
  const __m256i uStep8 = _mm256_set1_epi32(static_cast<int32_t>(uStep * 8));
  const __m256i vStep8 = _mm256_set1_epi32(static_cast<int32_t>(vStep * 8));
  const SampleOffsets offsets = kPacked ? SampleOffsets(g, g.stride, 4) : SampleOffsets(g, -g.stride, 3);
  const int passes = std::min(g.runSteps, 7);
  SampleWindow<std::max(kRows, 1)> window(g, u0, v0, uStep, vStep);
  // Locals, so that the stores to the target cannot make the compiler reload them.
  const int* cell = reinterpret_cast<const int*>(g.cellTop);
  const int* maskCell = reinterpret_cast<const int*>(kPacked ? g.cellTop : g.cellTop + g.maskOffset);
  __m256i all = _mm256_set1_epi32(-1);
  asm("" : "+x"(all));
  int64_t i = 0;
  // The steps before the last, in loops of their own where no window needs its
  // test and where runs are at most two samples long.
  const auto fullSteps = [&](auto placed, auto pairs) __attribute__((target("avx2"), always_inline)) {
    for (; i + 8 < count; i += 8, out += 24) {
      StepSpanAvx2<kCopy, kMasked, kPacked, kAdditive, kBlended, kKeyed, kRows, false>(
          g, offsets, window, cell, maskCell, out, 8, i == 0, i + 9 < count, placed, pairs ? 1 : passes, all, uStep8, vStep8, c);
    }
  };
  const bool placed = kRows > 0 && window.AllPlaced((count - 1) / 8), pairs = !kCopy && passes == 1;
  if (placed) {
    pairs ? fullSteps(std::true_type{}, std::true_type{}) : fullSteps(std::true_type{}, std::false_type{});
  } else {
    pairs ? fullSteps(std::false_type{}, std::true_type{}) : fullSteps(std::false_type{}, std::false_type{});
  }
  StepSpanAvx2<kCopy, kMasked, kPacked, kAdditive, kBlended, kKeyed, kRows, true>(g, offsets, window, cell, maskCell, out, static_cast<int>(count - i),
                                                                                   i == 0, false, false, passes, all, uStep8, vStep8, c);
  if constexpr (!kCopy) {
    carry->offset = _mm256_cvtsi256_si32(c.before);
    carry->result = static_cast<uint32_t>(_mm256_cvtsi256_si32(c.result));
  }
}

// The blend form of a span for the window rows its steps need (0: gathers).
template <bool kMasked, bool kAdditive, bool kBlended, bool kKeyed>
SpanKernel BlendOfRows(int rows) {
  switch (rows) {
    case 1: return SpanAvx2<false, kMasked, false, kAdditive, kBlended, kKeyed, 1>;
    case 2: return SpanAvx2<false, kMasked, false, kAdditive, kBlended, kKeyed, 2>;
    case 3: return SpanAvx2<false, kMasked, false, kAdditive, kBlended, kKeyed, 3>;
    case 4: return SpanAvx2<false, kMasked, false, kAdditive, kBlended, kKeyed, 4>;
    default: return SpanAvx2<false, kMasked, false, kAdditive, kBlended, kKeyed, 0>;
  }
}

}  // namespace

int WindowRowsAvx2(const GeneralSpan& g, int64_t uStep, int64_t vStep) {
  // Four pixels step at most 4 columns (12 bytes and a pixel in 16) and 3 rows.
  const int64_t columns = (3 * std::abs(uStep) + 65535) >> 16, rows = ((3 * std::abs(vStep) + 65535) >> 16) + 1;
  const bool fits = columns <= 4 && rows <= 4 && (g.uLimit >> 16) <= 32767 && (g.vLimit >> 16) <= 32767 && g.stride >= 16;
  return fits ? static_cast<int>(rows) : 0;
}

SpanKernel ChooseSpanAvx2(const GeneralSpan& g, bool copy, bool packed, int rows) {
  const bool keyed = g.key != 0xFFFFFFFFu, blended = g.opacity < 255;
  if (copy) return keyed ? SpanAvx2<true, false, false, false, false, true, 0> : SpanAvx2<true, false, false, false, false, false, 0>;
  // Masked draws have no key; draws that neither mask nor add are always blended.
  if (packed) return g.additive ? SpanAvx2<false, true, true, true, false, false, 0> : SpanAvx2<false, true, true, false, false, false, 0>;
  if (g.masked) {
    if (g.additive) return blended ? BlendOfRows<true, true, true, false>(rows) : BlendOfRows<true, true, false, false>(rows);
    return blended ? BlendOfRows<true, false, true, false>(rows) : BlendOfRows<true, false, false, false>(rows);
  }
  if (g.additive) {
    if (blended) return keyed ? BlendOfRows<false, true, true, true>(rows) : BlendOfRows<false, true, true, false>(rows);
    return keyed ? BlendOfRows<false, true, false, true>(rows) : BlendOfRows<false, true, false, false>(rows);
  }
  return keyed ? BlendOfRows<false, false, true, true>(rows) : BlendOfRows<false, false, true, false>(rows);
}

namespace {

// Packs rows of eight pixels; the rest of a row goes pixel by pixel.
template <bool kBlended>
OMBREL_AVX2_SPAN void PackMaskedRowsAvx2(const uint8_t* cellTop, ptrdiff_t stride, int width, int height,
                                         ptrdiff_t maskOffset, int opacity, uint32_t* packed) {
  const __m256i low24 = _mm256_set1_epi32(0xFFFFFF), full = _mm256_set1_epi32(255);
  for (int row = 0; row < height; ++row) {
    const uint8_t* in = cellTop - row * stride;
    uint32_t* out = packed + static_cast<ptrdiff_t>(row) * width;
    int x = 0;
    for (; x + 8 <= width; x += 8) {
      const __m256i w = SourceWeights<kBlended>(LoadPixels(in + maskOffset + 3 * x), opacity);
      const SpreadWeights<0> spread(w);
      const __m256i share = _mm256_and_si256(Times(LoadPixels(in + 3 * x), spread.low, spread.high), low24);
      const __m256i rest = _mm256_slli_epi32(_mm256_sub_epi32(full, w), 24);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_or_si256(share, rest));
    }
    for (; x < width; ++x) {
      const uint8_t* p = in + 3 * x;
      const int w = kBlended ? MultiplyByTable(opacity, 255 - p[maskOffset]) : 255 - p[maskOffset];
      out[x] = static_cast<uint32_t>(MultiplyByTable(w, p[0]) | (MultiplyByTable(w, p[1]) << 8) |
                                     (MultiplyByTable(w, p[2]) << 16) | ((255 - w) << 24));
    }
  }
}

}  // namespace

void PackMaskedCellAvx2(const uint8_t* cellTop, ptrdiff_t stride, int width, int height, ptrdiff_t maskOffset,
                        int opacity, uint32_t* packed) {
  opacity < 255 ? PackMaskedRowsAvx2<true>(cellTop, stride, width, height, maskOffset, opacity, packed)
                : PackMaskedRowsAvx2<false>(cellTop, stride, width, height, maskOffset, opacity, packed);
}

}  // namespace inverse_mapped

#endif
