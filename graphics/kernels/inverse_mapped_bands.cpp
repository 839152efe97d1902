// The bands that share a vector draw's rows between threads. Each band starts
// with no carried sample; where a band's first pixels in fact repeat the last
// sample of the row before, they are mended to the pixel-by-pixel order's values.
#include <algorithm>

#include "graphics/kernels/blend_rows.h"
#include "graphics/kernels/inverse_mapped_internal.h"
#include "graphics/row_bands.h"
#include "graphics/sprite.h"

namespace inverse_mapped {

namespace {
// Draws with fewer pixels than this are not split into bands.
constexpr int64_t kBandPixels = 65536;
}  // namespace

// Returns one band per 16 rows, between 1 and four times the thread count; for example, 1000 rows
// on 8 threads gives 62, clamped to 32.
int BandCount(int64_t rows, int64_t pixels) {
  if (pixels < kBandPixels || RowBandThreads() == 1) return 1;
  return static_cast<int>(std::clamp<int64_t>(rows / 16, 1, RowBandThreads() * 4));
}

void DrawSpanBand(void* context, int band) {
  const SpanBands& b = *static_cast<const SpanBands*>(context);
  const int top = b.d->top + band * b.rowsPerBand, bottom = std::min(b.d->bottom, top + b.rowsPerBand);
  const int64_t uStep = b.d->uPerX, vStep = b.d->vPerX;
  // One carry for the whole band, passed from row to row, so it starts empty only at the band's
  // first row.
  ReuseCarry carry;
  for (int y = top; y < bottom; ++y) {
    int64_t first, end;
    if (!b.Span(y, &first, &end)) continue;
    uint8_t* out = b.target->dib.RowFromTop(y) + (b.d->left + first) * 3;
    // The row's u and v are advanced to its first drawn pixel, `first` steps in.
    const int64_t u = b.URow(y) + uStep * first, v = b.VRow(y) + vStep * first, n = end - first;
    b.kernel(b.g, out, u, v, uStep, vStep, n, &carry);
  }
}

bool MendRowStart(const SpanBands& b, int y, int64_t first, int64_t end, int before, int64_t beforeLast) {
  // The sample drawn by the previous drawn row's last pixel, which the band before this one
  // carried.
  const auto sample = b.Sample(before, beforeLast);
  if (b.Sample(y, first) != sample) return false;
  // A key pixel is skipped whichever pixel carried it.
  const uint8_t* p = b.cell->top - sample.second * b.cell->stride + sample.first * 3;
  if (b.g.key != kNoKey24 && static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) == b.g.key) return false;
  const uint8_t* last = b.target->dib.RowFromTop(before) + (b.d->left + beforeLast) * 3;
  // The value is copied before any write, since the row being mended may be written in the same
  // pass.
  const uint8_t value[3] = {last[0], last[1], last[2]};
  uint8_t* out = b.target->dib.RowFromTop(y) + (b.d->left + first) * 3;
  int64_t x = first;
  for (; x < end && b.Sample(y, x) == sample; ++x, out += 3) out[0] = value[0], out[1] = value[1], out[2] = value[2];
  // True only when the whole row repeats that sample, so the next row's start may repeat it too.
  return x == end;
}

namespace {

void MendBandStart(const SpanBands& b, int bandTop) {
  const InverseMappedDraw& d = *b.d;
  int64_t first = 0, end = 0;
  // Steps up past rows with no span to the last row that drew anything.
  int before = bandTop - 1;
  while (before >= d.top && !b.Span(before, &first, &end)) --before;
  if (before < d.top) return;
  int64_t beforeLast = end - 1;
  // The walk may pass this band's bottom while whole rows keep repeating the sample.
  for (int y = bandTop; y < d.bottom; ++y) {
    if (!b.Span(y, &first, &end)) continue;
    if (!MendRowStart(b, y, first, end, before, beforeLast)) return;
    before = y, beforeLast = end - 1;
  }
}

}  // namespace

void RunBands(const SpanBands& b, void (*work)(void* context, int band)) {
  const int64_t rows = b.d->bottom - b.d->top;
  const int used = static_cast<int>((rows + b.rowsPerBand - 1) / b.rowsPerBand);
  RunRowBands(used, work, const_cast<SpanBands*>(&b));
  // Runs only after every band has finished, in ascending order, because each mend reads the
  // result the band above left in its last row.
  for (int band = 1; band < used; ++band) MendBandStart(b, b.d->top + band * b.rowsPerBand);
}

}  // namespace inverse_mapped
