// The message window's operations: erase and clear, the shaded or image
// background, the text blend read back from the layer and the alpha map.
#include "textwindow/window_operations.h"

#include <algorithm>
#include <cstring>

#include "core/main_window.h"
#include "graphics/compose_screen.h"
#include "graphics/dirty_rect.h"
#include "graphics/layer_state.h"
#include "graphics/multiply_table.h"
#include "graphics/narrow_position.h"
#include "graphics/play_effect.h"
#include "graphics/shared_surfaces.h"
#include "platform/window.h"
#include "textwindow/text_window.h"

namespace {

uint8_t* RowFromTop(Sprite& surface, int y) {
  // DIBs are stored bottom-up, so screen row y is DIB row height-1-y. For example, with height
  // 480, y 0 is stored row 479.
  return surface.dib.bits + static_cast<size_t>(surface.dib.height - 1 - y) * DibStride(24, surface.dib.width);
}

bool Usable(const Sprite& surface) {
  // Only 24-bit surfaces at least the screen's size pass. This lets callers index them with screen
  // coordinates, which is why every caller clamps to the screen first.
  return surface.HasImage() && surface.dib.infoHeader.biBitCount == 24 && surface.dib.width >= screenWidth &&
         surface.dib.height >= screenHeight;
}

bool ClampToScreen(int* left, int* top, int* right, int* bottom) {
  *left = std::max(*left, 0);
  *top = std::max(*top, 0);
  *right = std::min(*right, screenWidth - 1);
  *bottom = std::min(*bottom, screenHeight - 1);
  // False when clamping leaves the rectangle empty.
  return *right >= *left && *bottom >= *top;
}

void MultiplyRect(int left, int top, int right, int bottom, int32_t rgb, Sprite& target) {
  // rgb is laid out 0x00RRGGBB, so the low byte tints blue. Each channel's tint picks a 256-entry
  // row of multiplyTable, which is then indexed by the pixel's value.
  const uint8_t* blue = &multiplyTable[(rgb & 0xFF) << 8];
  const uint8_t* green = &multiplyTable[((rgb >> 8) & 0xFF) << 8];
  const uint8_t* red = &multiplyTable[((rgb >> 16) & 0xFF) << 8];
  for (int y = top; y <= bottom; ++y) {
    uint8_t* p = RowFromTop(target, y) + left * 3;
    for (int x = left; x <= right; ++x, p += 3) p[0] = blue[p[0]], p[1] = green[p[1]], p[2] = red[p[2]];
  }
}

const uint8_t* AlphaRow(int y) {
  // The alpha map is bottom-up like the DIBs, with one byte per pixel and screenWidth bytes per
  // row.
  return textWindow.textAlphaMap + static_cast<size_t>(screenHeight - 1 - y) * screenWidth;
}

void DarkenPixel(uint8_t* p, uint8_t a) {
  p[0] = MultiplyByTable(p[0], 255 - a);
  p[1] = MultiplyByTable(p[1], 255 - a);
  p[2] = MultiplyByTable(p[2], 255 - a);
}

// The stored text over the target within the rectangle (already on the screen).
void BlendStoredText(int left, int top, int right, int bottom, Sprite& target) {
  TextWindow& tw = textWindow;
  if (!Usable(tw.textLayerSurface) || !AlphaMapCoversScreen()) return;
  // The distance shadow and the near shadow exclusive: the offset shadow is used only when
  // shadeDistanceOn and textShadow are both set.
  const bool distance = tw.shadeDistanceOn && tw.textShadow;
  if (distance) {
    for (int y = top; y <= bottom; ++y) {
      // The offsets are added in 64 bits so a large shade distance cannot overflow before the
      // range check.
      const int64_t shadowY = int64_t{y} + tw.shadeDistanceY;
      if (shadowY < 0 || shadowY >= screenHeight) continue;
      const uint8_t* alpha = AlphaRow(y);
      uint8_t* row = RowFromTop(target, static_cast<int>(shadowY));
      for (int x = left; x <= right; ++x) {
        const int64_t shadowX = int64_t{x} + tw.shadeDistanceX;
        if (alpha[x] == 0 || shadowX < 0 || shadowX >= screenWidth) continue;
        DarkenPixel(row + shadowX * 3, alpha[x]);
      }
    }
  }
  const bool nearShadow = !distance && tw.textShadow;
  // Each inked pixel becomes p*(255-a)+layer, capped at 255. For the near shadow, the pixel to the
  // right is darkened before its own turn in the loop, so its ink is blended over the shadow.
  for (int y = top; y <= bottom; ++y) {
    const uint8_t* alpha = AlphaRow(y);
    const uint8_t* layer = RowFromTop(tw.textLayerSurface, y);
    uint8_t* row = RowFromTop(target, y);
    for (int x = left; x <= right; ++x) {
      const uint8_t a = alpha[x];
      if (a == 0) continue;
      uint8_t* p = row + x * 3;
      for (int c = 0; c < 3; ++c)
        p[c] = static_cast<uint8_t>(std::min(255, MultiplyByTable(p[c], 255 - a) + layer[x * 3 + c]));
      if (nearShadow && x + 1 < screenWidth) DarkenPixel(p + 3, a);
    }
  }
}

// The window rectangle cut by an optional clip, clamped to the screen.
bool WindowRectWithin(const InclusiveRect* clip, InclusiveRect* out) {
  TextWindow& tw = textWindow;
  InclusiveRect r{tw.textWindowLeft, tw.textWindowTop, tw.textWindowRightBottom[0], tw.textWindowRightBottom[1]};
  if (clip != nullptr) {
    r.left = std::max(r.left, clip->left);
    r.top = std::max(r.top, clip->top);
    r.right = std::min(r.right, clip->right);
    r.bottom = std::min(r.bottom, clip->bottom);
  }
  if (!ClampToScreen(&r.left, &r.top, &r.right, &r.bottom)) return false;
  *out = r;
  return true;
}

void PlayWindowEffect(const InclusiveRect& rect) {
  TextWindow& tw = textWindow;
  PlayEffect(tw.windowEffectType, tw.windowEffectMs, tw.windowEffectMask, &rect);
}

// The window rectangle with its right and bottom edges moved out by `grow`;
// a window corner from a damaged save is kept in range.
InclusiveRect GrownWindowRect(int grow) {
  const TextWindow& tw = textWindow;
  return {tw.textWindowLeft, tw.textWindowTop, NarrowPosition(int64_t{tw.textWindowRightBottom[0]} + grow),
          NarrowPosition(int64_t{tw.textWindowRightBottom[1]} + grow)};
}

}  // namespace

bool ClampedWindowRect(InclusiveRect* out) { return WindowRectWithin(nullptr, out); }

void PresentRect(int x, int y, int width, int height) {
  // Does nothing when there is no main window or the display surface has no image.
  if (mainWindow == nullptr || !displaySurface.HasImage()) return;
  platform::BlitToWindow(mainWindow->window, x, y, width, height, displaySurface.dib.View(), x, y);
}

void PresentTextWindowRect() {
  InclusiveRect r;
  // The rectangle is inclusive, so the width is right-left+1: columns 10..19 give 10.
  if (ClampedWindowRect(&r)) PresentRect(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
}

void EraseTextWindow() {
  TextWindow& tw = textWindow;
  // Visible and drawn are cleared before composing, so the composition sees a hidden window. The
  // effect plays over the whole dirtyRect, which can be larger than the window.
  if (!tw.textWindowDrawn || !tw.textWindowErase) return;
  tw.textWindowVisible = 0;
  tw.textWindowDrawn = 0;
  AddDirtyRect(tw.textWindowLeft, tw.textWindowTop, tw.textWindowRightBottom[0], tw.textWindowRightBottom[1]);
  const InclusiveRect rect = dirtyRect;
  ComposeScreenRect(&rect);
  PlayWindowEffect(rect);
}

void EraseTextWindowForced() {
  TextWindow& tw = textWindow;
  const int32_t kept = tw.textWindowErase;
  tw.textWindowErase = 1;
  EraseTextWindow();
  tw.textWindowErase = kept;
}

void ClearTextBuffers() {
  TextWindow& tw = textWindow;
  // The layer is filled only if it has an image. The alpha clear is capped at the map's size even
  // when the screen is larger.
  if (tw.textLayerSurface.HasImage()) tw.textLayerSurface.FillSurfaceRect(0, 0, screenWidth, screenHeight, 0);
  tw.textLayerSurface.spec[0] = '\0';
  const size_t bytes = std::min<size_t>(static_cast<size_t>(screenWidth) * screenHeight, sizeof tw.textAlphaMap);
  std::memset(tw.textAlphaMap, 0, bytes);
  tw.shownPageText.clear();
}

void RedrawTextWindowArea(int grow) {
  TextWindow& tw = textWindow;
  const InclusiveRect rect = GrownWindowRect(grow);
  ComposeScreenRect(&rect);
  // Effect 1 with 0 ms and no mask.
  PlayEffect(1, 0, nullptr, &rect);
  tw.textWindowDrawn = tw.textWindowVisible = 1;
}

void ClearTextPage() {
  TextWindow& tw = textWindow;
  tw.textColumn = tw.textLine = 0;
  tw.textButtonCount = 0;
  tw.nextTextButtonNumber = tw.textButtonStart;
  tw.skipToPageEnd = 0;
  ClearTextBuffers();
  // Copies at most size-1 bytes and terminates, so an over-long face is truncated.
  std::memcpy(tw.fontFace, tw.nextFontFace, sizeof tw.fontFace - 1);
  tw.fontFace[sizeof tw.fontFace - 1] = '\0';
  if (tw.textWindowDrawn) RedrawTextWindowArea(2);
}

void ShadeTextWindowRect(int left, int top, int right, int bottom, Sprite& target) {
  TextWindow& tw = textWindow;
  // The window counts as drawn even when nothing is painted below, as with a missing image or a
  // white tint.
  if (!ClampToScreen(&left, &top, &right, &bottom) || !Usable(target)) return;
  tw.textWindowDrawn = 1;
  if (tw.textWindowColorMode == kWindowColorModeImage) {
    if (!tw.textWindowSurface.HasImage()) return;
    // The clip reaches two pixels past the right and bottom edges, the same grow that
    // ClearTextPage and ShowTextWindowForText use.
    const InclusiveRect clip{left, top, right + 2, bottom + 2};
    tw.textWindowSurface.DrawSprite(&target, &clip, tw.textWindowLeft, tw.textWindowTop);
    return;
  }
  // A white tint would multiply every channel by 255, so it is skipped. Only the low 24 bits are
  // tested.
  if ((tw.textWindowColorMode & 0xFFFFFF) == 0xFFFFFF) return;
  MultiplyRect(left, top, right, bottom, tw.textWindowColorMode, target);
}

void ComposeTextWindow(const InclusiveRect* clip) {
  TextWindow& tw = textWindow;
  // The background is shaded whenever textMode is set, but the text is blended only when lookback
  // is inactive and the layer is not hidden.
  if (tw.textMode == 0) return;
  InclusiveRect r;
  if (!WindowRectWithin(clip, &r)) return;
  ShadeTextWindowRect(r.left, r.top, r.right, r.bottom, newSurface);
  if (tw.lookbackActive || tw.textLayerHidden || !Usable(newSurface)) return;
  BlendStoredText(r.left, r.top, r.right, r.bottom, newSurface);
}

void DrawTextWindowToDisplay() {
  InclusiveRect r;
  // Unlike ComposeTextWindow, this ignores textMode, lookback and the hidden layer.
  if (!ClampedWindowRect(&r) || !Usable(displaySurface)) return;
  ShadeTextWindowRect(r.left, r.top, r.right, r.bottom, displaySurface);
  BlendStoredText(r.left, r.top, r.right, r.bottom, displaySurface);
}

void TintMenuBackground(int left, int top, int right, int bottom, Sprite& target) {
  // Negative corners are clamped too, so the tint never leaves the surface.
  if (!ClampToScreen(&left, &top, &right, &bottom) || !Usable(target)) return;
  // Tinting also marks the window drawn.
  textWindow.textWindowDrawn = 1;
  MultiplyRect(left, top, right, bottom, textWindow.menuTint, target);
}

void ShowTextWindowForText() {
  TextWindow& tw = textWindow;
  tw.textWindowVisible = 1;
  ComposeWholeScreen();
  PlayWindowEffect(GrownWindowRect(2));
  tw.textWindowDrawn = 1;
}

void SetWindowChipsVisible(int32_t visible) {
  const TextWindow& tw = textWindow;
  for (int k = 0; k < tw.windowChipCount; ++k) {
    const int32_t n = tw.windowChipSprites[k];
    // Chip numbers outside the sprite range are skipped.
    if (n >= 0 && n < kSpriteCount) spriteVisible[n] = visible;
  }
}
