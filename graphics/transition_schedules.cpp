// Step counts, waits and positions of the stepped transitions, in the integer
// order the timings were tuned with (the screen-size scaling comes first).
#include "graphics/transition_schedules.h"

namespace {

// Blind phases, wipe stride in pixels, scroll strip size in columns and rows, the smallest mosaic
// block, and the steps of the hold.
constexpr int kBlindPhases = 16;
constexpr int kWipeStride = 24;
constexpr int kScrollColumns = 8;
constexpr int kScrollRows = 6;
constexpr int kMosaicSmallest = 5;
constexpr int kHoldSteps = 10;

// Last soft-wipe position: the band's trailing column has to leave the screen.
int WipeEndX(int screenW) { return screenW * 1170 / 640 - 1; }
// At 640 x 480, the last positions are 1169 across and 1009 down.
int WipeEndY(int screenH) { return screenH * 1010 / 480 - 1; }
int MosaicLargest(int screenW) { return screenW >= 640 ? 160 : 80; }

int32_t Scaled(int32_t durationMs, int screenSize, int reference, int divisor) {
  // The multiply comes before the divisions, in 64 bits. For example, d 1000 on a 640-wide screen
  // gives 1000 / 48 = 20; on an 800-wide screen it gives 1250 / 48 = 26.
  return static_cast<int32_t>(static_cast<int64_t>(screenSize) * durationMs / reference / divisor);
}

}  // namespace

StepSchedule TransitionSchedule(int32_t type, int32_t d, int w, int h) {
  switch (type) {
    case 2: case 3: case 4: case 5:
      return {kBlindPhases, d / 16};
    case 6: case 7:
      // At 640 wide there are 1169 / 24 + 1 = 49 steps, at positions 0 to 1152.
      return {WipeEndX(w) / kWipeStride + 1, Scaled(d, w, 640, 48)};
    case 8: case 9:
      return {WipeEndY(h) / kWipeStride + 1, Scaled(d, h, 480, 42)};
    case 11: case 12:
      // At 640 wide this gives 80 strips; a screen narrower than 8 gets 0 steps.
      return {w >= kScrollColumns ? (w - kScrollColumns) / kScrollColumns + 1 : 0, Scaled(d, w, 640, 80)};
    case 13: case 14:
      return {h >= kScrollRows ? (h - kScrollRows) / kScrollRows + 1 : 0, Scaled(d, h, 480, 80)};
    case 16: case 17: {
      int steps = 0;
      // Block sizes double from 5: 5, 10, 20, 40, 80 and 160 give 6 steps when the screen is at
      // least 640 wide, and 5 when it is narrower.
      for (int b = kMosaicSmallest; b <= MosaicLargest(w); b *= 2) ++steps;
      // Screens under 640 wide take one step fewer, each waiting twice as long.
      return {steps, w < 640 ? 2 * (d / 10) : d / 10};
    }
    case 90:
      return {kHoldSteps, d / 10};
    default:
      return {};
  }
}

int TransitionStepPosition(int32_t type, int k, int w, int h) {
  switch (type) {
    case 2: case 4: return k;
    // The odd types run the same phases in reverse, from 15 down to 0.
    case 3: case 5: return kBlindPhases - 1 - k;
    case 6: return k * kWipeStride;
    case 7: return WipeEndX(w) - k * kWipeStride;
    case 8: return k * kWipeStride;
    case 9: return WipeEndY(h) - k * kWipeStride;
    // At 640 wide, step 0 gives 632 and the last step, 79, gives 0.
    case 11: return w - kScrollColumns * (k + 1);
    case 12: return kScrollColumns * k;
    case 13: return h - kScrollRows * (k + 1);
    case 14: return kScrollRows * k;
    // Type 16 grows the block as 5 << k, and type 17 shrinks it as 160 >> k: 160, 80, 40, 20, 10,
    // 5.
    case 16: return kMosaicSmallest << k;
    case 17: return MosaicLargest(w) >> k;
    default: return 0;
  }
}
