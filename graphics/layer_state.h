// What the compositor draws, layer by layer: the numbered sprites' names,
// places and visibility, the hiding switches, the background, the three
// standing images with the define-block settings that arrange them, and the
// screen filters.
#pragma once

#include <cstdint>

#include "graphics/shared_surfaces.h"

constexpr int kSpriteNameSize = 256;
constexpr int kStandingOrderSize = 12;
// The empty `sphide` range.
constexpr int32_t kNoHiddenFirst = 9999;
constexpr int32_t kNoHiddenLast = -9999;

// The centre lines of the standing-image positions and the line they stand
// on, taken from the screen size at every script load (`humanpos` moves them).
struct StandingSlots {
  int32_t standingPosLeft;
  int32_t standingPosCenter;
  int32_t standingPosRight;
  int32_t standingBaseline;

  static constexpr StandingSlots ForScreen(int32_t width, int32_t height) {
    return {width / 4, width / 2, 3 * (width / 4), height};
  }
};

struct LayerState {
  // What every reset clears: the places of the numbered sprites, the hiding,
  // the standing images and their order, the screen filters.
  struct Scene {
    int32_t spriteX[kSpriteCount] = {};
    int32_t spriteY[kSpriteCount] = {};
    int32_t hiddenSpriteFirst = kNoHiddenFirst;
    int32_t hiddenSpriteLast = kNoHiddenLast;
    int32_t allSpritesHidden = 0;
    int32_t allSprite2Hidden = 0;
    // Standing images, slot 0 left, 1 centre, 2 right.
    char standingNames[kStandingCount][256] = {};
    // Letters L, C, R: the first ends on top; empty = left, centre, right.
    char standingOrder[kStandingOrderSize] = {};
    // 0 off, 1 invert before the monochrome tint, 2 invert after it.
    int32_t negaMode = 0;
    int32_t monoMode = 0;
  } scene;

  // Numbered sprites: the spec as the script gave it (empty = unused; "*n" is
  // a layer sprite drawn by layer slot n) and the shown flag. A reset empties
  // the names by their first byte, not the whole 256 KB; it keeps the flags.
  char spriteNames[kSpriteCount][kSpriteNameSize] = {};
  int32_t spriteVisible[kSpriteCount] = {};

  // Background: its spec ("#rrggbb", "black", "white" or an image spec;
  // empty until the first reset makes it "black") and the `bgalia` box
  // (bgAreaX -1: the background fills the screen).
  char backgroundName[256] = {};
  int32_t bgAreaX = -1;
  int32_t bgAreaYWH[3] = {};

  // The standing images' top-left corners, kept by a reset.
  int32_t standingX[kStandingCount] = {};
  int32_t standingY[kStandingCount] = {};
  StandingSlots standingSlots = StandingSlots::ForScreen(640, 480);

  // Define-block settings, kept for the life of the process.
  // Numbered sprites above this number are drawn under the standing images.
  int32_t standingZ = 499;
  int32_t windowBack = 0;            // `windowback`: the text window among the sprites
  int32_t noEraseStanding = 0;       // `noteraseman`: `allsphide` keeps the standing images
  int32_t lowSpritesWithWindow = 0;  // `mode_vesk`: sprites 0-9, bars, numbers go with the window

  // The monochrome filter's tint in blue, green, red; a reset keeps it (the
  // save state holds it with the filter off too).
  int32_t monoTintBlue = 0;
  int32_t monoTintGreen = 0;
  int32_t monoTintRed = 0;
};

extern LayerState layerState;

// Slot of a standing-image position letter ('l', 'c', 'r', any case), or -1.
int StandingSlotForLetter(char letter);

// A reset: no sprite, standing image or hiding left, the background "black",
// nothing pending, no screen filter, no bar or number overlay.
void ResetLayerState();
