// Nearest-neighbour inverse mapping with the engine's reuse rule: a target
// pixel that samples the same source pixel as the previous one gets the
// previous result again, so magnified sprites cost little per pixel. This
// works out what every form reads of the cell and picks the form.
#include "graphics/kernels/inverse_mapped_draw.h"

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

#include "graphics/kernels/blend_rows.h"
#include "graphics/kernels/inverse_mapped_internal.h"
#include "graphics/sprite.h"

namespace {

using inverse_mapped::DrawCell;

// The key a draw compares with: the current cell's corners in modes 0 and 4,
// the tag colour or index in mode 2; kNoKey24 when the mode has none.
uint32_t DrawKey(const Sprite& source, const InverseMappedDraw& d, const uint8_t* cellTop, bool indexed) {
  const bool keyed = d.mode == kTransKeyTopLeft || d.mode == kTransKeyTopRight || d.mode == kTransTagKey;
  if (!keyed) return kNoKey24;
  if (indexed) {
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

DrawCell CellOf(const Sprite& source, const InverseMappedDraw& d, bool indexed) {
  const Dib& dib = source.dib;
  DrawCell cell{};
  cell.top = dib.RowFromTop(0) + static_cast<ptrdiff_t>(d.cellStart) * (indexed ? 1 : 3);
  cell.stride = dib.Stride();
  cell.indexed = indexed;
  cell.palette = indexed ? dib.palette : nullptr;
  cell.height = dib.height;
  cell.uLimit = static_cast<int64_t>(d.cellWidth) << 16;
  cell.vLimit = static_cast<int64_t>(dib.height) << 16;
  cell.maskOffset = static_cast<ptrdiff_t>(d.cellWidth) * 3;
  cell.key = DrawKey(source, d, cell.top, indexed);
  std::tie(cell.u00, cell.v00) = SampleOrigin(d, dib.height);
  return cell;
}

}  // namespace

void RunInverseMappedDraw(const Sprite& source, Sprite* target, const InverseMappedDraw& draw) {
  if (draw.left >= draw.right || draw.top >= draw.bottom || draw.cellWidth <= 0) return;
  const bool indexed = source.dib.BitCount() == 8;
  if (indexed && draw.mode == kTransColourAndMask) return;
  const DrawCell cell = CellOf(source, draw, indexed);
  if (!indexed) {
    if (draw.uPerX == 65536 && draw.vPerX == 0) return inverse_mapped::RunUnscaledRows(cell, target, draw);
    if (inverse_mapped::RunVectorDraw(cell, target, draw)) return;
  }
  inverse_mapped::RunPlainDraw(cell, target, draw);
}
