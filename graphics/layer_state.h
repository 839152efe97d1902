// What the compositor draws, layer by layer: the numbered sprites' names,
// places and visibility, the hiding switches, the background and the three
// standing images with the define-block settings that arrange them.
#pragma once

#include <cstdint>

#include "graphics/shared_surfaces.h"

constexpr int kSpriteNameSize = 256;
constexpr int kStandingOrderSize = 12;
// The empty `sphide` range.
constexpr int32_t kNoHiddenFirst = 9999;
constexpr int32_t kNoHiddenLast = -9999;

// Numbered sprites: the spec as the script gave it (empty = unused; "*n" is a
// layer sprite drawn by layer slot n), the top-left corner and the shown flag.
extern char spriteNames[kSpriteCount][kSpriteNameSize];
extern int32_t spriteX[kSpriteCount];
extern int32_t spriteY[kSpriteCount];
extern int32_t spriteVisible[kSpriteCount];
extern int32_t hiddenSpriteFirst;
extern int32_t hiddenSpriteLast;
extern int32_t allSpritesHidden;
extern int32_t allSprite2Hidden;

// Background: its spec ("#rrggbb", "black", "white" or an image spec) and the
// `bgalia` box (bgAreaX -1: the background fills the screen).
extern char backgroundName[256];
extern int32_t bgAreaX;
extern int32_t bgAreaYWH[3];

// Standing images, slot 0 left, 1 centre, 2 right.
extern char standingNames[kStandingCount][256];
extern int32_t standingX[kStandingCount];
extern int32_t standingY[kStandingCount];
extern int32_t standingPosLeft;
extern int32_t standingPosCenter;
extern int32_t standingPosRight;
extern int32_t standingBaseline;
// Numbered sprites above this number are drawn under the standing images.
extern int32_t standingZ;
// Letters L, C, R: the first ends on top; empty = left, centre, right.
extern char standingOrder[kStandingOrderSize];

// Define-block settings, kept for the life of the process.
extern int32_t windowBack;            // `windowback`: the text window among the sprites
extern int32_t noEraseStanding;       // `noteraseman`: `allsphide` keeps the standing images
extern int32_t lowSpritesWithWindow;  // `mode_vesk`: sprites 0-9, bars, numbers go with the window

// Slot of a standing-image position letter ('l', 'c', 'r', any case), or -1.
int StandingSlotForLetter(char letter);

// A full start, after the script is loaded: standing positions from the
// screen size.
void ApplyScriptLoadLayerDefaults();
// A reset: no sprite, standing image or hiding left, the background "black",
// nothing pending, no screen filter, no bar or number overlay.
void ResetLayerState();
