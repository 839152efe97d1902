// What the forms of the inverse-mapped draw share: the per-draw state of a
// vector span and the reuse carry that passes between spans and rows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace inverse_mapped {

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
// Eight pixels a step by AVX2 gathers; the caller checks the processor.
// `packed`: g.cellTop is a cell packed by PackMaskedCellAvx2, rows from the top.
SpanKernel ChooseSpanAvx2(const GeneralSpan& g, bool copy, bool packed);

// Mask images are first packed into one dword per pixel, so that each sample
// needs one gather, not two. The source's share of the blend depends on the
// source pixel alone, so it is taken here once per pixel: the colour bytes
// hold T[w][colour] and the top byte the target's weight 255 - w, where
// w = 255 - m, or T[255 - m][a] under opacity a. Rows run from the top;
// `packed` holds width * height entries.
void PackMaskedCellAvx2(const uint8_t* cellTop, ptrdiff_t stride, int width, int height, ptrdiff_t maskOffset,
                        int opacity, uint32_t* packed);

}  // namespace inverse_mapped
