// Turned draws that are neither turned nor scaled across: one source pixel per
// target pixel along a row, so each row's span is a run of consecutive source
// pixels of one source row, and the row kernels draw it.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "graphics/kernels/blend_rows.h"
#include "graphics/kernels/inverse_mapped_internal.h"
#include "graphics/sprite.h"

namespace inverse_mapped {
namespace {

// First i >= 0 with start + i * 65536 >= bound.
int64_t FirstStepAtOrAbove(int64_t start, int64_t bound) {
  const int64_t gap = bound - start;
  return gap <= 0 ? 0 : (gap + 65535) >> 16;
}

// The run of n source pixels from `in` over the target at `out`, as the draw blends.
void DrawRun(const DrawCell& cell, const InverseMappedDraw& d, uint8_t* out, const uint8_t* in, size_t n) {
  if (d.mode == kTransColourAndMask) {
    d.additive ? AddRowByMask(out, in, in + cell.maskOffset, n, d.opacity)
               : BlendRowByMask(out, in, in + cell.maskOffset, n, d.opacity);
  } else if (d.additive) {
    KeyAddRow24(out, in, n, cell.key, d.opacity);
  } else if (d.opacity < 255) {
    KeyBlendRow24(out, in, n, cell.key, d.opacity);
  } else if (cell.key != kNoKey24) {
    KeyCopyRow24(out, in, n, cell.key);
  } else {
    std::memcpy(out, in, n * 3);
  }
}

}  // namespace

// Within a run no sample repeats; only the first pixel can repeat the last one
// of the previous row, and it is drawn by the reuse rule before the run.
void RunUnscaledRows(const DrawCell& cell, Sprite* target, const InverseMappedDraw& d) {
  const int64_t columns = d.right - d.left;
  PlainCarry last;
  int64_t uRow = cell.u00, vRow = cell.v00;
  for (int y = d.top; y < d.bottom; ++y, uRow += d.uPerY, vRow += d.vPerY) {
    if (vRow < 0 || vRow >= cell.vLimit) continue;
    int64_t first = FirstStepAtOrAbove(uRow, 0);
    const int64_t end = std::min(columns, FirstStepAtOrAbove(uRow, cell.uLimit));
    if (first >= end) continue;
    const int64_t row = vRow >> 16;
    int64_t col = (uRow + (first << 16)) >> 16;
    uint8_t* out = target->dib.RowFromTop(y) + (d.left + first) * 3;
    const uint8_t* in = cell.top - row * cell.stride + col * 3;
    if (col == last.col && row == last.row) {
      if (!last.skipped) out[0] = last.result[0], out[1] = last.result[1], out[2] = last.result[2];
      ++first, ++col, out += 3, in += 3;
      if (first >= end) continue;
    }
    const size_t n = static_cast<size_t>(end - first);
    DrawRun(cell, d, out, in, n);
    const uint8_t* lastIn = in + (n - 1) * 3;
    const uint8_t* lastOut = out + (n - 1) * 3;
    last.col = col + static_cast<int64_t>(n) - 1;
    last.row = row;
    last.skipped = static_cast<uint32_t>(lastIn[0] | (lastIn[1] << 8) | (lastIn[2] << 16)) == cell.key;
    last.result[0] = lastOut[0], last.result[1] = lastOut[1], last.result[2] = lastOut[2];
  }
}

}  // namespace inverse_mapped
