// The message window's state in one object: text area and font, colours and
// faces, the window rectangle and image, the text buffers, the text buttons,
// the text engine's settings and the ruby settings.
#pragma once

#include <cstdint>
#include <string>

#include "core/inclusive_rect.h"
#include "graphics/sprite.h"

constexpr int kTextButtonCapacity = 100;
constexpr int kTextButtonLabelSize = 256;
constexpr int kWindowChipCapacity = 1000;
constexpr int kColorTableSize = 256;
constexpr int kTextAlphaMapWidth = 800;
constexpr int kTextAlphaMapHeight = 600;
constexpr int kFontFaceSize = 252;
constexpr int kFaceNameSize = 256;
constexpr int kKinsokuCharsSize = 512;
constexpr int kClickStrCharsSize = 256;
// nextTextButtonNumber: take textButtonStart.
constexpr int32_t kTextButtonNumberFromStart = -2000;
// textWindowColorMode: the window is the image in textWindowSurface.
constexpr int32_t kWindowColorModeImage = -1;

struct TextWindow {
  // Text area and font.
  int32_t textLeft = 21;
  int32_t textTop = 16;
  int32_t textColumns = 23;
  int32_t textRows = 16;
  int32_t fontWidth = 26;
  int32_t fontHeight = 26;
  int32_t textPitchX = 26;
  int32_t textPitchY = 28;
  int32_t textSpeed = 20;
  int32_t textBold = 1;
  int32_t textShadow = 1;
  int32_t shadeDistanceOn = 0;
  int32_t shadeDistanceX = 0;
  int32_t shadeDistanceY = 0;
  int32_t textIndent = 0;
  int32_t textColumn = 0;
  int32_t textLine = 0;
  int32_t tateyoko[2] = {};  // [0] vertical writing in use, [1] requested

  // Colours and faces.
  int32_t textColorR = 255;
  int32_t textColorG = 255;
  int32_t textColorB = 255;
  int32_t colorTable[kColorTableSize] = {};
  int32_t linkColor = 0xFFFF00;
  int32_t linkColorHover = 0x88FFFF;
  char fontFace[kFontFaceSize] = {};
  char nextFontFace[kFaceNameSize] = {};
  char defaultFontFace[kFaceNameSize] = {};
  int32_t glyphType = 0;

  // The window.
  int32_t textWindowLeft = 0;
  int32_t textWindowTop = 0;
  int32_t textWindowRightBottom[2] = {};  // right, bottom (inclusive)
  int32_t textWindowColorMode = 0x999999;
  char textWindowImage[kFaceNameSize] = {};
  Sprite textWindowSurface;
  int32_t textWindowVisible = 0;
  int32_t textWindowDrawn = 0;
  int32_t textWindowErase = 1;
  int32_t textWindowEraseSet = 0;
  // What the picture commands read for `erasetextwindow`: 2 when the
  // standing-image commands keep the window, else textWindowErase.
  int32_t textWindowEraseSetting = 1;
  int32_t textWindowErased = 0;  // the menu's "window erase" composes without the low sprites
  int32_t textLayerHidden = 0;
  int32_t textMode = 1;
  int32_t windowEffectType = 1;
  int32_t windowEffectMs = 0;
  char windowEffectMask[kFaceNameSize] = {};
  int32_t windowChipSprites[kWindowChipCapacity] = {};
  int32_t windowChipCount = 0;
  int32_t lookbackActive = 0;  // the lookback viewer is open: no text is composed

  // Text buffers: the layer holds colour x coverage, the map the coverage,
  // bottom-up rows of screenWidth bytes.
  Sprite textLayerSurface;
  uint8_t textAlphaMap[kTextAlphaMapWidth * kTextAlphaMapHeight] = {};

  // Text buttons of the page.
  int32_t textButtonCount = 0;
  int32_t textButtonNumber[kTextButtonCapacity] = {};
  int32_t textButtonStartX[kTextButtonCapacity] = {};
  int32_t textButtonStartY[kTextButtonCapacity] = {};
  int32_t textButtonEndX[kTextButtonCapacity] = {};
  char textButtonLabels[kTextButtonCapacity][kTextButtonLabelSize] = {};
  std::string textButtonCommands[kTextButtonCapacity];
  int32_t textButtonStart = 1;
  int32_t nextTextButtonNumber = kTextButtonNumberFromStart;
  int32_t textButtonsOn = 0;

  // The text engine's settings.
  int32_t englishMode = 0;
  char kinsokuStartChars[kKinsokuCharsSize] = {};
  char kinsokuEndChars[kKinsokuCharsSize] = {};
  uint8_t kinsokuOff = 0;
  char clickStrChars[kClickStrCharsSize] = {};
  int32_t clickStrLines = 0;
  int32_t clickSkipPage = 0;
  int32_t skipToPageEnd = 0;
  int32_t linePage[2] = {};
  int32_t pageTag = 0;
  int32_t fullWidthBrackets = 0;
  int32_t textSpeedMenuOn = 0;
  int32_t defaultTextSpeeds[3] = {40, 10, 0};
  int32_t textGosubKind = 0;
  int32_t textGosubPending = 0;
  int32_t nextIsNewline = 0;
  int32_t returnedFromGosub = 0;
  int32_t gameLoaded = 0;
  int32_t lastTextChars = 0;
  int32_t clickWaitKind = 0;
  int32_t clickCursorKind = 0;
  int32_t clickCursorRelative[2] = {1, 1};
  int32_t clickCursorOffsetX[2] = {};
  int32_t clickCursorOffsetY[2] = {};
  int32_t clickCursorX = 0;
  int32_t clickCursorY = 0;

  // Menu metrics DrawTextString takes while the system menu is open.
  int32_t systemMenuActive = 0;
  int32_t menuDrawMode = 0;
  int32_t menuFontWidth = 26;
  int32_t menuFontHeight = 26;
  int32_t menuPitchX = 26;
  int32_t menuPitchY = 28;
  int32_t menuBold = 1;
  int32_t menuShadow = 1;
  int32_t menuTint = 0x999999;

  // Ruby.
  int32_t rubyOn[2] = {};  // rubyon, rubyon2
  int32_t rubyWidth = -1;
  int32_t rubyHeight = -1;
  char rubyFontFace[kFaceNameSize] = {};
  int32_t rubyBaseWidth = 0;
  Sprite rubySurface;

  // What the player sees of the page as text (UTF-8 is made from it at a
  // wait): drawn characters and the text's own line ends, no readings.
  std::string shownPageText;
};

extern TextWindow textWindow;

// The alpha map holds the whole screen (it has room for 800 x 600).
bool AlphaMapCoversScreen();
// Vertical writing in use.
inline bool VerticalWriting() { return textWindow.tateyoko[0] != 0; }
// The window rectangle clamped to the screen; false when it is empty.
bool ClampedWindowRect(InclusiveRect* out);
// A full start (before the define block): kinsoku tables, speeds, faces,
// colours, link colours.
void ApplyTextFullStartDefaults();
// ResetEngine's text steps: the window defaults, the text colour, an empty
// page, buffers cleared.
void ResetTextWindow();
// The text layer and the alpha map at the screen size, cleared.
void RebuildTextLayer();
// Every reset: the window's reset, then both click cursors at their defaults.
void ResetTextWindowForEngine();
