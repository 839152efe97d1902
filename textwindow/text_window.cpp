// The message window's defaults: those of a full start, those every reset
// restores, and the screen-sized text buffers.
#include "textwindow/text_window.h"

#include <cstring>

#include "core/main_window.h"
#include "graphics/texts.h"
#include "textwindow/text_log.h"
#include "textwindow/texts.h"
#include "textwindow/window_operations.h"

namespace {

constexpr const char* kDefaultFace = kMsGothicFace;

// Copies at most N-1 bytes and always writes the terminator, so a source longer than the buffer is
// cut to N-1 characters; strncpy alone leaves the last byte unset when the source fills the copy.
template <size_t N>
void SetText(char (&target)[N], const char* text) {
  std::strncpy(target, text, N - 1);
  target[N - 1] = '\0';
}

}  // namespace

// False for a zero or negative screen size, and for any screen wider than 800 or taller than 600,
// since the alpha map has a fixed size.
bool AlphaMapCoversScreen() {
  return screenWidth > 0 && screenHeight > 0 && screenWidth <= kTextAlphaMapWidth &&
         screenHeight <= kTextAlphaMapHeight;
}

// Sets only what a full start fixes; the text area, font sizes, colours and window rectangle are
// left to ResetTextWindow.
void ApplyTextFullStartDefaults() {
  TextWindow& tw = textWindow;
  SetText(tw.kinsokuStartChars, kDefaultKinsokuStart);
  SetText(tw.kinsokuEndChars, kDefaultKinsokuEnd);
  SetText(tw.defaultFontFace, kDefaultFace);
  SetText(tw.nextFontFace, kDefaultFace);
  SetText(tw.fontFace, kDefaultFace);
  tw.clickStrChars[0] = '\0';
  tw.clickStrLines = 0;
  tw.englishMode = 0;
  tw.clickSkipPage = 0;
  tw.linePage[0] = tw.linePage[1] = 0;
  tw.pageTag = 0;
  tw.fullWidthBrackets = 0;
  tw.defaultTextSpeeds[0] = 40;
  tw.defaultTextSpeeds[1] = 10;
  tw.defaultTextSpeeds[2] = 0;
  tw.linkColor = 0xFFFF00;
  tw.linkColorHover = 0x88FFFF;
  tw.textWindowErase = 1;
  tw.textWindowEraseSet = 0;
  tw.textWindowEraseSetting = 1;
  tw.windowEffectType = 1;
  tw.windowEffectMs = 0;
  tw.windowEffectMask[0] = '\0';
  tw.windowChipCount = 0;
  tw.textButtonStart = 1;
  tw.rubyOn[0] = tw.rubyOn[1] = 0;
  tw.rubyWidth = tw.rubyHeight = -1;
  tw.rubyFontFace[0] = '\0';
  tw.menuDrawMode = tw.systemMenuActive = 0;
  tw.menuFontWidth = tw.menuFontHeight = tw.menuPitchX = 26;
  tw.menuPitchY = 28;
  tw.menuTint = 0x999999;
  tw.shadeDistanceOn = 0;
  tw.tateyoko[0] = tw.tateyoko[1] = 0;
  maxLookbackPages = 16;
}

// The old surface is released before a new 24-bit one is made at the current screen size, and only
// then are the buffers cleared.
void RebuildTextLayer() {
  TextWindow& tw = textWindow;
  tw.textLayerSurface.ReleaseSpriteSurface();
  tw.textLayerSurface.CreateSurface(screenWidth, screenHeight, 24);
  ClearTextBuffers();
}

void ResetTextWindow() {
  TextWindow& tw = textWindow;
  tw.kinsokuOff = 0;
  tw.textIndent = 0;
  tw.textLayerHidden = 0;
  lookbackOn = 1;
  tw.textMode = 1;
  tw.textWindowErase = 1;
  // The erase setting follows the same rule as the restore of a save: 2 while textWindowEraseSet
  // is on, else the textWindowErase value of 1 set just above.
  tw.textWindowEraseSetting = tw.textWindowEraseSet ? 2 : 1;
  tw.textWindowImage[0] = '\0';
  tw.textWindowSurface.ReleaseSpriteSurface();
  tw.gameLoaded = tw.systemMenuActive = tw.menuDrawMode = 0;
  tw.returnedFromGosub = 0;
  tw.textBold = tw.textShadow = 1;
  // The log is emptied first and the commit runs after it, which leaves the lookback with an empty
  // current page.
  ClearTextLog();
  CommitTextLogPage();
  // The face chosen by `font` takes effect here; only sizeof fontFace - 1 (251) bytes are copied,
  // so the last byte of the 252-byte fontFace is not written.
  std::memcpy(tw.fontFace, tw.nextFontFace, sizeof tw.fontFace - 1);
  tw.textColorR = tw.textColorG = tw.textColorB = 255;
  tw.textTop = 16;
  tw.textRows = 16;
  tw.fontWidth = tw.fontHeight = tw.textPitchX = 26;
  tw.textLeft = 21;
  tw.textColumns = 23;
  tw.textPitchY = 28;
  tw.textSpeed = 20;
  tw.textWindowLeft = tw.textWindowTop = 0;
  // The window rectangle spans from the origin to the screen size.
  tw.textWindowRightBottom[0] = screenWidth;
  tw.textWindowRightBottom[1] = screenHeight;
  tw.textWindowColorMode = 0x999999;
  tw.textWindowVisible = tw.textWindowDrawn = 0;
  tw.textWindowErased = 0;
  tw.textLine = tw.textColumn = 0;
  tw.clickWaitKind = 0;
  tw.textButtonCount = 0;
  // The next text button takes its number from textButtonStart.
  tw.nextTextButtonNumber = kTextButtonNumberFromStart;
  tw.skipToPageEnd = 0;
  tw.textGosubPending = 0;
  tw.clickCursorRelative[0] = tw.clickCursorRelative[1] = 1;
  tw.clickCursorOffsetX[0] = tw.clickCursorOffsetX[1] = 0;
  tw.clickCursorOffsetY[0] = tw.clickCursorOffsetY[1] = 0;
  ClearTextBuffers();
}
