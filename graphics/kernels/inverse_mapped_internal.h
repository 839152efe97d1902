// What the forms of the inverse-mapped draw share: the source cell as a draw
// sees it, the cut of a row to the cell, the per-draw state of a vector span,
// the reuse carry that passes between spans and rows, and the bands that share
// a draw between threads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "graphics/kernels/inverse_mapped_draw.h"
#include "graphics/sprite.h"

struct RgbQuad;

namespace inverse_mapped {

// What every form of a draw reads of its source cell, worked out once per draw.
struct DrawCell {
  const uint8_t* top;      // the cell's top-left pixel; row r lies r strides below it
  ptrdiff_t stride;        // the picture's bytes a row
  bool indexed;            // 8-bit pixels, coloured by `palette`
  const RgbQuad* palette;
  int height;
  int64_t uLimit, vLimit;  // the cell's width and height in 16.16
  ptrdiff_t maskOffset;    // from a colour pixel to its mask pixel
  // The colour (or index) whose pixels the draw skips; kNoKey24 when the mode
  // has none, which no pixel value can match.
  uint32_t key;
  int64_t u00, v00;        // the sample of the box's top-left pixel, 16.16
};

// The sample of a plain form that no target pixel has yet taken.
constexpr int64_t kNoPosition = 9999;

// The previous sample of the reuse rule and its result, carried along the
// rows of a plain draw.
struct PlainCarry {
  int64_t col = kNoPosition, row = kNoPosition;
  bool skipped = true;  // a key pixel: the repeats are skipped too
  uint8_t result[3] = {0, 0, 0};
};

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

// The cut of each target row of a draw to the columns [first, end) whose
// samples lie inside the cell, from the row's first sample (uRow, vRow).
struct RowCut {
  AxisCut u, v;
  int64_t uLimit, vLimit, columns;

  RowCut(const DrawCell& cell, const InverseMappedDraw& d)
      : u(d.uPerX), v(d.vPerX), uLimit(cell.uLimit), vLimit(cell.vLimit), columns(d.right - d.left) {}
  bool Cut(int64_t uRow, int64_t vRow, int64_t* first, int64_t* end) const {
    *first = 0, *end = columns;
    u.Cut(uRow, 0, uLimit, first, end);
    v.Cut(vRow, 0, vLimit, first, end);
    return *first < *end;
  }
};

// Calls row(out, u, v, count) for every target row of the box that samples
// inside the cell: its first pixel drawn, that pixel's sample and how many
// pixels from it do.
template <typename Row>
void ForEachRowSpan(const DrawCell& cell, Sprite* target, const InverseMappedDraw& d, Row&& row) {
  const RowCut cut(cell, d);
  int64_t uRow = cell.u00, vRow = cell.v00;
  for (int y = d.top; y < d.bottom; ++y, uRow += d.uPerY, vRow += d.vPerY) {
    int64_t first, end;
    if (!cut.Cut(uRow, vRow, &first, &end)) continue;
    row(target->dib.RowFromTop(y) + (d.left + first) * 3, uRow + d.uPerX * first, vRow + d.vPerX * first, end - first);
  }
}

// The forms of a draw, each in a file of its own. The plain per-pixel form is
// the reference the others give the same bytes as, and it draws 8-bit cells
// and whatever the vector forms cannot take.
void RunPlainDraw(const DrawCell& cell, Sprite* target, const InverseMappedDraw& d);
// The plain copy of one 24-bit row's span of `count` pixels from the sample
// (u, v), every sample inside the cell, for the rows the vector copy cannot take.
void CopyRow24(const DrawCell& cell, const InverseMappedDraw& d, uint8_t* out, int64_t u, int64_t v, int64_t count);
// Unturned and unscaled across, 24-bit: each row's span through the row kernels.
void RunUnscaledRows(const DrawCell& cell, Sprite* target, const InverseMappedDraw& d);
// The vector forms of a 24-bit draw; false when none may run, for the plain
// form to draw.
bool RunVectorDraw(const DrawCell& cell, Sprite* target, const InverseMappedDraw& d);

// The longest run of equal samples along a row, less one, up to the sixteen
// lanes of a block.
inline int RunStepsOf(int64_t uStep, int64_t vStep) {
  const auto along = [](int64_t step) { return step == 0 ? int64_t{16} : std::min<int64_t>(16, 65535 / std::abs(step)); };
  return static_cast<int>(std::min(along(uStep), along(vStep)));
}

// The reuse rule in vector form. Each lane samples and blends on its own; then
// every lane that samples what the lane before it sampled takes the result of
// the first lane of its run (or the result carried from the previous block or
// row), exactly as the pixel-by-pixel loop would.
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
  // Lanes after the first of a run of equal samples: at most this many, as the
  // steps across the source bound how long a run can be. A run that began in
  // an earlier block may fill all the lanes.
  int runSteps = 16;
};

// Spans of `count` pixels that all sample inside the cell, stepping (u, v) in
// 16.16 from (u0, v0); every coordinate of the span fits 32 bits. The blend
// form carries the reuse rule in `carry`; the copy form (opacity 255, no mask,
// not additive) needs none, as its result is the sample itself.
using SpanKernel = void (*)(const GeneralSpan& g, uint8_t* out, int64_t u0, int64_t v0, int64_t uStep, int64_t vStep,
                            int64_t count, ReuseCarry* carry);
// Eight pixels a step in AVX2; the caller checks the processor. `packed`:
// g.cellTop is a cell packed by PackMaskedCellAvx2, rows from the top.
// `rows`: blend forms pick their samples from that many rows loaded whole
// (from WindowRowsAvx2); 0, and the copy and packed forms, gather them.
SpanKernel ChooseSpanAvx2(const GeneralSpan& g, bool copy, bool packed, int rows = 0);
// The source rows each half of an AVX2 step samples at these steps, or 0 when
// the steps (down-scales) or the cell are too large for rows loaded whole.
int WindowRowsAvx2(const GeneralSpan& g, int64_t uStep, int64_t vStep);

// Mask images are first packed into one dword per pixel, so that each sample
// needs one gather, not two. The source's share of the blend depends on the
// source pixel alone, so it is taken here once per pixel: the colour bytes
// hold T[w][colour] and the top byte the target's weight 255 - w, where
// w = 255 - m, or T[255 - m][a] under opacity a. Rows run from the top;
// `packed` holds width * height entries.
void PackMaskedCellAvx2(const uint8_t* cellTop, ptrdiff_t stride, int width, int height, ptrdiff_t maskOffset,
                        int opacity, uint32_t* packed);


// Draws with this many target pixels or more share their rows between threads.
int BandCount(int64_t rows, int64_t pixels);

// The rows of one vector draw, cut into bands. Each band starts with no
// carried sample; where the first pixel of a band in fact repeats the last
// sample of the row before, MendBandStart gives it (and the rest of its run)
// the value the pixel-by-pixel order would have.
struct SpanBands {
  GeneralSpan g;
  const InverseMappedDraw* d;
  const DrawCell* cell;  // the cell itself, for its key (g may point at a packed copy)
  Sprite* target;
  int rowsPerBand;
  SpanKernel kernel = nullptr;  // the span form that draws each row (the block form has its own)
  RowCut cut{*cell, *d};
  AxisCut blockUCut{4 * d->uPerX}, blockVCut{4 * d->vPerX};  // block steps of the turned draws

  int64_t URow(int y) const { return cell->u00 + d->uPerY * (y - d->top); }
  int64_t VRow(int y) const { return cell->v00 + d->vPerY * (y - d->top); }
  // The columns [first, end) of target row y that sample inside the cell.
  bool Span(int y, int64_t* first, int64_t* end) const { return cut.Cut(URow(y), VRow(y), first, end); }
  // The source (column, row) that column x of target row y samples.
  std::pair<int64_t, int64_t> Sample(int y, int64_t x) const {
    return {(URow(y) + d->uPerX * x) >> 16, (VRow(y) + d->vPerX * x) >> 16};
  }
};


// Runs `work` (DrawSpanBand or DrawQuadBand) on every band of b.rowsPerBand
// rows, then gives each band's first pixels the values the pixel-by-pixel
// order would have where they repeat the last sample before the band.
void RunBands(const SpanBands& b, void (*work)(void* context, int band));
// Draws one band's rows with b.kernel.
void DrawSpanBand(void* context, int band);
// Gives row y's first pixels the previous drawn row's last result where they
// repeat that row's last sample, as the pixel-by-pixel order does. True when
// the whole row repeats it, so that the row after may too.
bool MendRowStart(const SpanBands& b, int y, int64_t first, int64_t end, int before, int64_t beforeLast);

// The rows of one band of a block form in groups of kRows: draw(y, rows,
// first, end) draws a group from its rows' spans (first == end where a row
// samples nothing), each row starting afresh; each drawn row's start is then
// mended from the row drawn before it in the band.
template <int kRows, typename Draw>
void DrawRowGroups(const SpanBands& b, int band, Draw&& draw) {
  const int top = b.d->top + band * b.rowsPerBand, bottom = std::min(b.d->bottom, top + b.rowsPerBand);
  int before = -1;
  int64_t beforeLast = 0;
  for (int y = top; y < bottom; y += kRows) {
    const int rows = std::min(kRows, bottom - y);
    int64_t first[kRows] = {}, end[kRows] = {};
    for (int j = 0; j < rows; ++j) {
      if (!b.Span(y + j, &first[j], &end[j])) first[j] = end[j] = 0;
    }
    draw(y, rows, first, end);
    for (int j = 0; j < rows; ++j) {
      if (first[j] >= end[j]) continue;
      if (before >= 0) MendRowStart(b, y + j, first[j], end[j], before, beforeLast);
      before = y + j, beforeLast = end[j] - 1;
    }
  }
}

// AVX-512 with the byte permutes: sixteen pixels a step, gathered or picked
// from rows loaded whole. kWindowRowStep: see ChooseSpanAvx512.
constexpr int64_t kWindowRowStep = 65536 / 8;
// `window`: a step moves at most one source pixel across and kWindowRowStep
// down; `packed`: as for ChooseSpanAvx2, by PackMaskedCell.
SpanKernel ChooseSpanAvx512(bool packed, bool window, bool copy);
void PackMaskedCell(const uint8_t* cellTop, ptrdiff_t stride, int width, int height, ptrdiff_t maskOffset,
                    int opacity, uint32_t* packed);
// AVX-512 without the byte permutes: sixteen pixels a step, gathered (masks
// beside their colours), for processors that have AVX-512 but not the byte
// permutes and the level allows; its forms take the same spans as ChooseSpanAvx2's.
bool SpanAvx512BwRuns();
SpanKernel ChooseSpanAvx512Bw(const GeneralSpan& g, bool copy);
// The block form (AVX-512 with the byte permutes): whether every 4 x 4 block of
// the draw samples within 8 source columns and `rows` rows (4, 6 or 8), and
// the band worker that draws the blocks.
bool QuadStepsFit(const InverseMappedDraw& d, int rows);
void DrawQuadBand(void* context, int band);
// The block form at AVX2 (4 x 2 pixels a step, unkeyed blends only): whether
// the draw's steps and cell allow it, and the band worker that draws the blocks.
bool PairBlocksFitAvx2(const SpanBands& b);
void DrawPairBandAvx2(void* context, int band);
// The block form for AVX-512 without the byte permutes (SpanAvx512BwRuns), for
// unblended draws (opacity 255) only: their blends need no table.
void DrawQuadBandWords(void* context, int band);

}  // namespace inverse_mapped
