// The Sprite: a bitmap with what was loaded into it, its transparency
// mode, opacity and cells; and the Sprite2 that draws one scaled and rotated.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "core/inclusive_rect.h"
#include "graphics/dib.h"
#include "graphics/picture_frame.h"

// Transparency modes shared by the drawing routines and the hit test.
enum TransparencyMode : int32_t {
  kTransKeyTopLeft = 0,
  kTransColourAndMask = 1,
  kTransTagKey = 2,
  kTransOpaque = 3,
  kTransKeyTopRight = 4,
};

// Cells that are never to advance by time.
constexpr int32_t kFrozenCellMs = 16777215;
// The `cellMs` that sends the animation tick to `cellMsTable`. It is kept
// apart from every duration a tag can give (tag numbers stop at +-INT32_MAX),
// so an explicit ":a/2,-1,0;" stays a negative duration, one that never
// elapses under the tick's unsigned test: that sprite does not animate.
constexpr int32_t kPerCellMs = INT32_MIN;
constexpr size_t kSpriteSpecSize = 512;

class KeptColours;

class Sprite {
 public:
  Sprite();  // ConstructSprite
  ~Sprite();  // DestroySprite
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  char spec[kSpriteSpecSize] = {};
  uint32_t animStart = 0;
  int32_t animStep = 1;
  int32_t keyRed = 0;
  int32_t keyGreen = 0;
  int32_t keyBlue = 0;
  int32_t keyIndex = 0;
  // The device context: the sprite's own bitmap while it holds one, else null.
  Dib* dc = nullptr;
  Dib dib;
  int32_t isTextSprite = 0;
  int32_t transMode = kTransOpaque;
  int32_t alpha = -1;
  int32_t cell = 0;
  int32_t cellCount = 1;
  int32_t cellMs = 0;
  std::unique_ptr<int32_t[]> cellMsTable;
  int32_t animMode = 0;
  // The 24-bit picture of an 8-bit surface that its draws keep (never saved;
  // it goes with the surface).
  std::unique_ptr<KeptColours> keptColours;
  // Set by a caller that will show the next load centred in a surface of
  // this size (never saved): the JPEG decoders then make that surface.
  PictureFrame loadFrame;

  // Deletes the surface and clears dc, isTextSprite and spec; nothing at all
  // when the sprite holds no surface.
  void ReleaseSpriteSurface();
  // Releases the surface and returns every load setting to its default.
  void ResetSprite();
  void DestroySprite();
  // A zero-filled bitmap of that size; the sprite stays empty for bad sizes.
  void CreateSurface(int width, int height, int bitsPerPixel);
  // Loads a BMP file; a failed load leaves the sprite empty.
  void LoadSurfaceFromBmp(std::string_view path);
  void BltToSurface(int x, int y, int width, int height, const Dib* sourceDc, int sourceX, int sourceY,
                    uint32_t rasterOperation);
  // Clears spec and fills the rectangle (right and bottom excluded).
  void FillSurfaceRect(int left, int top, int right, int bottom, uint32_t colorRef);
  // Width of one cell as drawn: the colour half in mode 1.
  int GetCellWidth() const;
  // The duration of the current cell as the animation tick compares it: its
  // entry of the per-cell table when the tag gave one, else `cellMs`.
  int32_t CurrentCellMs() const;
  // Distance between the starts of two cells in the image.
  int GetCellPitch() const;
  bool HasImage() const { return dc != nullptr && dib.bits != nullptr; }
  // Takes the bitmap of a Dib filled elsewhere (a decoder) as this sprite's surface.
  void AdoptLoadedDib();

  // Drawing onto a 24-bit target (blitters).
  void DrawSprite(Sprite* target, const InclusiveRect* clip, int x, int y);
  void DrawSpriteRotated(Sprite* target, int centreX, int centreY, int xScale, int yScale, int angle, int additive);
  void DrawSpriteAffine(Sprite* target, int centreX, int centreY, int m11, int m12, int m21, int m22);

  // Decoders of the image loader; each first releases the surface. A failed
  // decode leaves the sprite empty (a picture that does not decode is an error).
  // The JPEG ones decode into `loadFrame` when it is set.
  void LoadJpegFile(std::string_view path);
  void LoadJpegHostFile(const std::string& hostPath);
  void LoadSpbFile(std::string_view path);
  // Members as FindArchiveEntry describes them; the offset excludes the lead bytes.
  void LoadArchiveImageEntry(int kind, int32_t memberOffset, int32_t storedSize, int32_t originalSize,
                             std::string_view archivePath);
  void LoadJpegFromArchive(int kind, int32_t memberOffset, int32_t storedSize, int32_t originalSize,
                           std::string_view archivePath);
  // Decodes byteCount bytes at the file's position through the plug-in; 1 or 0.
  int LoadSurfaceWithPlugin(FILE* file, int32_t byteCount, const char* dllName);

  // Button hit test at x, y inside the current cell: 1 where the image is transparent.
  int IsImageTransparentAt(int x, int y) const;
};

class Sprite2 {
 public:
  int32_t x = 0;
  int32_t y = 0;
  int32_t xScale = 0;
  int32_t yScale = 0;
  int32_t angle = 0;
  char spec[256] = {};
  int32_t visible = 0;
  int32_t additive = 0;
  Sprite sprite;
};
