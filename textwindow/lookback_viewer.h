// The lookback viewer: a modal loop on the window thread that redraws the
// stored pages one at a time in the message window, in the lookback colour,
// with marks for older and newer pages, and restores the screen on leaving.
#pragma once

#include <cstdint>

#include "graphics/sprite.h"

constexpr int kLookbackNameSize = 256;

struct LookbackSettings {
  int32_t colorR = 255;
  int32_t colorG = 255;
  int32_t colorB = 64;
  char voice[kLookbackNameSize] = {};  // played at every page turn; empty: none
  int32_t spritesOn = 0;               // the marks are two numbered sprites
  int32_t upSprite = 0;
  int32_t downSprite = 0;
  int32_t marksLoaded = 0;  // lookbackbutton gave the four images
  Sprite upOn, upOff, downOn, downOff;
};

extern LookbackSettings lookback;


// How the viewer ended.
enum class LookbackEnd {
  kNothingStored,  // no committed page: the warning sounded, nothing opened
  kLeft,           // the player left; the screen is as it was
  kInterrupted,    // a reset, a quit or the window's end took over
};

// Runs the viewer until the player leaves it.
LookbackEnd RunLookbackViewer();
// 1 when the player left the viewer, 0 when nothing was stored or a reset
// was requested.
int ShowLookback();
// Clears lookbackActive after an abnormal exit from the viewer.
void ClearLookbackActive();
// For a wait that just dispatched a message: opens the viewer when it was a
// forward (up) turn of the wheel; returns true when the viewer ran.
bool OpenLookbackOnWheelUp();
// Engine start: the four default mark images unless lookbackbutton gave them.
void LoadDefaultLookbackMarks();
// Every engine start: the lookback colour back to (255, 255, 64).
void ResetLookbackColor();
// The viewer's entries in the shell's seams (mark images, full-start settings).
void BindLookbackSeams();
// A full start: the viewer's settings as the define block finds them.
void ApplyLookbackFullStartDefaults();
