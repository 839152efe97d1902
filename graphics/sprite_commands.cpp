// The sprite commands of the script: load, move, show, hide, remove and query
// numbered and second-kind sprites. None draws; each marks what it changed.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/error_captions.h"
#include "core/main_window.h"
#include "graphics/compositor_seams.h"
#include "graphics/dirty_rect.h"
#include "graphics/image_loader.h"
#include "graphics/layer_state.h"
#include "graphics/shared_surfaces.h"
#include "graphics/texts.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/filled_text.h"
#include "interpreter/script_buffer.h"
#include "interpreter/texts.h"
#include "interpreter/variable_targets.h"
#include "platform/clock.h"
#include "platform/encoding.h"

namespace {

// Operand texts for the syntax error raised when getspmode or getspsize is given something other
// than a numeric variable where one is needed.
constexpr const char* kGetSpModeFirstOperand = FilledText<kFirstOperandNumVar, "getspmode">;
constexpr const char* kGetSpSizeSecondOperand = FilledText<kNthOperandNumVar, "getspsize", kOrdinalTwoKana>;
constexpr const char* kGetSpSizeThirdOperand = FilledText<kNthOperandNumVar, "getspsize", kOrdinalThree>;
constexpr const char* kGetSpSizeFourthOperand = FilledText<kNthOperandNumVar, "getspsize", kOrdinalFour>;

// csp and csp2 take -1 to mean every used slot.
constexpr int32_t kRemoveAll = -1;
// spreload takes -1 to mean the text window's image instead of a sprite.
constexpr int32_t kTextWindowImage = -1;
// Where csp -1 and csp2 -1 park every removed slot; a single removal keeps its position.
constexpr int32_t kRemovedPosition = -1000;
constexpr int32_t kOpaque = 255;
constexpr int32_t kFullCircle = 360;

// Sprite numbers outside the tables name no sprite.
int32_t ReadSpriteNumber() {
  const int32_t n = EvalNumExpr();
  // The number is returned as read after the report; callers index the tables with it.
  if (n < 0 || n >= kSpriteCount) ReportErrorFormat(kCaptionError, kUndefinedSprite, n);
  return n;
}

int32_t ReadSprite2Number() {
  const int32_t n = EvalNumExpr();
  if (n < 0 || n >= kSprite2Count) ReportErrorFormat(kCaptionError, kUndefinedSprite2, n);
  return n;
}

int32_t ReadNextNumber() {
  ExpectComma();
  return EvalNumExpr();
}

// An optional trailing operand: present when a ',' follows.
bool HasMoreOperands() { return SkipBlanks() == ','; }

// A slot is in use while its name is non-empty; a name starting with '*' marks a layer sprite.
bool IsUsed(int n) { return spriteNames[n][0] != '\0'; }
bool IsLayerSprite(int n) { return spriteNames[n][0] == '*'; }

// A layer sprite may draw anywhere, so its whole screen is redrawn.
void AddPlacedSpriteDirtyRect(int n) {
  if (IsLayerSprite(n)) {
    AddWholeScreenDirtyRect();
  } else {
    AddSpriteDirtyRect(n);
  }
}

// An unset opacity counts as opaque before a change is added.
int32_t ChangedOpacity(int32_t alpha, int32_t change) {
  // Worked: alpha -1 with change -55 gives 255 - 55 = 200; alpha 100 with change 300 gives 400,
  // clamped to 255. The 64-bit sum keeps large changes from overflowing.
  const int64_t base = alpha == -1 ? kOpaque : alpha;
  return static_cast<int32_t>(std::clamp<int64_t>(base + change, 0, kOpaque));
}

// Only one turn is folded: 370 gives 10 and -10 gives 350.
int32_t AngleInRange(int32_t angle) {
  if (angle >= kFullCircle) angle -= kFullCircle;
  if (angle < 0) angle += kFullCircle;
  return angle;
}

void EraseTextWindow() { compositorSeams.eraseTextWindow(); }

void LoadNumberedSprite(bool shown) {
  EraseTextWindow();
  const int32_t n = ReadSpriteNumber();
  // The old image's area is marked before the slot is overwritten, so the place it covered is
  // redrawn.
  if (IsUsed(n) && spriteVisible[n]) AddPlacedSpriteDirtyRect(n);
  ExpectComma();
  std::string spec;
  ReadStringExpr(spec);
  // A layer sprite draws where its plug-in likes and takes no position.
  if (spec[0] != '*') {
    spriteX[n] = ReadNextNumber();
    spriteY[n] = ReadNextNumber();
  }
  // The loader reads the name from spriteNames, so it must be stored before the load.
  platform::CopySjisBounded(spriteNames[n], kSpriteNameSize, spec);
  LoadImageJpegFallback(&sprites[n], spriteNames[n]);
  spriteVisible[n] = shown ? 1 : 0;
  // Kept as given; drawing limits it to 0..255.
  if (HasMoreOperands()) sprites[n].alpha = ReadNextNumber();
  // The new area is marked after the load, when the new image's size is known.
  if (shown) AddPlacedSpriteDirtyRect(n);
}

void LoadSecondKindSprite(bool shown, bool additive) {
  EraseTextWindow();
  const int32_t n = ReadSprite2Number();
  Sprite2& record = sprites2[n];
  // Set before the old area is marked.
  record.additive = additive ? 1 : 0;
  if (record.spec[0] != '\0' && record.visible) AddSprite2DirtyRect(n);
  ExpectComma();
  std::string spec;
  ReadStringExpr(spec);
  platform::CopySjisBounded(record.spec, sizeof record.spec, spec);
  record.x = ReadNextNumber();
  record.y = ReadNextNumber();
  record.xScale = ReadNextNumber();
  record.yScale = ReadNextNumber();
  record.angle = ReadNextNumber();
  LoadImageJpegFallback(&record.sprite, record.spec);
  // Each load starts opaque; the optional trailing operand replaces it.
  record.sprite.alpha = kOpaque;
  record.visible = shown ? 1 : 0;
  if (HasMoreOperands()) record.sprite.alpha = ReadNextNumber();
  if (shown) AddSprite2DirtyRect(n);
}

void RemoveNumberedSprite(int n) {
  // The area is marked while the name is still set, then the name is cleared and the surface
  // released.
  if (spriteVisible[n]) AddSpriteDirtyRect(n);
  spriteNames[n][0] = '\0';
  sprites[n].ReleaseSpriteSurface();
}

void RemoveSecondKindSprite(int n) {
  Sprite2& record = sprites2[n];
  if (record.visible) AddSprite2DirtyRect(n);
  record.spec[0] = '\0';
  record.sprite.ReleaseSpriteSurface();
}

// msp and amsp: the new place and opacity from the old ones and the operands.
void MoveNumberedSprite(bool relative) {
  EraseTextWindow();
  const int32_t n = ReadSpriteNumber();
  // An unused slot is reported before its position is read.
  if (!IsUsed(n)) ReportErrorFormat(kCaptionError, kUndefinedSprite, n);
  const int32_t x = ReadNextNumber();
  const int32_t y = ReadNextNumber();
  const bool visible = spriteVisible[n] != 0;
  // Marking before and after the move redraws both the area left and the area entered.
  if (visible) AddSpriteDirtyRect(n);
  // msp adds to the old position with wrapping; amsp replaces it.
  spriteX[n] = relative ? WrappingAdd(spriteX[n], x) : x;
  spriteY[n] = relative ? WrappingAdd(spriteY[n], y) : y;
  if (HasMoreOperands()) {
    const int32_t opacity = ReadNextNumber();
    Sprite& sprite = sprites[n];
    sprite.alpha = relative ? ChangedOpacity(sprite.alpha, opacity) : std::clamp<int32_t>(opacity, 0, kOpaque);
  }
  if (visible) AddSpriteDirtyRect(n);
}

void MoveSecondKindSprite(bool relative) {
  EraseTextWindow();
  const int32_t n = ReadSprite2Number();
  Sprite2& record = sprites2[n];
  if (record.spec[0] == '\0') ReportErrorFormat(kCaptionError, kUndefinedSprite2, n);
  // All five operands are read before any field changes.
  int32_t values[5];
  for (int32_t& value : values) value = ReadNextNumber();
  const bool visible = record.visible != 0;
  if (visible) AddSprite2DirtyRect(n);
  int32_t* fields[5] = {&record.x, &record.y, &record.xScale, &record.yScale, &record.angle};
  for (int i = 0; i < 5; ++i) *fields[i] = relative ? WrappingAdd(*fields[i], values[i]) : values[i];
  // The angle is folded after the add, so a relative turn past 360 or below 0 comes back into
  // range.
  record.angle = AngleInRange(record.angle);
  if (HasMoreOperands()) {
    const int32_t opacity = ReadNextNumber();
    Sprite& sprite = record.sprite;
    sprite.alpha = relative ? ChangedOpacity(sprite.alpha, opacity) : std::clamp<int32_t>(opacity, 0, kOpaque);
  }
  if (visible) AddSprite2DirtyRect(n);
}

void CommandLsp() { LoadNumberedSprite(true); }
void CommandLsph() { LoadNumberedSprite(false); }
void CommandLsp2() { LoadSecondKindSprite(true, false); }
void CommandLsph2() { LoadSecondKindSprite(false, false); }
void CommandLsp2Add() { LoadSecondKindSprite(true, true); }
void CommandLsph2Add() { LoadSecondKindSprite(false, true); }

void CommandCsp() {
  EraseTextWindow();
  const int32_t n = EvalNumExpr();
  // -1 is handled before the range check, which would otherwise report it.
  if (n == kRemoveAll) {
    for (int i = 0; i < kSpriteCount; ++i) {
      if (!IsUsed(i)) continue;
      RemoveNumberedSprite(i);
      spriteX[i] = kRemovedPosition;
      spriteY[i] = kRemovedPosition;
    }
    return;
  }
  if (n < 0 || n >= kSpriteCount) ReportErrorFormat(kCaptionError, kUndefinedSprite, n);
  if (IsUsed(n)) RemoveNumberedSprite(n);
}

void CommandCsp2() {
  EraseTextWindow();
  const int32_t n = EvalNumExpr();
  if (n == kRemoveAll) {
    for (int i = 0; i < kSprite2Count; ++i) {
      if (sprites2[i].spec[0] == '\0') continue;
      RemoveSecondKindSprite(i);
      sprites2[i].x = kRemovedPosition;
      sprites2[i].y = kRemovedPosition;
    }
    return;
  }
  if (n < 0 || n >= kSprite2Count) ReportErrorFormat(kCaptionError, kUndefinedSprite2, n);
  if (sprites2[n].spec[0] != '\0') RemoveSecondKindSprite(n);
}

void CommandVsp() {
  EraseTextWindow();
  const int32_t n = ReadSpriteNumber();
  const int32_t visible = ReadNextNumber();
  // Nothing happens for an unused slot or an unchanged value; the test is exact, so going from 1
  // to 2 counts as a change.
  if (!IsUsed(n) || visible == spriteVisible[n]) return;
  spriteVisible[n] = visible;
  AddPlacedSpriteDirtyRect(n);
}

void CommandVsp2() {
  EraseTextWindow();
  const int32_t n = ReadSprite2Number();
  const int32_t visible = ReadNextNumber();
  Sprite2& record = sprites2[n];
  if (record.spec[0] == '\0' || visible == record.visible) return;
  record.visible = visible;
  AddSprite2DirtyRect(n);
}

void CommandMsp() { MoveNumberedSprite(true); }
void CommandAmsp() { MoveNumberedSprite(false); }
void CommandMsp2() { MoveSecondKindSprite(true); }
void CommandAmsp2() { MoveSecondKindSprite(false); }

void CommandCell() {
  const int32_t n = ReadSpriteNumber();
  const int32_t cell = ReadNextNumber();
  // Drawing limits the cell to the image's last one.
  sprites[n].cell = cell;
  // The animation timer restarts from the chosen cell.
  sprites[n].animStart = platform::TimeGetTime();
  if (spriteVisible[n]) AddSpriteDirtyRect(n);
}

void CommandSpreload() {
  const int32_t n = EvalNumExpr();
  if (n == kTextWindowImage) {
    // The text window's image is reloaded by the compositor, not through the sprite table.
    compositorSeams.reloadTextWindowImage();
    return;
  }
  if (n < 0 || n >= kSpriteCount) ReportErrorFormat(kCaptionError, kUndefinedSprite, n);
  // An unused slot has no name to reload from and is left alone.
  if (!IsUsed(n)) return;
  // Forgetting the loaded spec makes the loader read the file again.
  sprites[n].spec[0] = '\0';
  LoadImageJpegFallback(&sprites[n], spriteNames[n]);
}

void CommandSpstr() {
  std::string spec;
  ReadStringExpr(spec);
  // The spec goes to the compositor's extended button handling unchanged.
  compositorSeams.applyExtendedButtonSpec(spec.c_str());
}

void SetAllSpritesHidden(int32_t hidden) {
  allSpritesHidden = hidden;
  // Hiding or showing a whole table may touch any part of the screen, so it all is redrawn.
  AddWholeScreenDirtyRect();
}

void SetAllSprite2Hidden(int32_t hidden) {
  allSprite2Hidden = hidden;
  AddWholeScreenDirtyRect();
}

void CommandAllSpHide() { SetAllSpritesHidden(1); }
void CommandAllSpResume() { SetAllSpritesHidden(0); }
void CommandAllSp2Hide() { SetAllSprite2Hidden(1); }
void CommandAllSp2Resume() { SetAllSprite2Hidden(0); }

void CommandSpHide() {
  // Sprites from the first number to the second are hidden; each sphide replaces the previous
  // range.
  hiddenSpriteFirst = EvalNumExpr();
  hiddenSpriteLast = ReadNextNumber();
  AddWholeScreenDirtyRect();
}

void CommandSpResume() {
  // spresume restores the constants that stand for no hidden range.
  hiddenSpriteFirst = kNoHiddenFirst;
  hiddenSpriteLast = kNoHiddenLast;
  AddWholeScreenDirtyRect();
}

void CommandGetSpMode() {
  const int32_t var = ReadNumVarTarget(kCaptionSyntaxError, kGetSpModeFirstOperand);
  ExpectComma();
  const int32_t n = ReadSpriteNumber();
  StoreClamped(var, spriteVisible[n]);
}

void CommandGetSpSize() {
  const int32_t n = ReadSpriteNumber();
  ExpectComma();
  const int32_t widthVar = ReadNumVarTarget(kCaptionSyntaxError, kGetSpSizeSecondOperand);
  ExpectComma();
  const int32_t heightVar = ReadNumVarTarget(kCaptionSyntaxError, kGetSpSizeThirdOperand);
  const Sprite& sprite = sprites[n];
  // The width is the drawn cell width, so a mode-1 sprite reports its colour half while the height
  // is the full image height.
  StoreClamped(widthVar, sprite.GetCellWidth());
  StoreClamped(heightVar, sprite.dib.height);
  if (HasMoreOperands()) {
    // HasMoreOperands only peeks at the ',', so it is consumed here before the fourth operand,
    // which receives the cell count.
    ExpectComma();
    StoreClamped(ReadNumVarTarget(kCaptionSyntaxError, kGetSpSizeFourthOperand), sprite.cellCount);
  }
}

// Script names bound to their handlers; msp and msp2 move relatively, amsp and amsp2 to absolute
// values.
const CommandBinding kSpriteCommands[] = {
    {"lsp", CommandLsp},
    {"lsph", CommandLsph},
    {"lsp2", CommandLsp2},
    {"lsph2", CommandLsph2},
    {"lsp2add", CommandLsp2Add},
    {"lsph2add", CommandLsph2Add},
    {"csp", CommandCsp},
    {"csp2", CommandCsp2},
    {"vsp", CommandVsp},
    {"vsp2", CommandVsp2},
    {"msp", CommandMsp},
    {"amsp", CommandAmsp},
    {"msp2", CommandMsp2},
    {"amsp2", CommandAmsp2},
    {"cell", CommandCell},
    {"spreload", CommandSpreload},
    {"spstr", CommandSpstr},
    {"allsphide", CommandAllSpHide},
    {"allspresume", CommandAllSpResume},
    {"allsp2hide", CommandAllSp2Hide},
    {"allsp2resume", CommandAllSp2Resume},
    {"sphide", CommandSpHide},
    {"spresume", CommandSpResume},
    {"getspmode", CommandGetSpMode},
    {"getspsize", CommandGetSpSize},
};

}  // namespace

// The table exposed for the command lookup.
extern const CommandBindings spriteCommands = kSpriteCommands;
