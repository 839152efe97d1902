// DrawSpriteRotated: the current cell scaled by x and y percentages and turned
// about a centre, a positive angle counter-clockwise on the screen.
#include <algorithm>
#include <cmath>

#include "graphics/kernels/inverse_mapped_draw.h"
#include "graphics/sprite.h"

namespace {
constexpr double kRadiansPerDegree = 0.017453292519943278;
}

void Sprite::DrawSpriteRotated(Sprite* target, int centreX, int centreY, int xScale, int yScale, int angle,
                               int additive) {
  if (!HasImage() || target == nullptr || !target->HasImage() || target->dib.BitCount() != 24) return;
  // A zero scale would divide by zero; such a sprite has no area to draw.
  if (xScale == 0 || yScale == 0) return;
  const int depth = dib.BitCount();
  if (depth != 24 && !(depth == 8 && dib.paletteCount == 256)) return;
  if (transMode < kTransKeyTopLeft || transMode > kTransKeyTopRight) return;

  const double theta = -(angle % 360) * kRadiansPerDegree;
  const double sx = 100.0 / xScale, sy = 100.0 / yScale;
  InverseMappedDraw draw;
  draw.uPerX = static_cast<int64_t>(sx * std::cos(theta) * 65536);
  draw.uPerY = static_cast<int64_t>(sx * std::sin(theta) * 65536);
  draw.vPerX = static_cast<int64_t>(-sy * std::sin(theta) * 65536);
  draw.vPerY = static_cast<int64_t>(sy * std::cos(theta) * 65536);

  const int drawnCell = std::clamp(cell, 0, std::max(cellCount - 1, 0));
  draw.cellWidth = GetCellWidth();
  draw.cellStart = drawnCell * GetCellPitch();
  // Products in double: a scale from a damaged save may be any 32-bit value.
  const double w = draw.cellWidth * (xScale * 0.01), h = dib.height * (yScale * 0.01);
  const double halfDiagonal = 0.5 * std::sqrt(w * w + h * h);
  const int radius = halfDiagonal < 1e9 ? static_cast<int>(halfDiagonal) : 1000000000;
  draw.centreX = centreX;
  draw.centreY = centreY;
  draw.left = static_cast<int>(std::max<int64_t>(0, static_cast<int64_t>(centreX) - radius));
  draw.top = static_cast<int>(std::max<int64_t>(0, static_cast<int64_t>(centreY) - radius));
  draw.right = static_cast<int>(std::min<int64_t>(target->GetCellWidth(), static_cast<int64_t>(centreX) + radius));
  draw.bottom = static_cast<int>(std::min<int64_t>(target->dib.height, static_cast<int64_t>(centreY) + radius));
  draw.mode = transMode;
  // Unset opacity draws unblended, like 255; other values are kept to 0..255.
  draw.opacity = alpha == -1 ? 255 : std::clamp(alpha, 0, 255);
  draw.additive = additive != 0;
  RunInverseMappedDraw(*this, target, draw);
}
