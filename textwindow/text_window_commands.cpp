// The script commands that configure the message window: its area, font,
// colours, background, effect, chips, visibility and the text-button reads.
#include <cstring>
#include <string>

#include "core/error_captions.h"
#include "core/main_window.h"
#include "graphics/compose_screen.h"
#include "graphics/dirty_rect.h"
#include "graphics/image_loader.h"
#include "graphics/layer_state.h"
#include "graphics/play_effect.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/script_buffer.h"
#include "interpreter/variable_targets.h"
#include "interpreter/variables.h"
#include "platform/encoding.h"
#include "platform/window.h"
#include "textwindow/text_log.h"
#include "textwindow/text_window.h"
#include "textwindow/texts.h"
#include "textwindow/window_operations.h"

namespace {

// The two window effect types whose `windoweffect` form also reads a mask name.
constexpr int kMaskEffectA = 15;
constexpr int kMaskEffectB = 18;

// A colour written as '#' and six hex digits at the cursor.
int32_t ReadColorLiteral() {
  SkipBlanks();
  const int32_t rgb = ParseHtmlColor(scriptBuffer + scriptPos + 1);
  scriptPos += 7;
  return rgb;
}

// Leaves the cursor on the first non-blank character, so a following ReadColorLiteral starts at
// the '#'.
bool AtColorLiteral() { return SkipBlanks() == '#'; }

// Evaluates a string expression and copies it into the fixed buffer, cut to fit N bytes.
template <size_t N>
void ReadFaceInto(char (&target)[N]) {
  std::string text;
  ReadStringExpr(text);
  platform::CopySjisBounded(target, N, text);
}

// A null rectangle invalidates the whole main window, and the update repaints it at once.
void InvalidateAndUpdate() {
  mainWindow->InvalidateMainWindow(nullptr, 0);
  platform::UpdateWindow(mainWindow->window);
}

// Colour mode -1 switches the window to image mode; the image is loaded from the stored copy of
// the name, so the load uses the same cut name that is saved.
void LoadWindowImage(const std::string& spec) {
  TextWindow& tw = textWindow;
  tw.textWindowColorMode = kWindowColorModeImage;
  platform::CopySjisBounded(tw.textWindowImage, sizeof tw.textWindowImage, spec);
  LoadImageJpegFallback(&tw.textWindowSurface, tw.textWindowImage);
}

// Releasing the surface keeps an old image from lingering once the window is a plain colour.
void SetWindowColor(int32_t rgb) {
  TextWindow& tw = textWindow;
  tw.textWindowColorMode = rgb;
  tw.textWindowSurface.ReleaseSpriteSurface();
}

// The old window is erased and the page cleared before any operand is read; the operands follow a
// fixed order: text area, font, pitches, speed, bold, shadow, then the window background and
// position.
void SetWindow(bool clearLog) {
  TextWindow& tw = textWindow;
  EraseTextWindowForced();
  ClearTextPage();
  if (clearLog) ClearTextLog();
  tw.textLeft = EvalNumExpr();
  ExpectComma();
  tw.textTop = EvalNumExpr();
  ExpectComma();
  tw.textColumns = EvalNumExpr();
  ExpectComma();
  tw.textRows = EvalNumExpr();
  // Negative column or row counts are reported as an error.
  if (tw.textColumns < 0 || tw.textRows < 0) ReportError(kCaptionError, kBadWindowGrid);
  ExpectComma();
  tw.fontWidth = EvalNumExpr();
  ExpectComma();
  tw.fontHeight = EvalNumExpr();
  ExpectComma();
  // The pitch is the gap plus the font size; huge operands wrap as 32-bit
  // sums rather than overflow.
  tw.textPitchX = WrappingAdd(EvalNumExpr(), tw.fontWidth);
  ExpectComma();
  tw.textPitchY = WrappingAdd(EvalNumExpr(), tw.fontHeight);
  ExpectComma();
  tw.textSpeed = EvalNumExpr();
  ExpectComma();
  tw.textBold = EvalNumExpr();
  ExpectComma();
  tw.textShadow = EvalNumExpr();
  ExpectComma();
  // The colour form takes the full inclusive rectangle as four numbers; the image form takes only
  // the top-left corner and the image sets the size.
  if (AtColorLiteral()) {
    SetWindowColor(ReadColorLiteral());
    ExpectComma();
    tw.textWindowLeft = EvalNumExpr();
    ExpectComma();
    tw.textWindowTop = EvalNumExpr();
    ExpectComma();
    tw.textWindowRightBottom[0] = EvalNumExpr();
    ExpectComma();
    tw.textWindowRightBottom[1] = EvalNumExpr();
  } else {
    std::string spec;
    ReadStringExpr(spec);
    LoadWindowImage(spec);
    ExpectComma();
    tw.textWindowLeft = EvalNumExpr();
    ExpectComma();
    tw.textWindowTop = EvalNumExpr();
    // For example, left 10 with a 640-pixel cell gives an inclusive right edge of 649.
    tw.textWindowRightBottom[0] = tw.textWindowLeft + tw.textWindowSurface.GetCellWidth() - 1;
    tw.textWindowRightBottom[1] = tw.textWindowTop + tw.textWindowSurface.dib.height - 1;
  }
  InvalidateAndUpdate();
}

// setwindow clears the lookback log; setwindow3 keeps it.
void CommandSetwindow() { SetWindow(true); }
void CommandSetwindow3() { SetWindow(false); }

void AddWindowDirtyRect() {
  const TextWindow& tw = textWindow;
  AddDirtyRect(tw.textWindowLeft, tw.textWindowTop, tw.textWindowRightBottom[0], tw.textWindowRightBottom[1]);
}

// Changes only the window's background and keeps its rectangle: the screen is first composed
// without the window over the old area, then the new background is composed and shown.
void CommandSetwindow2() {
  TextWindow& tw = textWindow;
  tw.textWindowVisible = tw.textWindowDrawn = 0;
  AddWindowDirtyRect();
  InclusiveRect rect = dirtyRect;
  ComposeScreenRect(&rect);
  if (AtColorLiteral()) {
    SetWindowColor(ReadColorLiteral());
  } else {
    std::string spec;
    ReadStringExpr(spec);
    LoadWindowImage(spec);
  }
  ComposeTextWindow(nullptr);
  tw.textWindowVisible = tw.textWindowDrawn = 1;
  AddWindowDirtyRect();
  PlayEffect(1, 0, nullptr, nullptr);
  InvalidateAndUpdate();
}

// Splits 0xRRGGBB into the three channels; for example, #FF8000 gives 255, 128 and 0.
void CommandTextcolor() {
  const int32_t rgb = ReadColorLiteral();
  textWindow.textColorR = (rgb >> 16) & 0xFF;
  textWindow.textColorG = (rgb >> 8) & 0xFF;
  textWindow.textColorB = rgb & 0xFF;
}

void CommandSetcolor() {
  const int32_t n = EvalNumExpr();
  // Only numbers 0 to 255 fit the colour table.
  if (n < 0 || n >= kColorTableSize) ReportError(kCaptionError, kBadColorNumber);
  ExpectComma();
  textWindow.colorTable[n] = ReadColorLiteral();
}

void CommandLinkcolor() {
  // Both colours must be '#' literals; linkColor is assigned only after the second one is checked.
  if (!AtColorLiteral()) ReportError(kCaptionError, kBadLinkColor);
  const int32_t normal = ReadColorLiteral();
  ExpectComma();
  if (!AtColorLiteral()) ReportError(kCaptionError, kBadLinkHoverColor);
  textWindow.linkColor = normal;
  textWindow.linkColorHover = ReadColorLiteral();
}

// Sets only the pending face; fontFace takes it at `textclear` or at a reset, so the current page
// keeps its face.
void CommandFont() { ReadFaceInto(textWindow.nextFontFace); }
void CommandDefaultfont() { ReadFaceInto(textWindow.defaultFontFace); }

void CommandLocate() {
  textWindow.textColumn = EvalNumExpr();
  ExpectComma();
  textWindow.textLine = EvalNumExpr();
}

void CommandIndent() { textWindow.textIndent = EvalNumExpr(); }

void CommandTateyoko() {
  TextWindow& tw = textWindow;
  tw.tateyoko[1] = EvalNumExpr();
  if (tw.textColumn == 0 && tw.textLine == 0) tw.tateyoko[0] = tw.tateyoko[1];
}

void CommandShadedistance() {
  textWindow.shadeDistanceOn = 1;
  textWindow.shadeDistanceX = EvalNumExpr();
  ExpectComma();
  textWindow.shadeDistanceY = EvalNumExpr();
}

void CommandMojitype() { textWindow.glyphType = EvalNumExpr(); }

// Chips are appended up to 1000; past that, the number is still read but dropped.
void CommandWindowchip() {
  TextWindow& tw = textWindow;
  const int32_t n = EvalNumExpr();
  if (tw.windowChipCount < kWindowChipCapacity) tw.windowChipSprites[tw.windowChipCount++] = n;
}

// The operands after the type are optional. Type 1, or no comma, leaves the time and mask as they
// were; other types may add a time, and types 15 and 18 also read a mask name.
void CommandWindoweffect() {
  TextWindow& tw = textWindow;
  tw.windowEffectType = EvalNumExpr();
  if (tw.windowEffectType == 1 || SkipBlanks() != ',') return;
  ExpectComma();
  tw.windowEffectMs = EvalNumExpr();
  if (tw.windowEffectType != kMaskEffectA && tw.windowEffectType != kMaskEffectB) return;
  ExpectComma();
  ReadFaceInto(tw.windowEffectMask);
}

// Composes the whole screen and shows the window area (+1) with the window effect.
void ShowWithWindowEffect() {
  const TextWindow& tw = textWindow;
  ComposeWholeScreen();
  // The stored edges are inclusive, so +1 makes the right and bottom edges exclusive for the
  // effect.
  const InclusiveRect rect{tw.textWindowLeft, tw.textWindowTop, tw.textWindowRightBottom[0] + 1,
                           tw.textWindowRightBottom[1] + 1};
  PlayEffect(tw.windowEffectType, tw.windowEffectMs, tw.windowEffectMask, &rect);
}

// Hides the chips and erases the window at once, with no window effect.
void CommandTextoff() {
  SetWindowChipsVisible(0);
  EraseTextWindowForced();
}

void CommandTexton() {
  SetWindowChipsVisible(1);
  textWindow.textWindowVisible = 1;
  ShowWithWindowEffect();
}

void CommandTexthide() {
  textWindow.textLayerHidden = 1;
  ShowWithWindowEffect();
}

void CommandTextshow() {
  textWindow.textLayerHidden = 0;
  ShowWithWindowEffect();
}

// A drawn window is erased under the old mode before the new mode is read.
void CommandTextmode() {
  if (textWindow.textWindowDrawn) EraseTextWindow();
  textWindow.textMode = EvalNumExpr();
}

// Value 2 stores erase 1 with the set flag on, while the setting keeps 2; for example, 0 gives 0,
// 0, 0 and 2 gives 1, 1, 2.
void CommandErasetextwindow() {
  TextWindow& tw = textWindow;
  const int32_t n = EvalNumExpr();
  tw.textWindowErase = n;
  tw.textWindowEraseSet = 0;
  if (n == 2) tw.textWindowErase = tw.textWindowEraseSet = 1;
  tw.textWindowEraseSetting = n;
}

// The page goes to the log before the buffers are cleared, so the lookback keeps it. The pending
// face is then adopted, and the window area is redrawn only if the window is on screen.
void CommandTextclear() {
  TextWindow& tw = textWindow;
  CommitTextLogPage();
  tw.textColumn = tw.textLine = 0;
  ClearTextBuffers();
  std::memcpy(tw.fontFace, tw.nextFontFace, sizeof tw.fontFace - 1);
  if (tw.textWindowDrawn) RedrawTextWindowArea(2);
}

void CommandTextcommit() { CommitTextLogPage(); }
void CommandTextbtnstart() { textWindow.textButtonStart = EvalNumExpr(); }
void CommandTextbtnoff() { textWindow.textButtonsOn = 0; }

// Takes the label of the first button on the page with the given number; if none matches, the
// variable gets an empty string.
void CommandGettextbtnstr() {
  const TextWindow& tw = textWindow;
  const int32_t target = ReadStrVarTarget(kCaptionSyntaxError, kGetTextButtonOperand);
  ExpectComma();
  const int32_t number = EvalNumExpr();
  const char* label = "";
  for (int row = 0; row < tw.textButtonCount; ++row) {
    if (tw.textButtonNumber[row] != number) continue;
    label = tw.textButtonLabels[row];
    break;
  }
  strVars[target].Assign(label);
}

// Both values are stored before the clamp, so the clamp covers both.
void StorePair(int32_t xTarget, int32_t yTarget, int32_t x, int32_t y) {
  numVars[xTarget] = x;
  numVars[yTarget] = y;
  ClampAllNumVars();
}

void CommandGetcursorpos() {
  const TextWindow& tw = textWindow;
  const int32_t xTarget = ReadNumVarTarget(kCaptionSyntaxError, kGetCursorPosOperand);
  ExpectComma();
  const int32_t yTarget = ReadNumVarTarget(kCaptionSyntaxError, kGetCursorPosOperand);
  if (VerticalWriting()) {
    StorePair(xTarget, yTarget, tw.textLeft + (tw.textColumns - tw.textLine - 1) * tw.textPitchX,
              tw.textTop + tw.textColumn * tw.textPitchY);
  } else {
    StorePair(xTarget, yTarget, tw.textLeft + tw.textColumn * tw.textPitchX, tw.textTop + tw.textLine * tw.textPitchY);
  }
}

void CommandGetnextline() {
  const TextWindow& tw = textWindow;
  const int32_t xTarget = ReadNumVarTarget(kCaptionSyntaxError, kGetNextLineOperand);
  ExpectComma();
  const int32_t yTarget = ReadNumVarTarget(kCaptionSyntaxError, kGetNextLineOperand);
  StorePair(xTarget, yTarget, tw.textLeft, tw.textTop + (tw.textLine + 1) * tw.textPitchY);
}

// `font` and `setfont` share one handler.
const CommandBinding kTextWindowCommands[] = {
    {"setwindow", CommandSetwindow},
    {"setwindow2", CommandSetwindow2},
    {"setwindow3", CommandSetwindow3},
    {"textcolor", CommandTextcolor},
    {"setcolor", CommandSetcolor},
    {"linkcolor", CommandLinkcolor},
    {"font", CommandFont},
    {"setfont", CommandFont},
    {"defaultfont", CommandDefaultfont},
    {"locate", CommandLocate},
    {"indent", CommandIndent},
    {"tateyoko", CommandTateyoko},
    {"shadedistance", CommandShadedistance},
    {"mojitype", CommandMojitype},
    {"windowchip", CommandWindowchip},
    {"windoweffect", CommandWindoweffect},
    {"textoff", CommandTextoff},
    {"texton", CommandTexton},
    {"texthide", CommandTexthide},
    {"textshow", CommandTextshow},
    {"textmode", CommandTextmode},
    {"erasetextwindow", CommandErasetextwindow},
    {"textclear", CommandTextclear},
    {"textcommit", CommandTextcommit},
    {"textbtnstart", CommandTextbtnstart},
    {"textbtnoff", CommandTextbtnoff},
    {"gettextbtnstr", CommandGettextbtnstr},
    {"getcursorpos", CommandGetcursorpos},
    {"getnextline", CommandGetnextline},
};

}  // namespace

extern const CommandBindings textWindowCommands = kTextWindowCommands;
