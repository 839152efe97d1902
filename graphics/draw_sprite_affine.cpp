// DrawSpriteAffine: the colour half of the current cell through a 2 x 2 matrix
// given in thousandths, about a centre; the sprite becomes a mask image for good.
#include <algorithm>
#include <cmath>

#include "graphics/kernels/inverse_mapped_draw.h"
#include "graphics/sprite.h"

namespace {
// Below this determinant the matrix is treated as flattening the sprite, and nothing is drawn,
// since inverting it would give huge steps.
constexpr double kSmallestDeterminant = 0.001;
}

void Sprite::DrawSpriteAffine(Sprite* target, int centreX, int centreY, int m11, int m12, int m21, int m22) {
  if (!HasImage() || target == nullptr || !target->HasImage() || target->dib.BitCount() != 24) return;
  // Operands are thousandths: m11 = 1500 gives a = 1.5, and m12 = -250 gives b = -0.25.
  const double a = m11 / 1000.0, b = m12 / 1000.0, c = m21 / 1000.0, d = m22 / 1000.0;
  const double det = a * d - b * c;
  if (std::fabs(det) < kSmallestDeterminant) return;
  transMode = kTransColourAndMask;
  if (dib.BitCount() != 24) return;

  InverseMappedDraw draw;
  // The four steps are the matrix entries divided by det and scaled by 65536 into fixed point with
  // 16 fractional bits. For example, (1000, 0, 0, 1000) gives det 1, uPerX = vPerY = 65536 and the
  // cross terms 0.
  draw.uPerX = static_cast<int64_t>(d / det * 65536);
  draw.uPerY = static_cast<int64_t>(b / det * 65536);
  draw.vPerX = static_cast<int64_t>(c / det * 65536);
  draw.vPerY = static_cast<int64_t>(a / det * 65536);
  // Out-of-range cells are clamped to the nearest valid one, and a sprite with no cells draws cell
  // 0.
  const int drawnCell = std::clamp(cell, 0, std::max(cellCount - 1, 0));
  draw.cellWidth = GetCellWidth();
  draw.cellStart = drawnCell * GetCellPitch();
  const int width = draw.cellWidth, height = dib.height;
  // This is a generous bound on the turned cell's extent, with 2 pixels of margin. Under the
  // identity, a 100 x 50 cell gives halfWidth 102 and halfHeight 52.
  const int64_t halfWidth = static_cast<int64_t>(std::fabs(width * a)) + static_cast<int64_t>(std::fabs(height * b)) + 2;
  const int64_t halfHeight = static_cast<int64_t>(std::fabs(width * c)) + static_cast<int64_t>(std::fabs(height * d)) + 2;
  draw.centreX = centreX;
  draw.centreY = centreY;
  // The box is clipped to the target's first cell and its height. The sums are done in 64 bits so
  // a far-off centre cannot overflow.
  draw.left = static_cast<int>(std::max<int64_t>(0, centreX - halfWidth));
  draw.top = static_cast<int>(std::max<int64_t>(0, centreY - halfHeight));
  draw.right = static_cast<int>(std::min<int64_t>(target->GetCellWidth(), centreX + halfWidth));
  draw.bottom = static_cast<int>(std::min<int64_t>(target->dib.height, centreY + halfHeight));
  draw.mode = kTransColourAndMask;
  // An unset alpha (-1) draws unblended, and other values are kept to 0..255.
  draw.opacity = alpha == -1 ? 255 : std::clamp(alpha, 0, 255);
  RunInverseMappedDraw(*this, target, draw);
}
