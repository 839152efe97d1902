// What the button wait borrows from rooms built beside it: the animation tick
// of the click waits, the custom-choice texts and colours of the choices, and
// the auto-mode and autoclick timing. Each entry has a working default; the
// owner binds its own routine at start-up.
#pragma once

#include <cstdint>
#include <vector>

struct ButtonWaitSeams {
  // The sprites' animation tick (AdvanceAnimations of the click waits); run
  // once a pass while the wait rests. Default: nothing animates.
  void (*advanceAnimations)();
  // cselTexts[index] of the custom choices; "" for an index without a text.
  const char* (*customChoiceText)(int index);
  // selectColorOn (on) or selectColorOff, 0xRRGGBB. Default: the start values
  // #FFFFFF and #AAAAAA.
  int32_t (*selectColor)(bool on);
  // The text-button mode's auto-mode wait is over: the voice has ended and the
  // auto time has passed since `startMs`. Default: the voice has ended.
  bool (*autoModeWaitEnded)(uint32_t startMs);
  // `autoclick`'s delay in ms while autoClickOn is set. Default: 0.
  uint32_t (*autoClickMs)();
};

extern ButtonWaitSeams buttonWaitSeams;
// The defaults that stand in for an owner not bound yet (for the start-up check).
std::vector<const void*> ButtonWaitSeamPlaceholders();
