// The turned draws' block form in AVX2: blocks of 4 x 2 target pixels, two
// rows at once, their samples picked by in-lane byte shuffles from the few
// source rows a block samples, each loaded once for both rows. No gather (one
// costs more than all the rest of a block's work on some processors), one
// window for eight pixels, and the reuse rule's lane shifts stay in-lane.
//
// Lane 4j + i of a block is target pixel (x + i, y + j): the 128-bit half j
// is row y + j. The reuse rule runs along each row with its own carry from
// the block to the left; a row's first pixel starts afresh, and MendRowStart
// then gives it the previous row's last result where it repeats that row's
// last sample. Keyed draws stay with the spans.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "graphics/kernels/blend_rows.h"
#include "graphics/kernels/inverse_mapped_avx2.h"
#include "graphics/kernels/inverse_mapped_internal.h"
#include "graphics/sprite.h"

#if defined(__x86_64__)

namespace inverse_mapped {
namespace {

using namespace avx2;

// How far a block's samples spread along one source axis, in 16.16: three
// steps across and one down.
int64_t BlockSpread(int64_t across, int64_t down) { return 3 * std::abs(across) + std::abs(down); }

// What stays the same for every block of a draw.
struct PairDraw {
  const uint8_t* cellTop;
  ptrdiff_t stride, maskOffset;
  int64_t height;
  int opacity, passes;
  int64_t uMinOffset, vMinOffset;  // from a block's first sample to the lowest u and v it samples
};

// The source rows of a block: kRows rows of 16 bytes from the lowest column
// and row the block samples, each loaded once into both halves. A block steps
// at most four columns, so each sample's four bytes lie in its row's 16,
// picked by its byte offset in the window (see RowBits).
template <int kRows>
OMBREL_AVX2_INLINE __m256i PickFromRows(const uint8_t* low, ptrdiff_t stride, __m256i index, const RowBits& bits) {
  __m256i r[kRows];
#pragma GCC unroll 5
  for (int k = 0; k < kRows; ++k) {
    r[k] = _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low - k * stride))), index);
  }
  return OfRow(r, bits);
}

// The target pixels x..x+3 of both rows as dwords, from 16 bytes a row.
OMBREL_AVX2_INLINE __m256i TargetDwords(__m256i raw) {
  return _mm256_shuffle_epi8(raw, _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                                   0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1));
}

// One block of eight pixels at column x. kEdge: some lane may lie outside its
// row's span. Then `direct` says whether both rows' 16 bytes from x lie in
// their target rows, so that they are read (`raw`, by the caller) and written
// back with the undrawn pixels as read; else the drawn pixels go through a
// copy. Blocks inside both spans, with two pixels to spare, read 16 bytes a
// row (`raw`, loaded a block ahead) and write them back, the four past the
// block as read.
// kPlaced: the window is known to lie inside the picture; kPairs: runs of
// equal samples are at most two long; kOpenTail: the block to the right, its
// 16 bytes a row read already, writes over the four bytes past this block, so
// they are written as they come.
template <bool kMasked, bool kAdditive, bool kBlended, int kRows, bool kPairs, bool kEdge, bool kPlaced, bool kOpenTail = false>
OMBREL_AVX2_INLINE void DrawPair(const PairDraw& p, const SampleOffsets& offsets, uint8_t* const out[2], const int64_t first[2],
                                 const int64_t end[2], int64_t x, int64_t uBase, int64_t vBase, __m256i u, __m256i v,
                                 __m256i raw, bool direct, __m256i* carryPair, __m256i* carryFinal) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i inside = _mm256_set1_epi32(-1);
  alignas(32) uint8_t copy[2][16] = {};
  if constexpr (kEdge) {
    const __m256i column = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(x)), _mm256_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3));
    const __m256i from = _mm256_setr_m128i(_mm_set1_epi32(static_cast<int32_t>(first[0])), _mm_set1_epi32(static_cast<int32_t>(first[1])));
    const __m256i to = _mm256_setr_m128i(_mm_set1_epi32(static_cast<int32_t>(end[0])), _mm_set1_epi32(static_cast<int32_t>(end[1])));
    inside = _mm256_andnot_si256(_mm256_cmpgt_epi32(from, column), _mm256_cmpgt_epi32(to, column));
    if (!direct) {
      for (int j = 0; j < 2; ++j) {
        const int64_t lo = std::max(first[j], x), hi = std::min(end[j], x + 4);
        if (lo < hi) std::memcpy(copy[j] + (lo - x) * 3, out[j] + lo * 3, static_cast<size_t>(hi - lo) * 3);
      }
      raw = _mm256_load_si256(reinterpret_cast<const __m256i*>(copy));
    }
  }
  const __m256i pair = _mm256_blend_epi16(_mm256_srli_epi32(u, 16), v, 0xAA);
  const int64_t column = uBase >> 16, row = vBase >> 16;
  __m256i colour, mask = zero;
  if (kPlaced || (row >= 1 && row + kRows <= p.height && column >= 0)) {
    const uint8_t* low = p.cellTop + 3 * column - row * p.stride;
    // Each sample's byte in the window: 16 a row down and 3 a column across
    // from the window's first.
    const __m256i offset = _mm256_sub_epi32(_mm256_madd_epi16(pair, _mm256_set1_epi32((16 << 16) | 3)),
                                            _mm256_set1_epi32(static_cast<int32_t>(3 * column + 16 * row)));
    // Each sample's offset in all four bytes of its lane: the mask's first
    // byte is picked into all four, the colour's four bytes one each.
    const __m256i spread = SpreadFirstBytes(offset);
    const __m256i index = _mm256_add_epi8(spread, _mm256_set1_epi32(0x03020100));
    const RowBits bits(index);
    colour = PickFromRows<kRows>(low, p.stride, index, bits);
    if constexpr (kMasked) mask = PickFromRows<kRows>(low + p.maskOffset, p.stride, spread, bits);
  } else {
    // Near the cell's top and bottom rows and its left edge the window would
    // reach outside the picture: the drawn lanes gather their samples.
    const __m256i at = offsets.Of(u, v);
    colour = _mm256_mask_i32gather_epi32(zero, reinterpret_cast<const int*>(p.cellTop), at, inside, 1);
    if constexpr (kMasked) {
      mask = SpreadFirstBytes(_mm256_mask_i32gather_epi32(zero, reinterpret_cast<const int*>(p.cellTop + p.maskOffset), at, inside, 1));
    }
  }
  const __m256i target = TargetDwords(raw);
  __m256i own;
  if constexpr (kMasked) {
    own = BlendBySpreadMask<kAdditive, kBlended>(colour, target, mask, p.opacity);
  } else {
    own = BlendSamples<false, false, kAdditive, kBlended>(colour, target, mask, p.opacity);
  }
  // Lanes outside their row's span take a sample no drawn lane can have.
  const __m256i sample = kEdge ? _mm256_or_si256(pair, _mm256_xor_si256(inside, _mm256_set1_epi32(-1))) : pair;
  const __m256i repeats = _mm256_cmpeq_epi32(sample, _mm256_alignr_epi8(sample, *carryPair, 12));
  __m256i final = own;
  if constexpr (kPairs) {
    final = BlendByTopBits(own, _mm256_alignr_epi8(own, *carryFinal, 12), repeats);
  } else {
    for (int pass = 0; pass < p.passes; ++pass) final = BlendByTopBits(final, _mm256_alignr_epi8(final, *carryFinal, 12), repeats);
  }
  *carryPair = sample;
  *carryFinal = final;
  const __m256i bytes = PackPixelBytes(final);
  if (kEdge && !direct) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(copy), bytes);
    for (int j = 0; j < 2; ++j) {
      const int64_t lo = std::max(first[j], x), hi = std::min(end[j], x + 4);
      if (lo < hi) std::memcpy(out[j] + lo * 3, copy[j] + (lo - x) * 3, static_cast<size_t>(hi - lo) * 3);
    }
    return;
  }
  const __m256i written = kEdge ? BlendByTopBits(raw, bytes, PackPixelBytes(inside)) : kOpenTail ? bytes : _mm256_blend_epi32(bytes, raw, 0x88);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out[0] + x * 3), _mm256_castsi256_si128(written));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out[1] + x * 3), _mm256_extracti128_si256(written, 1));
}

// The 16 bytes of each row at column x.
OMBREL_AVX2_INLINE __m256i LoadRaw(uint8_t* const out[2], int64_t x) { return LoadTwoRows(out[0] + x * 3, out[1] - out[0]); }

// Draws target rows y and y + 1 (`rows` of them) of their spans [first, end).
template <bool kMasked, bool kAdditive, bool kBlended, int kRows, bool kPairs>
OMBREL_AVX2_SPAN void DrawPairRows(const SpanBands& b, const PairDraw& draw, int y, int rows, const int64_t first[2], const int64_t end[2]) {
  const InverseMappedDraw& d = *b.d;
  int64_t left = INT64_MAX, right = INT64_MIN;
  for (int j = 0; j < rows; ++j) {
    if (first[j] < end[j]) left = std::min(left, first[j]), right = std::max(right, end[j]);
  }
  if (left >= right) return;
  // A copy the stores to the target cannot make the compiler load again.
  const PairDraw p = draw;
  // Row pointers at the box's left; a row that draws nothing is never touched.
  uint8_t* const out[2] = {b.target->dib.RowFromTop(y) + d.left * 3,
                           rows > 1 ? b.target->dib.RowFromTop(y + 1) + d.left * 3 : nullptr};
  const int64_t uStep = d.uPerX, vStep = d.vPerX;
  const int64_t u0 = b.URow(y) + uStep * left, v0 = b.VRow(y) + vStep * left;
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3);
  __m256i u = _mm256_add_epi32(_mm256_setr_m128i(_mm_set1_epi32(static_cast<int32_t>(u0)), _mm_set1_epi32(static_cast<int32_t>(u0 + d.uPerY))),
                               _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int32_t>(uStep))));
  __m256i v = _mm256_add_epi32(_mm256_setr_m128i(_mm_set1_epi32(static_cast<int32_t>(v0)), _mm_set1_epi32(static_cast<int32_t>(v0 + d.vPerY))),
                               _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int32_t>(vStep))));
  const __m256i uStep4 = _mm256_set1_epi32(static_cast<int32_t>(4 * uStep)), vStep4 = _mm256_set1_epi32(static_cast<int32_t>(4 * vStep));
  int64_t uBase = u0 + p.uMinOffset, vBase = v0 + p.vMinOffset;
  const SampleOffsets offsets(b.g, -b.g.stride, 3);
  __m256i carryPair = _mm256_set1_epi32(-1), carryFinal = _mm256_setzero_si256();
  // Blocks wholly inside both spans, two pixels to spare, read and write 16
  // bytes a row; a lone last row of a band goes through copies alone.
  const int64_t innerFrom = std::max(first[0], first[1]);
  const int64_t innerTo = rows > 1 ? std::min(end[0], end[1]) - 6 : INT64_MIN;
  int64_t x = left;
  const auto next = [&]() __attribute__((target("avx2"), always_inline)) {
    x += 4, uBase += 4 * uStep, vBase += 4 * vStep;
    u = _mm256_add_epi32(u, uStep4), v = _mm256_add_epi32(v, vStep4);
  };
  // Edge blocks read and write both rows whole where the rows hold their 16 bytes.
  const int64_t directTo = rows > 1 ? (b.target->dib.width * 3 - 16) / 3 - d.left : -1;
  const auto edge = [&]() __attribute__((target("avx2"), always_inline)) {
    const bool direct = x <= directTo;
    DrawPair<kMasked, kAdditive, kBlended, kRows, kPairs, true, false>(p, offsets, out, first, end, x, uBase, vBase, u, v,
                                                                      direct ? LoadRaw(out, x) : _mm256_setzero_si256(), direct,
                                                                      &carryPair, &carryFinal);
    next();
  };
  while (x < right && x < innerFrom) edge();
  if (x <= innerTo) {
    // The windows' rows and columns move one way along the blocks: the first
    // and the last block bound them.
    const int64_t last = (innerTo - x) / 4 * 4;
    const int64_t rowA = vBase >> 16, rowB = (vBase + last * vStep) >> 16;
    const int64_t columnA = uBase >> 16, columnB = (uBase + last * uStep) >> 16;
    const bool placed = std::min(rowA, rowB) >= 1 && std::max(rowA, rowB) + kRows <= p.height && std::min(columnA, columnB) >= 0;
    const auto inner = [&](auto known) __attribute__((target("avx2"), always_inline)) {
      constexpr bool kKnown = decltype(known)::value;
      // Each block reads the next one's rows before it writes its own, which
      // then reach four bytes into them; the last block keeps those bytes.
      __m256i raw = LoadRaw(out, x);
      for (; x + 4 <= innerTo; next()) {
        const __m256i ahead = LoadRaw(out, x + 4);
        DrawPair<kMasked, kAdditive, kBlended, kRows, kPairs, false, kKnown, true>(p, offsets, out, first, end, x, uBase, vBase, u, v,
                                                                                  raw, true, &carryPair, &carryFinal);
        raw = ahead;
      }
      DrawPair<kMasked, kAdditive, kBlended, kRows, kPairs, false, kKnown>(p, offsets, out, first, end, x, uBase, vBase, u, v, raw, true,
                                                                          &carryPair, &carryFinal);
      next();
    };
    placed ? inner(std::true_type{}) : inner(std::false_type{});
  }
  while (x < right) edge();
}

using PairRows = void (*)(const SpanBands&, const PairDraw&, int, int, const int64_t*, const int64_t*);

template <bool kMasked, bool kAdditive, bool kBlended, bool kPairs>
PairRows PairRowsOfRows(int rows) {
  switch (rows) {
    case 2: return DrawPairRows<kMasked, kAdditive, kBlended, 2, kPairs>;
    case 3: return DrawPairRows<kMasked, kAdditive, kBlended, 3, kPairs>;
    case 4: return DrawPairRows<kMasked, kAdditive, kBlended, 4, kPairs>;
    default: return DrawPairRows<kMasked, kAdditive, kBlended, 5, kPairs>;
  }
}

template <bool kMasked, bool kAdditive, bool kBlended>
PairRows PairRowsOfRows(int rows, bool pairs) {
  return pairs ? PairRowsOfRows<kMasked, kAdditive, kBlended, true>(rows) : PairRowsOfRows<kMasked, kAdditive, kBlended, false>(rows);
}

PairRows ChoosePairRows(const GeneralSpan& g, int rows) {
  const bool blended = g.opacity < 255, pairs = g.runSteps <= 1;
  if (g.masked) {
    if (g.additive) return blended ? PairRowsOfRows<true, true, true>(rows, pairs) : PairRowsOfRows<true, true, false>(rows, pairs);
    return blended ? PairRowsOfRows<true, false, true>(rows, pairs) : PairRowsOfRows<true, false, false>(rows, pairs);
  }
  // Draws that neither mask nor add are always blended.
  if (g.additive) return blended ? PairRowsOfRows<false, true, true>(rows, pairs) : PairRowsOfRows<false, true, false>(rows, pairs);
  return PairRowsOfRows<false, false, true>(rows, pairs);
}

// The source rows a block samples, or 0 when its samples spread over more
// than five columns or rows.
int PairWindowRows(const InverseMappedDraw& d) {
  const int64_t columns = BlockSpread(d.uPerX, d.uPerY) >> 16, rows = BlockSpread(d.vPerX, d.vPerY) >> 16;
  return columns <= 3 && rows <= 3 ? static_cast<int>(rows) + 2 : 0;
}

}  // namespace

bool PairBlocksFitAvx2(const SpanBands& b) {
  const GeneralSpan& g = b.g;
  return g.key == kNoKey24 && PairWindowRows(*b.d) > 0 && (g.uLimit >> 16) <= 32767 && (g.vLimit >> 16) <= 32767 &&
         g.stride >= 16;
}

void DrawPairBandAvx2(void* context, int band) {
  const SpanBands& b = *static_cast<const SpanBands*>(context);
  const InverseMappedDraw& d = *b.d;
  const PairRows drawRows = ChoosePairRows(b.g, PairWindowRows(d));
  const PairDraw p{b.g.cellTop, b.g.stride, b.g.maskOffset, b.cell->height, b.g.opacity, std::min(b.g.runSteps, 4),
                   std::min<int64_t>(0, 3 * d.uPerX) + std::min<int64_t>(0, d.uPerY),
                   std::min<int64_t>(0, 3 * d.vPerX) + std::min<int64_t>(0, d.vPerY)};
  DrawRowGroups<2>(b, band, [&](int y, int rows, const int64_t* first, const int64_t* end) { drawRows(b, p, y, rows, first, end); });
}

}  // namespace inverse_mapped

#endif
