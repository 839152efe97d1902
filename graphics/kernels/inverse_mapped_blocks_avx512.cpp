// The turned draws' block form in AVX-512: 4 x 4 target pixels a step, picked
// from the source rows they sample, loaded whole. Compiled twice: with the byte
// permutes, and (OMBREL_QUAD_WORDS, from inverse_mapped_blocks_words.cpp) for
// processors without them, which pick each pixel's dword by word permutes and
// shift it by its odd byte; that form draws only unblended draws, whose blend
// needs no table.
#include <algorithm>
#include <climits>
#include <cstring>

#include "graphics/kernels/blend_rows.h"
#include "graphics/kernels/inverse_mapped_avx512.h"
#include "graphics/kernels/inverse_mapped_internal.h"
#include "graphics/sprite.h"

#if defined(__x86_64__)

#if defined(OMBREL_QUAD_WORDS)
#undef OMBREL_SPAN_TARGET
#define OMBREL_SPAN_TARGET OMBREL_BW_TARGET
#define OMBREL_QUAD_BAND DrawQuadBandWords
#else
#define OMBREL_QUAD_BAND DrawQuadBand
#endif

namespace inverse_mapped {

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
namespace {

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

constexpr int64_t kQuadColumns = 8;
}  // namespace

#if !defined(OMBREL_QUAD_WORDS)
bool QuadStepsFit(const InverseMappedDraw& d, int rows) {
  const auto spread = [](int64_t across, int64_t down) { return 3 * (std::abs(across) + std::abs(down)); };
  return spread(d.uPerX, d.uPerY) < (kQuadColumns - 1) * 65536 && spread(d.vPerX, d.vPerY) < (rows - 1) * 65536;
}
#endif

namespace {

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

// The words form: each lane's dword from its first byte's offset in the window
// (0..255, dwords): the two words from the even byte at or below it, shifted
// right by a byte where the offset is odd. A pixel's bytes never cross a row.
template <int kRows>
OMBREL_BW_TARGET __attribute__((always_inline)) inline __m512i PickWordsFromWindow(const QuadWindow& w, __m512i offset) {
  const __m512i word = _mm512_srli_epi32(offset, 1);
  const __m512i index = _mm512_or_si512(word, _mm512_slli_epi32(_mm512_add_epi32(word, _mm512_set1_epi32(1)), 16));
  __m512i picked = _mm512_permutex2var_epi16(w.rows01, index, w.rows23);
  if constexpr (kRows > 4) {
    const __m512i high = kRows == 6 ? _mm512_permutexvar_epi16(index, w.rows45) : _mm512_permutex2var_epi16(w.rows45, index, w.rows67);
    picked = _mm512_mask_mov_epi32(picked, _mm512_cmpge_epi32_mask(offset, _mm512_set1_epi32(128)), high);
  }
  return _mm512_srlv_epi32(picked, _mm512_slli_epi32(_mm512_and_si512(offset, _mm512_set1_epi32(1)), 3));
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
  __m512i laneI, ones, firstByte, byteSteps, windowOffsets, toDwords, toBytes, storeRows, vkey, skipFlag, four, low24;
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

// What passes from block to block along a group of rows: the samples, the
// lanes inside the spans, the reuse carry, the target bytes loaded ahead and
// the lowest u and v of the block. A local of the group that StepQuad, always
// inlined, takes apart into registers.
struct QuadCursor {
  __m512i u, v, laneX, carryKey, carryResult, targetBytes;
  __mmask16 inside;
  int64_t uBlock, vBlock;
};

// Draws the block at x and steps `c` to the next. kInside: the block's pixels
// all lie inside the rows' spans, and so do the next block's, whose target
// bytes lie inside the rows too, so that whole rows are stored untested.
// kWindow: the block's source window lies inside the cell.
template <bool kMasked, bool kAdditive, bool kBlended, int kRows, bool kKeyed, bool kInside, bool kWindow>
OMBREL_SPAN_TARGET __attribute__((always_inline)) inline void StepQuad(const QuadRows& g, const QuadConstants& k, int64_t x,
                                                                       QuadCursor& c) {
  const QuadDraw& q = g.q;
  const __m512i u = c.u, v = c.v;
  const int64_t uBlock = c.uBlock, vBlock = c.vBlock;
  const int64_t c0 = uBlock >> 16, r0 = vBlock >> 16;
  const __mmask16 in = kInside ? 0xFFFF : c.inside;
  // The sample's column and row, 16 bits each (the cell is at most 32767 square).
  const __m512i both = _mm512_mask_blend_epi16(0xAAAAAAAA, _mm512_srli_epi32(u, 16), v);
  // Its first byte in the window, 32 bytes a row, in all four bytes of the lane;
  // only the low byte of the window's own offset matters.
  const int corner = static_cast<int>(32 * r0 + 3 * c0);
#if defined(OMBREL_QUAD_WORDS)
  static_assert(!kBlended, "the words form has no table for blends");
  const __m512i offset = _mm512_sub_epi32(_mm512_madd_epi16(both, k.windowOffsets), _mm512_set1_epi32(corner));
  const __m512i colour = PickWordsFromWindow<kRows>(LoadQuadWindow<kRows, kWindow>(q, q.cellTop, c0, r0), offset);
#else
  const __m512i spread = _mm512_add_epi8(_mm512_shuffle_epi8(_mm512_madd_epi16(both, k.windowOffsets), k.firstByte),
                                         _mm512_set1_epi8(static_cast<char>(-corner)));
  // Adding the steps 0..3 keeps an index in its row of 32 bytes: a block's
  // samples lie within 8 columns, so a pixel's bytes end 24 bytes into it.
  const __mmask64 lower = _mm512_movepi8_mask(spread);
  const __m512i colour = PickFromWindow<kRows>(LoadQuadWindow<kRows, kWindow>(q, q.cellTop, c0, r0), _mm512_add_epi8(spread, k.byteSteps), lower);
#endif
  const __m512i target = _mm512_shuffle_epi8(c.targetBytes, k.toDwords);
  __m512i result;
  if constexpr (kMasked) {
    // The mask's first byte, in all four bytes.
#if defined(OMBREL_QUAD_WORDS)
    const __m512i mask =
        _mm512_shuffle_epi8(PickWordsFromWindow<kRows>(LoadQuadWindow<kRows, kWindow>(q, q.cellTop + g.maskOffset, c0, r0), offset), k.firstByte);
#else
    const __m512i mask = PickFromWindow<kRows>(LoadQuadWindow<kRows, kWindow>(q, q.cellTop + g.maskOffset, c0, r0), spread, lower);
#endif
    if constexpr (kBlended) {
      const __m512i w = LookUp(k.opacity, _mm512_xor_si512(mask, k.ones));  // T[a][255 - m] in every byte
      result = kAdditive ? _mm512_adds_epu8(target, TimesWeight(colour, w)) : WeightedSum(colour, target, w);
    } else {
      result = kAdditive ? _mm512_adds_epu8(target, TimesByFactor(colour, ClearFactor(mask))) : WeightedByMask(colour, target, mask);
    }
  } else if constexpr (!kAdditive && !kBlended) {
    // A copy: the sample itself, key pixels flagged to be skipped.
    result = kKeyed ? _mm512_mask_mov_epi32(_mm512_and_si512(colour, k.low24), _mm512_cmpeq_epi32_mask(_mm512_and_si512(colour, k.low24), k.vkey),
                                            k.skipFlag)
                    : colour;
  } else {
#if defined(OMBREL_QUAD_WORDS)
    // Unblended and additive: the sum, key pixels flagged to be skipped.
    result = _mm512_adds_epu8(target, colour);
    if constexpr (kKeyed) {
      result = _mm512_mask_mov_epi32(_mm512_and_si512(result, k.low24), _mm512_cmpeq_epi32_mask(_mm512_and_si512(colour, k.low24), k.vkey),
                                     k.skipFlag);
    }
#else
    result = BlendSamples(colour, target, _mm512_setzero_si512(), false, kAdditive, kBlended, kKeyed, k.opacity, k.rest, k.vkey);
#endif
  }

  // The sample in one dword; -1 (no sample) outside the spans.
  const __m512i sample = kInside ? both : _mm512_mask_mov_epi32(k.ones, in, both);
  // Lane l's predecessor: lane l - 1 of its row, or the carry's last lane of that row.
  const __mmask16 newRun = in & ~_mm512_cmpeq_epi32_mask(sample, _mm512_alignr_epi8(sample, c.carryKey, 12));
  __mmask16 pending = in & ~newRun;
  __m512i final = result;
  if (g.runSteps > 0) {
    final = _mm512_mask_mov_epi32(final, pending, _mm512_alignr_epi8(final, c.carryResult, 12));
    for (int step = 1; step < g.runSteps; ++step) {
      pending &= static_cast<__mmask16>((pending << 1) & 0xEEEE);
      final = _mm512_mask_mov_epi32(final, pending, _mm512_alignr_epi8(final, c.carryResult, 12));
    }
  }
  const __mmask16 drawn = kKeyed ? in & ~_mm512_test_epi32_mask(final, k.skipFlag) : in;
  uint8_t* const* rowsOut = g.rowsOut;
  // The next block's target is loaded before this block is stored: a 16-byte
  // store, even masked to 12, would reach into it and hold the load back.
  __mmask16 next = 0xFFFF;
  if constexpr (!kInside) {
    c.laneX = _mm512_add_epi32(c.laneX, k.four);
    next = x + 4 < g.to ? g.InsideLanes(c.laneX) : 0;
  }
  const __m512i nextTarget = LoadQuadTarget<kInside>(rowsOut, x + 4, next, g.columnsInRow);
  if (drawn == 0xFFFF && (kInside || (next == 0xFFFF && x + 10 <= g.columnsInRow))) [[likely]] {
    // The next block's target is loaded whole: its first four bytes of each
    // row complete plain 16-byte stores, which it then overwrites or keeps.
#if defined(OMBREL_QUAD_WORDS)
    const __m512i full = _mm512_mask_blend_epi8(0xF000F000F000F000ull, _mm512_shuffle_epi8(final, k.toBytes), _mm512_bslli_epi128(nextTarget, 12));
#else
    const __m512i full = _mm512_permutex2var_epi8(final, k.storeRows, nextTarget);
#endif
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
  c.carryKey = sample;
  c.carryResult = final;
  c.inside = next;
  c.targetBytes = nextTarget;
  c.u = _mm512_add_epi32(u, g.uStep);
  c.v = _mm512_add_epi32(v, g.vStep);
  c.uBlock = uBlock + g.uBlockStep;
  c.vBlock = vBlock + g.vBlockStep;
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
  k.low24 = _mm512_set1_epi32(0xFFFFFF);
#if !defined(OMBREL_QUAD_WORDS)
  // Loaded rather than cleared: forms that use no table never read them.
  k.opacity = LoadMultiplyRow(b.g.opacity);
  k.rest = LoadMultiplyRow(255 - b.g.opacity);
#endif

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
  QuadCursor cursor;
  cursor.uBlock = uRow + a * from + std::min<int64_t>(0, 3 * a) + std::min<int64_t>(0, 3 * c);
  cursor.vBlock = vRow + e * from + std::min<int64_t>(0, 3 * e) + std::min<int64_t>(0, 3 * f);
  const __m512i du = _mm512_add_epi32(_mm512_mullo_epi32(k.laneI, _mm512_set1_epi32(static_cast<int32_t>(a))),
                                      _mm512_mullo_epi32(laneJ, _mm512_set1_epi32(static_cast<int32_t>(c))));
  const __m512i dv = _mm512_add_epi32(_mm512_mullo_epi32(k.laneI, _mm512_set1_epi32(static_cast<int32_t>(e))),
                                      _mm512_mullo_epi32(laneJ, _mm512_set1_epi32(static_cast<int32_t>(f))));
  cursor.laneX = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(from)), k.laneI);
  cursor.u = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(uRow + a * from)), du);
  cursor.v = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(vRow + e * from)), dv);
  cursor.carryKey = _mm512_set1_epi32(-1), cursor.carryResult = _mm512_setzero_si512();
  cursor.inside = g.InsideLanes(cursor.laneX);
  cursor.targetBytes = LoadQuadTarget(rowsOut, from, cursor.inside, g.columnsInRow);

  // The blocks (counted from `from`) inside every row's span with the next
  // block, whose next target bytes lie inside the rows; and among them those
  // whose source window lies inside the cell.
  int64_t insideFirst = 0, insideEnd = 0, windowFirst = 0, windowEnd = 0;
  if (rowCount == 4 && commonFirst < commonEnd) {
    const int64_t last = std::min(commonEnd - 8, g.columnsInRow - 10) - from;
    insideFirst = (commonFirst - from + 3) / 4;
    insideEnd = last < 0 ? 0 : last / 4 + 1;
    windowFirst = insideFirst, windowEnd = insideEnd;
    b.blockUCut.Cut(cursor.uBlock, 0, (g.q.cellColumns - kQuadColumns - 2) << 16, &windowFirst, &windowEnd);
    b.blockVCut.Cut(cursor.vBlock, 0, (g.q.cellRows - kRows + 1) << 16, &windowFirst, &windowEnd);
    windowFirst = std::min(windowFirst, insideEnd), windowEnd = std::clamp(windowEnd, windowFirst, insideEnd);
  }
  constexpr auto part = StepQuad<kMasked, kAdditive, kBlended, kRows, kKeyed, false, false>;
  constexpr auto inner = StepQuad<kMasked, kAdditive, kBlended, kRows, kKeyed, true, false>;
  constexpr auto whole = StepQuad<kMasked, kAdditive, kBlended, kRows, kKeyed, true, true>;
  int64_t x = from;
  if (insideFirst < insideEnd) {
    for (const int64_t xEnd = from + 4 * insideFirst; x < xEnd; x += 4) {
      part(g, k, x, cursor);
    }
    for (const int64_t xEnd = from + 4 * windowFirst; x < xEnd; x += 4) {
      inner(g, k, x, cursor);
    }
    for (const int64_t xEnd = from + 4 * windowEnd; x < xEnd; x += 4) {
      whole(g, k, x, cursor);
    }
    for (const int64_t xEnd = from + 4 * insideEnd; x < xEnd; x += 4) {
      inner(g, k, x, cursor);
    }
    cursor.laneX = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(x)), k.laneI);
  }
  for (; x < to; x += 4) part(g, k, x, cursor);
}

using QuadGroup = void (*)(const SpanBands&, int, int, const int64_t*, const int64_t*);

template <bool kMasked, bool kAdditive, bool kBlended, bool kKeyed>
QuadGroup QuadGroupOfRows(int rows) {
  return rows == 4   ? DrawQuadGroup<kMasked, kAdditive, kBlended, 4, kKeyed>
         : rows == 6 ? DrawQuadGroup<kMasked, kAdditive, kBlended, 6, kKeyed>
                     : DrawQuadGroup<kMasked, kAdditive, kBlended, 8, kKeyed>;
}

// The block form of a draw: the fewest source rows its blocks need, its blend
// and its key. Masked draws have no key; draws that neither mask nor add nor
// blend are copies.
QuadGroup ChooseQuadGroup(const SpanBands& b) {
  const int rows = QuadStepsFit(*b.d, 4) ? 4 : QuadStepsFit(*b.d, 6) ? 6 : 8;
  const bool additive = b.g.additive, blended = b.g.opacity < 255, keyed = b.g.key != kNoKey24;
#if defined(OMBREL_QUAD_WORDS)
  // Blended draws never come here (see RunVectorBlend).
  (void)blended;
  if (b.g.masked) return additive ? QuadGroupOfRows<true, true, false, false>(rows) : QuadGroupOfRows<true, false, false, false>(rows);
  if (additive) return keyed ? QuadGroupOfRows<false, true, false, true>(rows) : QuadGroupOfRows<false, true, false, false>(rows);
  return keyed ? QuadGroupOfRows<false, false, false, true>(rows) : QuadGroupOfRows<false, false, false, false>(rows);
#else
  if (b.g.masked) {
    if (additive) return blended ? QuadGroupOfRows<true, true, true, false>(rows) : QuadGroupOfRows<true, true, false, false>(rows);
    return blended ? QuadGroupOfRows<true, false, true, false>(rows) : QuadGroupOfRows<true, false, false, false>(rows);
  }
  if (additive) {
    if (blended) return keyed ? QuadGroupOfRows<false, true, true, true>(rows) : QuadGroupOfRows<false, true, true, false>(rows);
    return keyed ? QuadGroupOfRows<false, true, false, true>(rows) : QuadGroupOfRows<false, true, false, false>(rows);
  }
  if (!blended) return keyed ? QuadGroupOfRows<false, false, false, true>(rows) : QuadGroupOfRows<false, false, false, false>(rows);
  return keyed ? QuadGroupOfRows<false, false, true, true>(rows) : QuadGroupOfRows<false, false, true, false>(rows);
#endif
}

}  // namespace

// The rows of one band in groups of four; g.runSteps is at most 4 here.
void OMBREL_QUAD_BAND(void* context, int band) {
  const SpanBands& b = *static_cast<const SpanBands*>(context);
  const QuadGroup group = ChooseQuadGroup(b);
  DrawRowGroups<4>(b, band, [&](int y, int rows, const int64_t* first, const int64_t* end) { group(b, y, rows, first, end); });
}

}  // namespace inverse_mapped

#endif
