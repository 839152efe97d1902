// Sprite construction, reset and release, surface creation and the small
// surface operations every other graphics file builds on.
#include "graphics/sprite.h"

#include "graphics/bit_blt.h"
#include "graphics/kept_colours.h"

Sprite::Sprite() = default;

Sprite::~Sprite() { DestroySprite(); }

// A null dc means no surface, so this returns before anything is cleared: spec and isTextSprite
// are then left as they were.
void Sprite::ReleaseSpriteSurface() {
  if (dc == nullptr) return;
  dib.FreeBitmap();
  keptColours.reset();
  dc = nullptr;
  isTextSprite = 0;
  spec[0] = '\0';
}

void Sprite::ResetSprite() {
  ReleaseSpriteSurface();
  animStart = 0;
  animStep = 1;
  cellCount = 1;
  cell = 0;
  transMode = kTransOpaque;
  alpha = -1;
  cellMs = 0;
  animMode = 0;
  isTextSprite = 0;
  spec[0] = '\0';
  cellMsTable.reset();
  // An empty slot reports a size of 0 x 0.
  dib.width = 0;
  dib.height = 0;
}

// ResetSprite frees the bitmap only through ReleaseSpriteSurface, which needs dc; the second
// FreeBitmap also frees a bitmap a decoder filled but never adopted.
void Sprite::DestroySprite() {
  ResetSprite();
  dib.FreeBitmap();
}

void Sprite::CreateSurface(int width, int height, int bitsPerPixel) {
  ReleaseSpriteSurface();
  // dc is set only when creation succeeded, so HasImage stays false for a bad size.
  if (dib.CreateEmptyDib(width, height, bitsPerPixel)) dc = &dib;
}

void Sprite::LoadSurfaceFromBmp(std::string_view path) {
  ReleaseSpriteSurface();
  if (dib.LoadBmpFile(path)) dc = &dib;
}

void Sprite::AdoptLoadedDib() { dc = dib.HasBitmap() ? &dib : nullptr; }

void Sprite::BltToSurface(int x, int y, int width, int height, const Dib* sourceDc, int sourceX, int sourceY,
                          uint32_t rasterOperation) {
  // Only SRCCOPY copies; any other raster operation, or a missing surface on either side, draws
  // nothing.
  if (dc == nullptr || sourceDc == nullptr || rasterOperation != SRCCOPY) return;
  BitBlt(dc, x, y, width, height, sourceDc, sourceX, sourceY);
}

void Sprite::FillSurfaceRect(int left, int top, int right, int bottom, uint32_t colorRef) {
  spec[0] = '\0';
  if (dc != nullptr) FillDibRect(dc, left, top, right, bottom, colorRef);
}

// A 300-pixel-wide image with cellCount 3 gives a pitch of 100; a cellCount of 0 or less counts as
// 1.
int Sprite::GetCellPitch() const { return dib.width / (cellCount > 0 ? cellCount : 1); }

int32_t Sprite::CurrentCellMs() const {
  // The table is read only for an in-range cell; otherwise cellMs itself, possibly kPerCellMs, is
  // returned.
  if (cellMs == kPerCellMs && cellMsTable != nullptr && cell >= 0 && cell < cellCount) return cellMsTable[cell];
  return cellMs;
}

int Sprite::GetCellWidth() const {
  const int pitch = GetCellPitch();
  // Mode 1 holds colour and mask side by side in each cell, so a pitch of 100 draws 50 wide.
  return transMode == kTransColourAndMask ? pitch / 2 : pitch;
}
