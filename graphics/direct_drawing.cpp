// Direct drawing onto displaySurface, and the C functions the executable
// exports for plug-ins (window, surfaces, sprites, images). Plug-ins find
// them by name at load, so they keep default visibility.
#include "graphics/direct_drawing.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "core/main_window.h"
#include "graphics/bit_blt.h"
#include "graphics/color_ref.h"
#include "graphics/compositor_seams.h"
#include "graphics/image_loader.h"
#include "graphics/plugin_handles.h"
#include "graphics/shared_surfaces.h"
#include "platform/ombrel_plugin_abi.h"
#include "platform/window.h"

// Plug-ins look these functions up by name when they load, so C linkage keeps the names unmangled
// and default visibility keeps them in the dynamic symbol table.
#define OMBREL_EXPORT extern "C" __attribute__((visibility("default")))

// The layout plug-ins are built against (LP64: the pointer after 4 bytes of padding).
static_assert(sizeof(DibInfo) == 24 && offsetof(DibInfo, bits) == 16);

namespace {

// Size of the name buffer a plug-in passes to OmbrGetFontType: at most 255 characters, then the
// terminator.
constexpr int kFontNameBytes = 256;

// Valid sprite numbers are 0..kSpriteCount-1, checked before any index into sprites.
bool IsSprite(int n) { return n >= 0 && n < kSpriteCount; }

// The surface behind a drawing handle; null for the window and unknown ones.
Sprite* SurfaceOfHandle(OmbrelHDC handle) {
  // Only the display and new handles map to surfaces; the window handle gives null here and is
  // handled through IsWindowHandle.
  if (handle == PluginDisplayHandle()) return &displaySurface;
  if (handle == PluginNewHandle()) return &newSurface;
  return nullptr;
}

// The window's drawing handle, or the window itself (OmbrGetWindow) standing
// in for the context a plug-in would take of it.
bool IsWindowHandle(OmbrelHDC handle) {
  // A plug-in may pass either the window's drawing handle or the raw window pointer; with no main
  // window, or a null handle, this is false.
  return mainWindow && handle != nullptr &&
         (handle == PluginWindowHandle() || reinterpret_cast<void*>(handle) == static_cast<void*>(mainWindow->window));
}

// BitBlt (source copy) of a whole image to (0, 0) of a handle's picture;
// the window shows it at once.
void BlitImageToHandle(OmbrelHDC handle, const Sprite& image) {
  if (!image.HasImage()) return;
  if (Sprite* target = SurfaceOfHandle(handle)) {
    // The whole image goes to the target's top-left corner at the image's own size.
    BitBlt(&target->dib, 0, 0, image.dib.width, image.dib.height, &image.dib, 0, 0);
  } else if (IsWindowHandle(handle)) {
    // Any depth goes through a 24-bit copy first, as the window takes 24 bits.
    Dib copy;
    // If the 24-bit copy cannot be made (a size DibSizeAllowed refuses), nothing is drawn.
    if (!copy.CreateEmptyDib(image.dib.width, image.dib.height, 24)) return;
    BitBlt(&copy, 0, 0, image.dib.width, image.dib.height, &image.dib, 0, 0);
    platform::BlitToWindow(mainWindow->window, 0, 0, copy.width, copy.height, copy.View(), 0, 0);
  }
}

}  // namespace

void DrawClearOnDisplay() { displaySurface.FillSurfaceRect(0, 0, screenWidth, screenHeight, kColorRefBlack); }

void DrawFillOnDisplay(int red, int green, int blue) {
  displaySurface.FillSurfaceRect(0, 0, screenWidth, screenHeight, ColorRefFromBytes(red, green, blue));
}

void DrawBackgroundOnDisplay() {
  if (!backgroundSurface.HasImage()) return;
  // A screen-sized block from the background's top-left corner; with no background loaded the
  // display is left as it is.
  BitBlt(&displaySurface.dib, 0, 0, screenWidth, screenHeight, &backgroundSurface.dib, 0, 0);
}

void DrawBackgroundRotatedOnDisplay(int x, int y, int xScale, int yScale, int angle) {
  // These settings stay on the background afterwards, so later draws of it are also opaque,
  // single-celled and fully opaque.
  backgroundSurface.transMode = kTransOpaque;
  backgroundSurface.cellCount = 1;
  backgroundSurface.cell = 0;
  backgroundSurface.alpha = 255;
  backgroundSurface.DrawSpriteRotated(&displaySurface, x, y, xScale, yScale, angle, 0);
}

bool SetSpriteCellAndAlpha(int n, int cell, int alpha) {
  if (!IsSprite(n)) return false;
  Sprite& sprite = sprites[n];
  // With cellCount 4, cell 9 becomes 3 and -2 becomes 0; cellCount 0 gives max(-1, 0) = 0. Alpha
  // 300 becomes 255.
  sprite.cell = std::clamp(cell, 0, std::max(sprite.cellCount - 1, 0));
  sprite.alpha = std::clamp(alpha, 0, 255);
  return true;
}

void DrawSpriteOnDisplay(int n, int cell, int alpha, int x, int y) {
  if (SetSpriteCellAndAlpha(n, cell, alpha)) sprites[n].DrawSprite(&displaySurface, nullptr, x, y);
}

void DrawSpriteRotatedOnDisplay(int n, int cell, int alpha, int x, int y, int xScale, int yScale, int angle,
                                bool keepAlpha) {
  if (!IsSprite(n)) return;
  // Saved before SetSpriteCellAndAlpha overwrites it; the new cell is kept either way.
  const int32_t former = sprites[n].alpha;
  SetSpriteCellAndAlpha(n, cell, alpha);
  sprites[n].DrawSpriteRotated(&displaySurface, x, y, xScale, yScale, angle, 0);
  // Without keepAlpha, as DrawSP2 calls it, the clamped opacity stays in the sprite.
  if (keepAlpha) sprites[n].alpha = former;
}

void DrawSpriteAffineOnDisplay(int n, int cell, int alpha, int x, int y, int m11, int m12, int m21, int m22) {
  if (!IsSprite(n)) return;
  const int32_t former = sprites[n].alpha;
  SetSpriteCellAndAlpha(n, cell, alpha);
  sprites[n].DrawSpriteAffine(&displaySurface, x, y, m11, m12, m21, m22);
  // Unlike the rotated draw, the former opacity is always put back.
  sprites[n].alpha = former;
}

OMBREL_EXPORT OmbrelHWND OmbrGetWindow(void) {
  // Null until the main window exists.
  return reinterpret_cast<OmbrelHWND>(mainWindow ? mainWindow->window : nullptr);
}

OMBREL_EXPORT void OmbrGetWindowSize(int* width, int* height) {
  // Either pointer may be null; only the ones given are written.
  if (width) *width = screenWidth;
  if (height) *height = screenHeight;
}

OMBREL_EXPORT OmbrelHDC OmbrGetDestDC(void) { return PluginDisplayHandle(); }
OMBREL_EXPORT OmbrelHDC OmbrGetSrcDC(void) { return PluginNewHandle(); }

OMBREL_EXPORT void OmbrGetFontType(char* name, int* index) {
  const char* face = compositorSeams.nextFontFace();
  if (name) {
    // strncpy leaves no terminator when the face is 255 characters or longer, so one is written; a
    // 300-character face comes back as its first 255.
    std::strncpy(name, face, kFontNameBytes - 1);
    name[kFontNameBytes - 1] = '\0';
  }
  const int listed = compositorSeams.fontMenuIndex(face);
  // A face missing from the font menu (negative index) leaves *index as the caller set it.
  if (index && listed >= 0) *index = listed;
}

OMBREL_EXPORT void BltSpriteTo(OmbrelHDC destination, int sprite) {
  if (IsSprite(sprite)) BlitImageToHandle(destination, sprites[sprite]);
}

OMBREL_EXPORT void BltBGTo(OmbrelHDC destination) { BlitImageToHandle(destination, backgroundSurface); }

OMBREL_EXPORT void DrawBG(void) { DrawBackgroundOnDisplay(); }

OMBREL_EXPORT void DrawBG2(int x, int y, int xScale, int yScale, int angle) {
  DrawBackgroundRotatedOnDisplay(x, y, xScale, yScale, angle);
}

OMBREL_EXPORT void DrawSP(int sprite, int cell, int alpha, int x, int y) {
  DrawSpriteOnDisplay(sprite, cell, alpha, x, y);
}

OMBREL_EXPORT void DrawSP2(int sprite, int cell, int alpha, int x, int y, int xScale, int yScale, int angle) {
  DrawSpriteRotatedOnDisplay(sprite, cell, alpha, x, y, xScale, yScale, angle, false);
}

OMBREL_EXPORT void RenderSprite(int sprite, int cell, int x, int y, int alpha) {
  if (!IsSprite(sprite)) return;
  Sprite& s = sprites[sprite];
  // Unclamped but for a negative cell, which would index before the image.
  s.cell = std::max(cell, 0);
  // Stored as given, so -1 keeps DrawSprite's unblended copy, and other out-of-range values are
  // clamped only when drawn.
  s.alpha = alpha;
  // Caps the clip's right and bottom at INT32_MAX so a position near the top of the int range does
  // not wrap. With x = 10 and a 32-pixel cell, the clip runs from 10 to 42; DrawSprite then
  // narrows it to the target and the screen.
  auto edge = [](int64_t v) { return static_cast<int>(std::min<int64_t>(v, INT32_MAX)); };
  const InclusiveRect clip{x, y, edge(int64_t{x} + s.GetCellWidth()), edge(int64_t{y} + s.dib.height)};
  s.DrawSprite(&newSurface, &clip, x, y);
}

OMBREL_EXPORT void DrawClear(void) { DrawClearOnDisplay(); }
OMBREL_EXPORT void DrawFill(int red, int green, int blue) { DrawFillOnDisplay(red, green, blue); }

OMBREL_EXPORT void GetSpriteData(int sprite, int* cellWidth, int* height, int* cellCount) {
  // Unknown sprite numbers report zeros rather than leaving the outputs unset.
  const bool known = IsSprite(sprite);
  if (cellWidth) *cellWidth = known ? sprites[sprite].GetCellWidth() : 0;
  if (height) *height = known ? sprites[sprite].dib.height : 0;
  if (cellCount) *cellCount = known ? sprites[sprite].cellCount : 0;
}

OMBREL_EXPORT void AllocDIB(DibInfo* out, const char* imageSpec) {
  if (!out) return;
  *out = DibInfo{};
  if (!imageSpec) return;
  Sprite image;
  // The image lives in a temporary sprite; only the malloc'd copy of its pixels outlives this call
  // and belongs to the caller.
  LoadImageJpegFallback(&image, imageSpec);
  if (!image.HasImage()) return;
  const Dib& dib = image.dib;
  // Stride includes row padding: width 10 at 24 bits gives ((240 + 31) / 32) * 4 = 32 bytes, so
  // height 5 needs 160.
  const size_t bytes = static_cast<size_t>(dib.Stride()) * dib.height;
  auto* bits = static_cast<unsigned char*>(std::malloc(bytes));
  if (!bits) return;
  std::memcpy(bits, dib.bits, bytes);
  out->width = dib.width;
  out->height = dib.height;
  // 256 for 8 bits and 0 above 8 bits; only the count is reported, and no palette is copied.
  out->paletteEntries = dib.BitCount() <= 8 ? 1 << dib.BitCount() : 0;
  out->bits = bits;
}

OMBREL_EXPORT void FreeDIB(DibInfo* info) {
  if (!info) return;
  std::free(info->bits);
  // free(nullptr) does nothing, so clearing the pointer makes a second FreeDIB on the same record
  // harmless.
  info->bits = nullptr;
}
