// Nearest-neighbour inverse mapping with the engine's reuse rule: a target
// pixel that samples the same source pixel as the previous one gets the
// previous result again, so magnified sprites cost little per pixel. This is
// the plain per-pixel loop and the choice of the vector forms beside it.
#include "graphics/inverse_mapped_draw.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "graphics/blend_rows.h"
#include "graphics/inverse_mapped_internal.h"
#include "graphics/multiply_table.h"
#include "graphics/sprite.h"

namespace {

using inverse_mapped::AxisCut;
using inverse_mapped::BandCount;
using inverse_mapped::GeneralSpan;
using inverse_mapped::QuadStepsFit;
using inverse_mapped::ReuseCarry;
using inverse_mapped::RunBands;
using inverse_mapped::RunStepsOf;
using inverse_mapped::SpanBands;
using inverse_mapped::SpanKernel;

constexpr int64_t kNoPosition = 9999;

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

// The sample of the box's top-left pixel in 16.16: the cell's centre lies
// under the draw's centre.
std::pair<int64_t, int64_t> SampleOrigin(const InverseMappedDraw& d, int height) {
  return {(static_cast<int64_t>(d.cellWidth / 2) << 16) + d.uPerX * (d.left - d.centreX) + d.uPerY * (d.top - d.centreY),
          (static_cast<int64_t>(height / 2) << 16) + d.vPerX * (d.left - d.centreX) + d.vPerY * (d.top - d.centreY)};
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
  auto [uRow, vRow] = SampleOrigin(d, dib.height);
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

#if defined(__x86_64__)
// Whether the vector forms may run, and the byte offsets of every sample of the
// cell fit their 32-bit lanes.
bool VectorFormsFit(const InverseMappedDraw& d, int height, ptrdiff_t stride) {
  return (BlendKernelsUseAvx512Vbmi() || BlendKernelsUseAvx2()) && (static_cast<int64_t>(d.cellWidth) << 16) < (int64_t{1} << 30) &&
         static_cast<int64_t>(height) * stride < (int64_t{1} << 30);
}

// Blends carry the reuse state from row to row, so one form serves the whole
// draw: a vector one when every coordinate of the box fits 32 bits. False when
// none can, for the plain loop to draw. Copies (opacity 255, no mask, not
// additive) are drawn here only by the block form, which picks its samples
// rather than gathering them; false sends them to the row copies.
bool RunVectorBlend(const Sprite& source, Sprite* target, const InverseMappedDraw& d, const uint8_t* cellTop,
                    uint32_t key) {
  const int height = source.dib.height;
  const ptrdiff_t sourceStride = source.dib.Stride();
  const bool copy = d.mode != kTransColourAndMask && !d.additive && d.opacity == 255;
  const bool vbmi = BlendKernelsUseAvx512Vbmi(), masked = d.mode == kTransColourAndMask;
  // Without the byte permutes, blocks pick their samples by word permutes,
  // and only unblended draws, whose blends need no table, take them.
  const bool wordBlocks = !vbmi && d.opacity == 255 && inverse_mapped::SpanAvx512BwRuns();
  if (copy && !vbmi && !wordBlocks) return false;
  if (!VectorFormsFit(d, height, sourceStride)) return false;
  const int64_t rows = d.bottom - d.top, columns = d.right - d.left, pad = columns + 16;
  const auto [u00, v00] = SampleOrigin(d, height);
  bool fits = FitsInt32(d.uPerX * 16) && FitsInt32(d.vPerX * 16);
  for (int64_t cy : {int64_t{0}, rows}) {
    for (int64_t cx : {int64_t{-1}, pad}) {
      fits = fits && FitsInt32(u00 + d.uPerX * cx + d.uPerY * cy) && FitsInt32(v00 + d.vPerX * cx + d.vPerY * cy);
    }
  }
  if (!fits) return false;
  const ptrdiff_t maskOffset = static_cast<ptrdiff_t>(d.cellWidth) * 3;
  const GeneralSpan g{cellTop, static_cast<int32_t>(sourceStride), static_cast<int32_t>(maskOffset),
                      static_cast<int64_t>(d.cellWidth) << 16, static_cast<int64_t>(height) << 16, key, d.opacity, masked,
                      d.additive, RunStepsOf(d.uPerX, d.vPerX)};
  const int bands = BandCount(rows, rows * columns);
  SpanBands b{g, &d, target, cellTop, sourceStride, u00, v00, columns, static_cast<int>((rows + bands - 1) / bands)};
  // Blocks beat rows of gathers, packed or not, wherever their steps allow them.
  if ((vbmi || wordBlocks) && d.cellWidth <= 32767 && height <= 32767 && QuadStepsFit(d, 8)) {
    b.rowsPerBand = (b.rowsPerBand + 3) / 4 * 4;
    // A block row settles its repeated samples in at most four steps.
    // A copy's repeated samples copy the same pixel again: the reuse rule changes nothing.
    b.g.runSteps = copy ? 0 : std::min(4, b.g.runSteps);
    RunBands(b, vbmi ? inverse_mapped::DrawQuadBand : inverse_mapped::DrawQuadBandWords);
    return true;
  }
  if (copy) return false;
  if (!vbmi && inverse_mapped::SpanAvx512BwRuns()) {
    b.kernel = inverse_mapped::ChooseSpanAvx512Bw(g, false);
    RunBands(b, inverse_mapped::DrawSpanBand);
    return true;
  }
  // Blends pick their samples from rows loaded whole where the steps allow;
  // masked ones colour and mask at one offset: neither packing nor a second
  // gather. The others cost about what gathers cost here, and far less where
  // gathers are slow. Copies gather (see VectorCopy).
  const int windowRows = vbmi ? 0 : inverse_mapped::WindowRowsAvx2(g, d.uPerX, d.vPerX);
  // Packing pays when the draw covers about as many pixels as the cell holds
  // and one thread draws it: rows packed by one thread and sampled by the
  // others would have to travel between their caches.
  const int64_t cellPixels = static_cast<int64_t>(d.cellWidth) * height;
  const bool packed = bands == 1 && masked && windowRows == 0 && cellPixels <= 2 * rows * columns && cellPixels <= (int64_t{1} << 26);
  if (packed) {
    if (packedCell.size() < static_cast<size_t>(cellPixels)) packedCell.resize(static_cast<size_t>(cellPixels));
    (vbmi ? inverse_mapped::PackMaskedCell : inverse_mapped::PackMaskedCellAvx2)(cellTop, sourceStride, d.cellWidth, height,
                                                                              maskOffset, d.opacity, packedCell.data());
    b.g.cellTop = reinterpret_cast<const uint8_t*>(packedCell.data());
    b.g.stride = d.cellWidth * 4;
  }
  const bool window = std::abs(d.uPerX) <= 65536 && std::abs(d.vPerX) <= inverse_mapped::kWindowRowStep && (packed || !masked);
  b.kernel = vbmi ? inverse_mapped::ChooseSpanAvx512(packed, window, false) : inverse_mapped::ChooseSpanAvx2(b.g, false, packed, windowRows);
  RunBands(b, inverse_mapped::DrawSpanBand);
  return true;
}

// The vector copy of a draw's rows, or null when none may run. Copies do not
// depend on what was drawn before, so each row's span is drawn on its own.
SpanKernel VectorCopy(const GeneralSpan& g, const InverseMappedDraw& d, int height, ptrdiff_t stride) {
  if (!VectorFormsFit(d, height, stride)) return nullptr;
  if (!BlendKernelsUseAvx512Vbmi()) {
    return inverse_mapped::SpanAvx512BwRuns() ? inverse_mapped::ChooseSpanAvx512Bw(g, true) : inverse_mapped::ChooseSpanAvx2(g, true, false);
  }
  const bool window = std::abs(d.uPerX) <= 65536 && std::abs(d.vPerX) <= inverse_mapped::kWindowRowStep;
  return inverse_mapped::ChooseSpanAvx512(false, window, true);
}
#endif

// The plain copy of a row's span, whose samples all lie inside the cell. It
// needs no reuse rule: a repeated sample copies the same pixel again, or skips
// the same key pixel again.
template <bool kPalette>
void CopyRow(uint8_t* out, const uint8_t* cellTop, ptrdiff_t stride, const RgbQuad* palette, uint32_t key, int64_t u,
             int64_t v, int64_t uStep, int64_t vStep, int64_t count) {
  for (int64_t i = 0; i < count; ++i, u += uStep, v += vStep, out += 3) {
    const ptrdiff_t row = static_cast<ptrdiff_t>(v >> 16), col = static_cast<ptrdiff_t>(u >> 16);
    if constexpr (kPalette) {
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

// Rows of samples for the plain blend of turned 24-bit draws, reused between
// draws so that drawing allocates nothing per frame.
thread_local std::vector<uint8_t> sampledColours, sampledMasks;
thread_local std::vector<int32_t> repeatedAt;

// The previous sample of the reuse rule and its result, carried along the
// rows of a draw.
struct PlainCarry {
  int64_t col = kNoPosition, row = kNoPosition;
  uint8_t result[3] = {0, 0, 0};
};

// Copies the samples of a row's span (and, kMasked, their mask pixels) into
// rows of their own, and lists the pixels that repeat the sample before them.
// Returns how many do; the carry gets the span's last sample.
template <bool kMasked>
size_t SampleTurnedRow(uint8_t* colours, uint8_t* masks, int32_t* repeatedAt, const uint8_t* cellTop, ptrdiff_t stride,
                       ptrdiff_t maskOffset, const InverseMappedDraw& d, int64_t u, int64_t v, int64_t count,
                       PlainCarry* carry) {
  int64_t lastCol = carry->col, lastRow = carry->row;
  size_t repeats = 0;
  const int64_t uStep = d.uPerX, vStep = d.vPerX;
  for (int64_t i = 0; i < count; ++i, u += uStep, v += vStep) {
    const int64_t col = u >> 16, row = v >> 16;
    repeatedAt[repeats] = static_cast<int32_t>(i);
    repeats += col == lastCol && row == lastRow;
    lastCol = col, lastRow = row;
    // Pixels are read and written as dwords: the picture's buffer has room past its last row.
    const uint8_t* p = cellTop - row * stride + col * 3;
    std::memcpy(colours + i * 3, p, 4);
    if constexpr (kMasked) std::memcpy(masks + i * 3, p + maskOffset, 4);
  }
  carry->col = lastCol, carry->row = lastRow;
  return repeats;
}

// The plain blend of a 24-bit row's span, whose samples all lie inside the
// cell: the samples are first copied into a row of their own, which the row
// kernels then blend in one pass; a pixel that repeats the sample before it
// then takes that pixel's result, in order, as the reuse rule gives it. Key
// pixels are left by the kernels, and so are their repeats, whichever row
// their run began on.
void BlendTurnedRow24(uint8_t* out, const uint8_t* cellTop, ptrdiff_t stride, ptrdiff_t maskOffset, const InverseMappedDraw& d,
                      uint32_t key, int64_t u, int64_t v, int64_t count, PlainCarry* carry) {
  const bool masked = d.mode == kTransColourAndMask;
  // Room for a dword store at the last pixel.
  const size_t bytes = static_cast<size_t>(count) * 3 + 4;
  if (sampledColours.size() < bytes) sampledColours.resize(bytes), sampledMasks.resize(bytes);
  uint8_t* colours = sampledColours.data();
  uint8_t* masks = sampledMasks.data();
  if (repeatedAt.size() < static_cast<size_t>(count)) repeatedAt.resize(static_cast<size_t>(count));
  const size_t repeats = masked ? SampleTurnedRow<true>(colours, masks, repeatedAt.data(), cellTop, stride, maskOffset, d, u, v, count, carry)
                                : SampleTurnedRow<false>(colours, masks, repeatedAt.data(), cellTop, stride, maskOffset, d, u, v, count, carry);
  const size_t n = static_cast<size_t>(count);
  if (masked) {
    d.additive ? AddRowByMask(out, colours, masks, n, d.opacity) : BlendRowByMask(out, colours, masks, n, d.opacity);
  } else {
    d.additive ? KeyAddRow24(out, colours, n, key, d.opacity) : KeyBlendRow24(out, colours, n, key, d.opacity);
  }
  const auto isKey = [&](int64_t i) {
    const uint8_t* c = colours + i * 3;
    return static_cast<uint32_t>(c[0] | (c[1] << 8) | (c[2] << 16)) == key;
  };
  for (size_t r = 0; r < repeats; ++r) {
    const int32_t i = repeatedAt[r];
    if (isKey(i)) continue;
    const uint8_t* from = i == 0 ? carry->result : out + (i - 1) * 3;
    uint8_t* to = out + static_cast<ptrdiff_t>(i) * 3;
    to[0] = from[0], to[1] = from[1], to[2] = from[2];
  }
  const uint8_t* last = out + (count - 1) * 3;
  carry->result[0] = last[0], carry->result[1] = last[1], carry->result[2] = last[2];
}

// kCopy: opacity 255, not additive, no mask: the result is the source pixel,
// so it needs no table at all.
template <bool kPalette, bool kAdditive, bool kCopy>
void RunLoop(const Sprite& source, Sprite* target, const InverseMappedDraw& d) {
  const Dib& dib = source.dib;
  const int height = dib.height;
  const int64_t uLimit = static_cast<int64_t>(d.cellWidth) << 16;
  const int64_t vLimit = static_cast<int64_t>(height) << 16;
  const ptrdiff_t sourceStride = dib.Stride();
  const int bytesPerPixel = kPalette ? 1 : 3;
  const uint8_t* cellTop = dib.RowFromTop(0) + static_cast<ptrdiff_t>(d.cellStart) * bytesPerPixel;
  // Without a key, no pixel value can match kNoKey24.
  const uint32_t key = DrawKey(source, d, cellTop, kPalette);
#if defined(__x86_64__)
  if constexpr (!kPalette) {
    if (RunVectorBlend(source, target, d, cellTop, key)) return;
  }
  [[maybe_unused]] const GeneralSpan copySpan{cellTop, static_cast<int32_t>(sourceStride), 0, uLimit, vLimit, key, 255, false, false};
  [[maybe_unused]] const SpanKernel vectorCopy = kCopy && !kPalette ? VectorCopy(copySpan, d, height, sourceStride) : nullptr;
#endif

  const uint8_t* opacityRow = multiplyTable + (d.opacity << 8);
  const uint8_t* restRow = multiplyTable + ((255 - d.opacity) << 8);
  int64_t lastCol = kNoPosition, lastRow = kNoPosition;
  bool lastSkipped = true;

  // Locals, so the byte stores below cannot make the compiler reload them.
  const int64_t uPerX = d.uPerX, vPerX = d.vPerX;
  const ptrdiff_t maskOffset = static_cast<ptrdiff_t>(d.cellWidth) * 3;
  const RgbQuad* palette = dib.palette;
  uint8_t last0 = 0, last1 = 0, last2 = 0;
  PlainCarry plain;
  const int64_t columns = d.right - d.left;
  const AxisCut uCut(d.uPerX), vCut(d.vPerX);
  auto [uRow, vRow] = SampleOrigin(d, height);
  for (int y = d.top; y < d.bottom; ++y, uRow += d.uPerY, vRow += d.vPerY) {
    int64_t first = 0, end = columns;
    uCut.Cut(uRow, 0, uLimit, &first, &end);
    vCut.Cut(vRow, 0, vLimit, &first, &end);
    if (first >= end) continue;
    uint8_t* out = target->dib.RowFromTop(y) + (d.left + first) * 3;
    int64_t u = uRow + uPerX * first, v = vRow + vPerX * first;
#if defined(__x86_64__)
    // The vector copy writes whole 16-pixel blocks only inside the row's span.
    if constexpr (kCopy && !kPalette) {
      const int64_t n = end - first, blocks = (n + 15) / 16 * 16;
      if (vectorCopy && FitsInt32(u) && FitsInt32(v) && FitsInt32(u + uPerX * blocks) &&
          FitsInt32(v + vPerX * blocks) && FitsInt32(uPerX * 16) && FitsInt32(vPerX * 16)) {
        ReuseCarry unused;
        vectorCopy(copySpan, out, u, v, uPerX, vPerX, n, &unused);
        // The next sample starts afresh.
        lastCol = lastRow = kNoPosition;
        continue;
      }
    }
#endif
    if constexpr (kCopy) {
      CopyRow<kPalette>(out, cellTop, sourceStride, palette, key, u, v, uPerX, vPerX, end - first);
      continue;
    }
    if constexpr (!kPalette) {
      BlendTurnedRow24(out, cellTop, sourceStride, maskOffset, d, key, u, v, end - first, &plain);
    } else {
      // Palette blends, pixel by pixel; the cut leaves only samples inside the cell.
      for (int64_t i = first; i < end; ++i, u += uPerX, v += vPerX, out += 3) {
        const int64_t col = u >> 16, row = v >> 16;
        if (col == lastCol && row == lastRow) {
          if (!lastSkipped) out[0] = last0, out[1] = last1, out[2] = last2;
          continue;
        }
        lastCol = col;
        lastRow = row;
        const uint8_t index = cellTop[col - row * sourceStride];
        lastSkipped = index == key;
        if (lastSkipped) continue;
        // Channels in locals, not an array: stores to the target would make
        // the compiler keep an array in memory.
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
