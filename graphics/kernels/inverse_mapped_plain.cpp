// The plain per-pixel form of the turned and scaled draws: the reference the
// vector forms give the same bytes as, and the form of 8-bit cells and of
// draws too large for the vector lanes.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "graphics/kernels/blend_rows.h"
#include "graphics/kernels/inverse_mapped_internal.h"
#include "graphics/multiply_table.h"
#include "graphics/sprite.h"

namespace inverse_mapped {
namespace {

// The plain copy of a row's span, whose samples all lie inside the cell. It
// needs no reuse rule: a repeated sample copies the same pixel again, or skips
// the same key pixel again.
template <bool kIndexed>
void CopyRow(const DrawCell& cell, const InverseMappedDraw& d, uint8_t* out, int64_t u, int64_t v, int64_t count) {
  // Locals, so the byte stores below cannot make the compiler reload them.
  const uint8_t* cellTop = cell.top;
  const ptrdiff_t stride = cell.stride;
  const RgbQuad* palette = cell.palette;
  const uint32_t key = cell.key;
  const int64_t uStep = d.uPerX, vStep = d.vPerX;
  for (int64_t i = 0; i < count; ++i, u += uStep, v += vStep, out += 3) {
    const ptrdiff_t row = static_cast<ptrdiff_t>(v >> 16), col = static_cast<ptrdiff_t>(u >> 16);
    if constexpr (kIndexed) {
      const uint8_t index = cellTop[col - row * stride];
      if (index == key) continue;
      const RgbQuad c = palette[index];
      out[0] = c.rgbBlue, out[1] = c.rgbGreen, out[2] = c.rgbRed;
    } else {
      // Pixels are read as dwords: the picture's buffer has room past its last row.
      uint32_t pixel;
      std::memcpy(&pixel, cellTop - row * stride + col * 3, 4);
      if ((pixel & 0xFFFFFF) == key) continue;
      // Without a key each pixel is stored as a dword whose fourth byte the
      // next pixel overwrites; the span's last pixel and keyed draws store three.
      if (key == kNoKey24 && i + 1 < count) {
        std::memcpy(out, &pixel, 4);
      } else {
        out[0] = static_cast<uint8_t>(pixel), out[1] = static_cast<uint8_t>(pixel >> 8), out[2] = static_cast<uint8_t>(pixel >> 16);
      }
    }
  }
}

// A row's samples copied into rows of their own for the row kernels, and the
// pixels that repeat the sample before them. Reused between draws so that
// drawing allocates nothing per frame.
struct SampledRow {
  uint8_t* colours;
  uint8_t* masks;       // the samples' mask pixels, for masked draws
  int32_t* repeatedAt;  // the pixels that repeat the sample before them
};
thread_local std::vector<uint8_t> sampledColours, sampledMasks;
thread_local std::vector<int32_t> repeatedAt;

SampledRow SampledRowOf(int64_t count) {
  // Room for a dword store at the last pixel.
  const size_t bytes = static_cast<size_t>(count) * 3 + 4;
  if (sampledColours.size() < bytes) sampledColours.resize(bytes), sampledMasks.resize(bytes);
  if (repeatedAt.size() < static_cast<size_t>(count)) repeatedAt.resize(static_cast<size_t>(count));
  return {sampledColours.data(), sampledMasks.data(), repeatedAt.data()};
}

// Copies the samples of a row's span (and, kMasked, their mask pixels) into
// `row`, and lists the pixels that repeat the sample before them. Returns how
// many do; the carry gets the span's last sample.
template <bool kMasked>
size_t SampleRow(const DrawCell& cell, const InverseMappedDraw& d, const SampledRow& row, int64_t u, int64_t v,
                 int64_t count, PlainCarry* carry) {
  const uint8_t* cellTop = cell.top;
  const ptrdiff_t stride = cell.stride, maskOffset = cell.maskOffset;
  uint8_t* colours = row.colours;
  uint8_t* masks = row.masks;
  int32_t* repeats = row.repeatedAt;
  int64_t lastCol = carry->col, lastRow = carry->row;
  size_t repeated = 0;
  const int64_t uStep = d.uPerX, vStep = d.vPerX;
  for (int64_t i = 0; i < count; ++i, u += uStep, v += vStep) {
    const int64_t col = u >> 16, r = v >> 16;
    repeats[repeated] = static_cast<int32_t>(i);
    repeated += col == lastCol && r == lastRow;
    lastCol = col, lastRow = r;
    // Pixels are read and written as dwords: the picture's buffer has room past its last row.
    const uint8_t* p = cellTop - r * stride + col * 3;
    std::memcpy(colours + i * 3, p, 4);
    if constexpr (kMasked) std::memcpy(masks + i * 3, p + maskOffset, 4);
  }
  carry->col = lastCol, carry->row = lastRow;
  return repeated;
}

// The plain blend of a 24-bit row's span, whose samples all lie inside the
// cell: the samples are first copied into a row of their own, which the row
// kernels then blend in one pass; a pixel that repeats the sample before it
// then takes that pixel's result, in order, as the reuse rule gives it. Key
// pixels are left by the kernels, and so are their repeats, whichever row
// their run began on.
void BlendRow24(const DrawCell& cell, const InverseMappedDraw& d, uint8_t* out, int64_t u, int64_t v, int64_t count,
                PlainCarry* carry) {
  const bool masked = d.mode == kTransColourAndMask;
  const uint32_t key = cell.key;
  const SampledRow row = SampledRowOf(count);
  const size_t repeats = masked ? SampleRow<true>(cell, d, row, u, v, count, carry) : SampleRow<false>(cell, d, row, u, v, count, carry);
  const size_t n = static_cast<size_t>(count);
  const uint8_t* colours = row.colours;
  if (masked) {
    d.additive ? AddRowByMask(out, colours, row.masks, n, d.opacity) : BlendRowByMask(out, colours, row.masks, n, d.opacity);
  } else {
    d.additive ? KeyAddRow24(out, colours, n, key, d.opacity) : KeyBlendRow24(out, colours, n, key, d.opacity);
  }
  const auto isKey = [&](int64_t i) {
    const uint8_t* c = colours + i * 3;
    return static_cast<uint32_t>(c[0] | (c[1] << 8) | (c[2] << 16)) == key;
  };
  for (size_t r = 0; r < repeats; ++r) {
    const int32_t i = row.repeatedAt[r];
    if (isKey(i)) continue;
    const uint8_t* from = i == 0 ? carry->result : out + (i - 1) * 3;
    uint8_t* to = out + static_cast<ptrdiff_t>(i) * 3;
    to[0] = from[0], to[1] = from[1], to[2] = from[2];
  }
  const uint8_t* last = out + (count - 1) * 3;
  carry->result[0] = last[0], carry->result[1] = last[1], carry->result[2] = last[2];
}

// The blend of an 8-bit row's span, pixel by pixel; the cut leaves only
// samples inside the cell.
template <bool kAdditive>
void BlendIndexedRow(const DrawCell& cell, const InverseMappedDraw& d, uint8_t* out, int64_t u, int64_t v, int64_t count,
                     PlainCarry* carry) {
  const uint8_t* opacityRow = multiplyTable + (d.opacity << 8);
  const uint8_t* restRow = multiplyTable + ((255 - d.opacity) << 8);
  // Locals, not the carry or an array: stores to the target would make the
  // compiler keep them in memory.
  const uint8_t* cellTop = cell.top;
  const ptrdiff_t stride = cell.stride;
  const RgbQuad* palette = cell.palette;
  const uint32_t key = cell.key;
  const int64_t uStep = d.uPerX, vStep = d.vPerX;
  int64_t lastCol = carry->col, lastRow = carry->row;
  bool lastSkipped = carry->skipped;
  uint8_t last0 = carry->result[0], last1 = carry->result[1], last2 = carry->result[2];
  for (int64_t i = 0; i < count; ++i, u += uStep, v += vStep, out += 3) {
    const int64_t col = u >> 16, row = v >> 16;
    if (col == lastCol && row == lastRow) {
      if (!lastSkipped) out[0] = last0, out[1] = last1, out[2] = last2;
      continue;
    }
    lastCol = col;
    lastRow = row;
    const uint8_t index = cellTop[col - row * stride];
    lastSkipped = index == key;
    if (lastSkipped) continue;
    const RgbQuad c = palette[index];
    int s0 = c.rgbBlue, s1 = c.rgbGreen, s2 = c.rgbRed;
    if constexpr (kAdditive) {
      s0 = std::min(255, out[0] + opacityRow[s0]), s1 = std::min(255, out[1] + opacityRow[s1]);
      s2 = std::min(255, out[2] + opacityRow[s2]);
    } else {
      s0 = opacityRow[s0] + restRow[out[0]], s1 = opacityRow[s1] + restRow[out[1]], s2 = opacityRow[s2] + restRow[out[2]];
    }
    last0 = static_cast<uint8_t>(s0), last1 = static_cast<uint8_t>(s1), last2 = static_cast<uint8_t>(s2);
    out[0] = last0, out[1] = last1, out[2] = last2;
  }
  carry->col = lastCol, carry->row = lastRow, carry->skipped = lastSkipped;
  carry->result[0] = last0, carry->result[1] = last1, carry->result[2] = last2;
}

enum class PlainRow { kCopy, kBlend, kAdd };

// Every row of the box, cut to the samples inside the cell. kCopy: opacity
// 255, not additive, no mask: the result is the source pixel, so it needs no
// table and no reuse rule.
template <bool kIndexed, PlainRow kRow>
void RunPlainRows(const DrawCell& cell, Sprite* target, const InverseMappedDraw& d) {
  PlainCarry carry;
  ForEachRowSpan(cell, target, d, [&](uint8_t* out, int64_t u, int64_t v, int64_t n) {
    if constexpr (kRow == PlainRow::kCopy) {
      CopyRow<kIndexed>(cell, d, out, u, v, n);
    } else if constexpr (kIndexed) {
      BlendIndexedRow<kRow == PlainRow::kAdd>(cell, d, out, u, v, n, &carry);
    } else {
      BlendRow24(cell, d, out, u, v, n, &carry);
    }
  });
}

}  // namespace

void CopyRow24(const DrawCell& cell, const InverseMappedDraw& d, uint8_t* out, int64_t u, int64_t v, int64_t count) {
  CopyRow<false>(cell, d, out, u, v, count);
}

void RunPlainDraw(const DrawCell& cell, Sprite* target, const InverseMappedDraw& d) {
  const bool copy = !d.additive && d.opacity == 255 && d.mode != kTransColourAndMask;
  if (cell.indexed) {
    if (copy) return RunPlainRows<true, PlainRow::kCopy>(cell, target, d);
    return d.additive ? RunPlainRows<true, PlainRow::kAdd>(cell, target, d) : RunPlainRows<true, PlainRow::kBlend>(cell, target, d);
  }
  // The 24-bit blends take additive or not from the draw: the row kernels choose.
  copy ? RunPlainRows<false, PlainRow::kCopy>(cell, target, d) : RunPlainRows<false, PlainRow::kBlend>(cell, target, d);
}

}  // namespace inverse_mapped
