// The button wait: highlights the button under the pointer, runs the hover
// specs, and returns the button clicked or a code for a key, the wheel, a
// right click, a time-out or a mode change.
#pragma once

#include <cstdint>

// Result codes besides the button numbers (0: a click on nothing, a reset).
constexpr int32_t kButtonResultRightClick = -1;
constexpr int32_t kButtonResultWheelForward = -2;
constexpr int32_t kButtonResultWheelBackward = -3;
constexpr int32_t kButtonResultTimeOut = -2;
constexpr int32_t kButtonResultTimeOutWithWheel = -5;
constexpr int32_t kButtonResultOutsideArea = -4;

// Runs the wait with the modes in buttonSet (textButtonWaitMode,
// buttonWaitMode) and records the result in the transcript.
int32_t WaitForButton();
// Text button `index` of the page in linkColorHover (highlight) or linkColor.
void DrawSelectItem(int index, int highlight);
