// The choice among the vector forms of the turned and scaled draws: blocks of
// 4 x 4 pixels (4 x 2 at AVX2) where the steps allow, else spans of rows,
// gathered, picked from rows loaded whole or from a packed copy of a mask
// cell; and the row copies. Each form lives in a file of its own.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "graphics/kernels/blend_rows.h"
#include "graphics/kernels/inverse_mapped_internal.h"
#include "graphics/sprite.h"

namespace inverse_mapped {

#if defined(__x86_64__)

namespace {

// Packed mask cells, reused between draws so that drawing allocates nothing per frame.
thread_local std::vector<uint32_t> packedCell;

bool FitsInt32(int64_t value) { return value > -(int64_t{1} << 31) && value < (int64_t{1} << 31); }

// Whether the vector forms may run, and the byte offsets of every sample of the
// cell fit their 32-bit lanes.
bool VectorFormsFit(const DrawCell& cell) {
  return (BlendKernelsUseAvx512Vbmi() || BlendKernelsUseAvx2()) && cell.uLimit < (int64_t{1} << 30) &&
         static_cast<int64_t>(cell.height) * cell.stride < (int64_t{1} << 30);
}

// Whether every sample of the box, and of the sixteen lanes a step past its
// edges, fits 32 bits.
bool BoxFitsLanes(const DrawCell& cell, const InverseMappedDraw& d) {
  const int64_t rows = d.bottom - d.top, pad = d.right - d.left + 16;
  bool fits = FitsInt32(d.uPerX * 16) && FitsInt32(d.vPerX * 16);
  for (int64_t cy : {int64_t{0}, rows}) {
    for (int64_t cx : {int64_t{-1}, pad}) {
      fits = fits && FitsInt32(cell.u00 + d.uPerX * cx + d.uPerY * cy) && FitsInt32(cell.v00 + d.vPerX * cx + d.vPerY * cy);
    }
  }
  return fits;
}

// What a blend's vector spans read of the cell.
GeneralSpan BlendSpanOf(const DrawCell& cell, const InverseMappedDraw& d) {
  return {cell.top, static_cast<int32_t>(cell.stride), static_cast<int32_t>(cell.maskOffset), cell.uLimit, cell.vLimit,
          cell.key, d.opacity, d.mode == kTransColourAndMask, d.additive, RunStepsOf(d.uPerX, d.vPerX)};
}

// The block form of a draw, where its steps and cell allow it. Without the byte
// permutes, blocks pick their samples by word permutes, and only unblended
// draws, whose blends need no table, take them.
bool RunBlocks(SpanBands b, bool copy) {
  const bool vbmi = BlendKernelsUseAvx512Vbmi();
  const bool wordBlocks = !vbmi && b.d->opacity == 255 && SpanAvx512BwRuns();
  if (!vbmi && !wordBlocks) return false;
  if (b.cell->uLimit > (int64_t{32767} << 16) || b.cell->height > 32767 || !QuadStepsFit(*b.d, 8)) return false;
  b.rowsPerBand = (b.rowsPerBand + 3) / 4 * 4;
  // A block row settles its repeated samples in at most four steps.
  // A copy's repeated samples copy the same pixel again: the reuse rule changes nothing.
  b.g.runSteps = copy ? 0 : std::min(4, b.g.runSteps);
  RunBands(b, vbmi ? DrawQuadBand : DrawQuadBandWords);
  return true;
}

// Blends in rows of vector spans. Without the byte permutes on AVX-512, they
// gather. At AVX2, unkeyed blends whose steps are small draw blocks of two
// rows, eight samples picked from one window of source rows; the others pick
// their samples from rows loaded whole where the steps allow, masked ones
// colour and mask at one offset: neither packing nor a second gather. The
// others cost about what gathers cost here, and far less where gathers are slow.
void RunSpans(SpanBands b, int bands) {
  const InverseMappedDraw& d = *b.d;
  const bool vbmi = BlendKernelsUseAvx512Vbmi(), masked = b.g.masked;
  if (!vbmi && SpanAvx512BwRuns()) {
    b.kernel = ChooseSpanAvx512Bw(b.g, false);
    return RunBands(b, DrawSpanBand);
  }
  if (!vbmi && PairBlocksFitAvx2(b)) {
    b.rowsPerBand = (b.rowsPerBand + 1) / 2 * 2;
    return RunBands(b, DrawPairBandAvx2);
  }
  const int windowRows = vbmi ? 0 : WindowRowsAvx2(b.g, d.uPerX, d.vPerX);
  // Packing pays when the draw covers about as many pixels as the cell holds
  // and one thread draws it: rows packed by one thread and sampled by the
  // others would have to travel between their caches.
  const int cellWidth = static_cast<int>(b.cell->uLimit >> 16), height = b.cell->height;
  const int64_t cellPixels = static_cast<int64_t>(cellWidth) * height, pixels = static_cast<int64_t>(d.bottom - d.top) * (d.right - d.left);
  const bool packed = bands == 1 && masked && windowRows == 0 && cellPixels <= 2 * pixels && cellPixels <= (int64_t{1} << 26);
  if (packed) {
    if (packedCell.size() < static_cast<size_t>(cellPixels)) packedCell.resize(static_cast<size_t>(cellPixels));
    (vbmi ? PackMaskedCell : PackMaskedCellAvx2)(b.cell->top, b.cell->stride, cellWidth, height, b.cell->maskOffset, d.opacity,
                                                 packedCell.data());
    b.g.cellTop = reinterpret_cast<const uint8_t*>(packedCell.data());
    b.g.stride = cellWidth * 4;
  }
  const bool window = std::abs(d.uPerX) <= 65536 && std::abs(d.vPerX) <= kWindowRowStep && (packed || !masked);
  b.kernel = vbmi ? ChooseSpanAvx512(packed, window, false) : ChooseSpanAvx2(b.g, false, packed, windowRows);
  RunBands(b, DrawSpanBand);
}

// Blends carry the reuse state from row to row, so one form serves the whole
// draw: a vector one when every coordinate of the box fits 32 bits. False when
// none can, for the plain loop to draw. Copies (opacity 255, no mask, not
// additive) are drawn here only by the block form, which picks its samples
// rather than gathering them; false sends them to the row copies.
bool RunVectorBlend(const DrawCell& cell, Sprite* target, const InverseMappedDraw& d, bool copy) {
  if (!VectorFormsFit(cell) || !BoxFitsLanes(cell, d)) return false;
  const int64_t rows = d.bottom - d.top;
  const int bands = BandCount(rows, rows * (d.right - d.left));
  const SpanBands b{BlendSpanOf(cell, d), &d, &cell, target, static_cast<int>((rows + bands - 1) / bands)};
  // Blocks beat rows of gathers, packed or not, wherever their steps allow them.
  if (RunBlocks(b, copy)) return true;
  if (copy) return false;
  RunSpans(b, bands);
  return true;
}

// The vector copy of a draw's rows, or false when none may run. Copies do not
// depend on what was drawn before, so each row's span is drawn on its own, and
// a row whose samples do not fit the lanes is copied by the plain form.
bool RunVectorCopy(const DrawCell& cell, Sprite* target, const InverseMappedDraw& d) {
  if (!VectorFormsFit(cell)) return false;
  const GeneralSpan g{cell.top, static_cast<int32_t>(cell.stride), 0, cell.uLimit, cell.vLimit, cell.key, 255, false, false};
  const bool window = std::abs(d.uPerX) <= 65536 && std::abs(d.vPerX) <= kWindowRowStep;
  const SpanKernel kernel = BlendKernelsUseAvx512Vbmi() ? ChooseSpanAvx512(false, window, true)
                            : SpanAvx512BwRuns()        ? ChooseSpanAvx512Bw(g, true)
                                                        : ChooseSpanAvx2(g, true, false);
  const int64_t uStep = d.uPerX, vStep = d.vPerX;
  const bool stepsFit = FitsInt32(uStep * 16) && FitsInt32(vStep * 16);
  ForEachRowSpan(cell, target, d, [&](uint8_t* out, int64_t u, int64_t v, int64_t n) {
    // The vector copy writes whole 16-pixel blocks only inside the row's span.
    const int64_t blocks = (n + 15) / 16 * 16;
    if (stepsFit && FitsInt32(u) && FitsInt32(v) && FitsInt32(u + uStep * blocks) && FitsInt32(v + vStep * blocks)) {
      ReuseCarry unused;
      kernel(g, out, u, v, uStep, vStep, n, &unused);
    } else {
      CopyRow24(cell, d, out, u, v, n);
    }
  });
  return true;
}

}  // namespace

bool RunVectorDraw(const DrawCell& cell, Sprite* target, const InverseMappedDraw& d) {
  const bool copy = d.mode != kTransColourAndMask && !d.additive && d.opacity == 255;
  return RunVectorBlend(cell, target, d, copy) || (copy && RunVectorCopy(cell, target, d));
}

#else

bool RunVectorDraw(const DrawCell&, Sprite*, const InverseMappedDraw&) { return false; }

#endif

}  // namespace inverse_mapped
