// The overlay commands: bars and numbers placed over the picture, clearing
// them, and the key-colour gradient of a sprite or the text window image.
#include <algorithm>
#include <climits>

#include "graphics/color_ref.h"
#include "graphics/compositor_seams.h"
#include "graphics/dirty_rect.h"
#include "graphics/overlays.h"
#include "graphics/shared_surfaces.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/script_buffer.h"

namespace {

// Sprite number -1 in `sp_rgb_gradation` names the text window image instead of a numbered sprite.
constexpr int32_t kTextWindowImage = -1;

// Each operand after the first is preceded by a comma, which is consumed before the operand is
// evaluated.
int32_t ReadNextNumber() {
  ExpectComma();
  return EvalNumExpr();
}

int32_t ReadNextColor() {
  ExpectComma();
  return ReadScriptColorOperand();
}

bool IsSlot(int32_t n) { return n >= 0 && n < kOverlayCount; }

// The sums are taken in 64 bits and clamped to the int32 range, so a box near the edge cannot
// overflow. For example, x 2,000,000,000 plus width 500,000,000 gives the right edge INT32_MAX.
void AddBoxDirtyRect(int64_t x, int64_t y, int64_t width, int64_t height) {
  auto cut = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  AddDirtyRect(cut(x), cut(y), cut(x + width), cut(y + height));
}

void CommandBar() {
  // Every operand is read before the slot check, so the script moves past the whole command even
  // when n names no slot.
  const int32_t n = EvalNumExpr();
  const int32_t value = ReadNextNumber(), x = ReadNextNumber(), y = ReadNextNumber();
  const int32_t width = ReadNextNumber(), height = ReadNextNumber(), max = ReadNextNumber();
  const int32_t colour = ReadNextColor();
  // A slot number outside the table names no bar.
  if (!IsSlot(n)) return;
  BarOverlays& bars = overlays.barOverlays;
  // The old box is marked dirty before it is overwritten, so the old bar is redrawn away; a free
  // slot has nothing to erase.
  if (bars.x[n] != kOverlayFree) AddBoxDirtyRect(bars.x[n], bars.y[n], bars.width[n], bars.height[n]);
  bars.x[n] = x, bars.y[n] = y, bars.width[n] = width, bars.height[n] = height;
  bars.value[n] = value, bars.max[n] = max, bars.colour[n] = colour;
  AddBoxDirtyRect(x, y, width, height);
}

void CommandPrnum() {
  const int32_t n = EvalNumExpr();
  const int32_t value = ReadNextNumber(), x = ReadNextNumber(), y = ReadNextNumber();
  const int32_t digitWidth = ReadNextNumber(), height = ReadNextNumber();
  const int32_t colour = ReadNextColor();
  if (!IsSlot(n)) return;
  NumberOverlays& numbers = overlays.numberOverlays;
  if (numbers.x[n] != kOverlayFree)
    AddBoxDirtyRect(numbers.x[n], numbers.y[n], int64_t{3} * numbers.digitWidth[n], numbers.height[n]);
  numbers.x[n] = x, numbers.y[n] = y, numbers.digitWidth[n] = digitWidth, numbers.height[n] = height;
  numbers.value[n] = value, numbers.colour[n] = colour;
  AddBoxDirtyRect(x, y, int64_t{3} * digitWidth, height);
}

void CommandBarClear() { ClearBarOverlays(); }
void CommandPrnumClear() { ClearNumberOverlays(); }

void CommandSpRgbGradation() {
  const int32_t n = EvalNumExpr();
  // The ten operands are colour 1 as r, g, b, then colour 2, then the key colour, then the mask
  // value.
  int32_t v[10];
  for (int32_t& operand : v) operand = ReadNextNumber();
  if (n == kTextWindowImage) {
    ApplySpriteRgbGradation(compositorSeams.textWindowImage(), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8],
                            v[9]);
    compositorSeams.addTextWindowDirtyRect();
    return;
  }
  // Any other negative number, or one past the sprite table, is ignored after its operands are
  // read.
  if (n < 0 || n >= kSpriteCount) return;
  ApplySpriteRgbGradation(&sharedSurfaces.sprites[n], v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
  AddSpriteDirtyRect(n);
}

const CommandBinding kOverlayCommands[] = {
    {"bar", CommandBar},
    {"barclear", CommandBarClear},
    {"prnum", CommandPrnum},
    {"prnumclear", CommandPrnumClear},
    {"sp_rgb_gradation", CommandSpRgbGradation},
};

}  // namespace

extern const CommandBindings overlayCommands = kOverlayCommands;
