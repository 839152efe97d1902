// The button set a script builds for the button wait: the button table as
// parallel arrays, the set's image and default spec, and the switches that
// say which keys and events the wait reports. Also the extended-button specs
// that hovered buttons run.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/sprite.h"

// 512 rows; reaching the last one is the overflow error, so 511 are usable.
constexpr int kButtonCapacity = 512;
constexpr int kButtonSetNameSize = 256;
// buttonDownReport of `btn0down`: a press over no button ends the wait.
constexpr int32_t kButtonDownOverNothing = -9999;
// buttonSrcY of an extended button: -1000 - sprite.
constexpr int32_t kExtendedButtonBase = -1000;

enum class ButtonKind { kImage, kSprite, kExtended, kChoice };

struct ButtonSetSwitches {
  std::string buttonDefaultCommand;  // exbtn_d: the spec run while no button is hovered
  int32_t buttonMask = -1;
  int32_t transparentButtons = 0;
  int32_t buttonArea = 0;
  int32_t buttonDownReport = 0;
  int32_t buttonTimeout = -1;
  int32_t mouseOverMin = -1;
  int32_t mouseOverMax = -1;
  int32_t escOutCursor = 0;
  int32_t escOutCursorX = 0;
  int32_t escOutCursorY = 0;
  int32_t specialClickReport = 0;
  // Key results; reportEnter and reportFunctionKeys live with the input flags
  // because the window procedure reads them too.
  int32_t reportPageKeys = 0;
  int32_t reportPageUp = 0;
  int32_t reportInsert = 0;
  int32_t reportZxc = 0;
  int32_t reportTab = 0;
  int32_t reportCursorKeys = 0;
  int32_t reportSkipOff = 0;
};

struct ButtonSet {
  int32_t buttonCount = 0;
  int32_t buttonNumber[kButtonCapacity] = {};
  int32_t buttonX[kButtonCapacity] = {};
  int32_t buttonY[kButtonCapacity] = {};
  int32_t buttonW[kButtonCapacity] = {};
  int32_t buttonH[kButtonCapacity] = {};
  int32_t buttonRight[kButtonCapacity] = {};
  int32_t buttonBottom[kButtonCapacity] = {};
  int32_t buttonSrcX[kButtonCapacity] = {};
  int32_t buttonSrcY[kButtonCapacity] = {};
  std::string buttonCommands[kButtonCapacity];

  Sprite btndefSurface;
  char btndefName[kButtonSetNameSize] = {};
  // What `btndef` puts back: the default spec and the switches of the set.
  ButtonSetSwitches switches;

  // Kept across `btndef`.
  int32_t buttonTimeoutWaitsVoice = 0;
  int32_t useWheel = 0;
  int32_t useEscSpace = 0;
  int32_t buttonNoWindowErase = 0;
  int32_t noCursorPolling = 0;

  // The wait's modes and what it leaves behind.
  int32_t textButtonWaitMode = 0;
  int32_t buttonWaitMode = 0;
  int32_t buttonTimerValue = 0;
  int32_t hoveredTextButton = -1;
};

extern ButtonSet buttonSet;

ButtonKind ButtonKindOf(int row);
// The sprite of a sprite or extended button; -1 for the other kinds.
int ButtonSprite(int row);

// `btndef`: every switch of the set back to its start value, no rows.
void StartButtonSet();
// A new row (the overflow error at the 512th); returns its index.
int AddButtonRow(int32_t number, int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX, int32_t srcY);
// Sprite and extended buttons cover the sprite where it is now.
int AddSpriteButtonRow(int sprite, int32_t number, int32_t srcY);
// `btnwait` that returned a button: the image is released and the rows go.
void EndButtonSet();
// The engine reset: no image name, no time-out, no text buttons.
void ResetButtonSetForEngine();

// The saved part of the set: the image spec; restoring reloads the image.
const char* ButtonSetImageName();
void RestoreButtonSetImage(const char* name);
// `btndef` with a string: empty releases the image, anything else loads it.
void LoadButtonSetImage(const std::string& name);

// Runs an extended-button spec: hides, shows and moves sprites, sets cells,
// starts and stops sounds, and marks dirty rectangles; the caller composes.
void ApplyExtendedButtonSpec(const char* spec);
// The decimal run at spec[*position] (empty: 0); 19 digits or more are an error.
uint64_t ReadSpecNumber(const char* spec, int* position);
