// The shakes, the zoom into white and the panorama bend: each holds the
// window's context for its whole run, draws every step on the window image
// and presents it at once, with no message handled meanwhile.
#include "graphics/screen_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/main_window.h"
#include "core/random_numbers.h"
#include "graphics/color_ref.h"
#include "graphics/compose_screen.h"
#include "graphics/shared_surfaces.h"
#include "graphics/stretch_blt.h"
#include "graphics/kernels/transition_kernels.h"
#include "graphics/transitions.h"
#include "platform/clock.h"
#include "platform/window.h"

using platform::ImageView;

namespace {

// QuakeScreen shows one random offset per 100 ms step, so 1000 ms gives 10 steps.
constexpr int32_t kQuakeStepMs = 100;
constexpr int kStepsPerSwing = 16;
// Pixels moved per swing unit: 4 for the horizontal shake and 3 for the vertical one.
constexpr int kQuakeXUnit = 4;
constexpr int kQuakeYUnit = 3;
// The zoom runs i = 4 through 31, which is 28 steps, each blended at alpha 64.
constexpr int kFirstZoom = 4;
constexpr int kLastZoom = 31;
constexpr int kZoomAlpha = 64;

// Farther than any screen is as far as a shift needs to go; keeps huge
// amplitudes from overflowing.
constexpr int64_t kFarShift = 1 << 20;
// Clamped to ±2^20 in 64 bits before narrowing, so amplitude times offset cannot overflow an int.
int Shift(int64_t offset) { return static_cast<int>(std::clamp(offset, -kFarShift, kFarShift)); }

// The effects write three bytes per pixel, so a 24-bit display picture and a window are required.
bool DisplayReady() {
  return mainWindow && sharedSurfaces.displaySurface.HasImage() && sharedSurfaces.displaySurface.dib.BitCount() == 24;
}

// The box is clipped to the image, and a box that is empty after clipping writes nothing.
void FillBlack(const ImageView& image, int left, int top, int right, int bottom) {
  left = std::max(left, 0), top = std::max(top, 0);
  right = std::min(right, image.width), bottom = std::min(bottom, image.height);
  for (int y = top; y < bottom; ++y)
    if (left < right) std::fill_n(image.PixelAt(left, y), static_cast<size_t>(right - left) * 3, uint8_t{0});
}

void PresentAll(platform::WindowDc& dc) {
  platform::PresentWindowRect(dc.Window(), platform::Rect{0, 0, screenWidth, screenHeight});
}

// One shake step drawn and shown.
void ShowShifted(platform::WindowDc& dc, int dx, int dy) {
  DrawShiftedPicture(dc.Image(), sharedSurfaces.displaySurface.dib.View(), dx, dy);
  PresentAll(dc);
}

// A shake with its step offsets and wait; the unshifted picture comes back
// at the end whatever ran before.
template <typename Offsets>
void Shake(int64_t steps, int32_t stepMs, Offsets offsets) {
  if (!DisplayReady()) return;
  platform::WindowDc dc(mainWindow->window);
  StepTimer timer;
  // Each step starts the timer, draws, then sleeps for whatever remains of stepMs.
  for (int64_t k = 0; k < steps; ++k) {
    timer.Start();
    const auto [dx, dy] = offsets(k);
    ShowShifted(dc, dx, dy);
    timer.SleepRest(stepMs);
  }
  ShowShifted(dc, 0, 0);
}

}  // namespace

// Worked example: amplitude 2, unit 4, step 19 gives cycle 1 and swing 3, so 3·4·(2−1) = 12; step
// 4 gives 4·4·2 = 32. The last cycle swings with amplitude − cycle = 1.
int DecayingQuakeOffset(int amplitude, int unit, int64_t step) {
  static constexpr int kSwing[kStepsPerSwing] = {0, 1, 2, 3, 4, 3, 2, 1, 0, -1, -2, -3, -4, -3, -2, -1};
  const int64_t cycle = step / kStepsPerSwing;
  return Shift(int64_t{kSwing[step % kStepsPerSwing]} * unit * (amplitude - cycle));
}

void DrawShiftedPicture(const ImageView& window, const ImageView& picture, int dx, int dy) {
  const int w = window.width, h = window.height;
  CopyImageRect(window, dx, dy, picture, 0, 0, picture.width, picture.height);
  if (dx > 0) FillBlack(window, 0, 0, dx, h);
  if (dx < 0) FillBlack(window, w + dx, 0, w, h);
  if (dy > 0) FillBlack(window, 0, 0, w, dy);
  if (dy < 0) FillBlack(window, 0, h + dy, w, h);
}

void QuakeScreen(int32_t amplitude, int32_t durationMs) {
  if (!DisplayReady()) return;
  // A duration under 100 ms gives no steps, but the unshifted picture is still shown.
  const int32_t steps = durationMs / kQuakeStepMs;
  platform::WindowDc dc(mainWindow->window);
  for (int32_t k = 0; k < steps; ++k) {
    const uint32_t t0 = platform::TimeGetTime();
    const int dx = Shift(int64_t{NextRandom() % 7 - 3} * amplitude);
    const int dy = Shift(int64_t{NextRandom() % 7 - 3} * amplitude);
    ShowShifted(dc, dx, dy);
    while (platform::TimeGetTime() - t0 < static_cast<uint32_t>(kQuakeStepMs)) platform::Sleep(1);
  }
  ShowShifted(dc, 0, 0);
}

void QuakeScreenX(int32_t amplitude, int32_t durationMs) {
  // Sixteen steps per unit of amplitude, so 800 ms at amplitude 2 is 32 steps of 25 ms; an
  // amplitude of 0 or less only shows the unshifted picture.
  const int64_t steps = amplitude > 0 ? int64_t{kStepsPerSwing} * amplitude : 0;
  const int32_t stepMs = steps > 0 ? static_cast<int32_t>(durationMs / steps) : 0;
  Shake(steps, stepMs, [&](int64_t k) {
    return std::pair{DecayingQuakeOffset(amplitude, kQuakeXUnit, k), 0};
  });
}

void QuakeScreenY(int32_t amplitude, int32_t durationMs) {
  const int64_t steps = amplitude > 0 ? int64_t{kStepsPerSwing} * amplitude : 0;
  const int32_t stepMs = steps > 0 ? static_cast<int32_t>(durationMs / steps) : 0;
  Shake(steps, stepMs, [&](int64_t k) {
    return std::pair{0, DecayingQuakeOffset(amplitude, kQuakeYUnit, k)};
  });
}

void BrightenBytes(uint8_t* bytes, size_t count, int amount) {
  // The amount is clamped to 0..255; 16 bytes are handled at a time where available, then the tail
  // is done byte by byte.
  const unsigned add = static_cast<unsigned>(std::clamp(amount, 0, 255));
  size_t i = 0;
#if defined(__x86_64__)
  // A saturating add is exactly the clamp at 255.
  const __m128i step = _mm_set1_epi8(static_cast<char>(add));
  for (; i + 16 <= count; i += 16) {
    auto* at = reinterpret_cast<__m128i*>(bytes + i);
    _mm_storeu_si128(at, _mm_adds_epu8(_mm_loadu_si128(at), step));
  }
#endif
  for (; i < count; ++i) {
    const unsigned v = bytes[i] + add;
    bytes[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
  }
}

void FlushoutStep(int i) {
  const int w = screenWidth, h = screenHeight;
  const ImageView scratch = sharedSurfaces.tempSurface.dib.View();
  // The source is a centred box of 3w/i by 3h/i: for w = 640 and i = 4 it is 480 wide starting at
  // x = 80, and at i = 31 only 61 wide. The brightening is 8i, from 32 up to 248.
  StretchImageNearest(scratch, 0, 0, w, h, sharedSurfaces.displaySurface.dib.View(), w / 2 - (3 * w / 2) / i,
                      h / 2 - (3 * h / 2) / i, 3 * w / i, 3 * h / i);
  for (int y = 0; y < h; ++y) BrightenBytes(scratch.RowFromTop(y), static_cast<size_t>(w) * 3, 8 * i);
  sharedSurfaces.tempSurface.transMode = kTransOpaque;
  sharedSurfaces.tempSurface.alpha = kZoomAlpha;
  // A single cell, so the whole scratch picture is drawn; the blends build up on newSurface from
  // step to step.
  sharedSurfaces.tempSurface.cellCount = 1;
  sharedSurfaces.tempSurface.cell = 0;
  sharedSurfaces.tempSurface.DrawSprite(&sharedSurfaces.newSurface, nullptr, 0, 0);
}

void PlayFlushoutEffect(int32_t durationMs) {
  if (!DisplayReady() || !TransitionSurfacesReady()) return;
  // The duration is spread over 27 intervals, so 2700 ms gives 100 ms per step.
  const int32_t stepMs = durationMs / (kLastZoom - kFirstZoom);
  platform::WindowDc dc(mainWindow->window);
  StepTimer timer;
  for (int i = kFirstZoom; i <= kLastZoom; ++i) {
    timer.Start();
    FlushoutStep(i);
    CopyImageRect(dc.Image(), 0, 0, sharedSurfaces.newSurface.dib.View(), 0, 0, screenWidth, screenHeight);
    PresentAll(dc);
    timer.SleepRest(stepMs);
  }
  // The names go with the picture, so the next display command builds anew;
  // backgroundName stays as it was.
  for (Sprite* surface :
       {&sharedSurfaces.displaySurface, &sharedSurfaces.newSurface, &sharedSurfaces.backgroundSurface})
    surface->FillSurfaceRect(0, 0, screenWidth, screenHeight, kColorRefWhite);
  CopyImageRect(dc.Image(), 0, 0, sharedSurfaces.newSurface.dib.View(), 0, 0, screenWidth, screenHeight);
  PresentAll(dc);
}

int PanoramaInset(int x, int width) {
  // At the centre cos 0 leaves no inset; at the edges cos(±1.57) is about 0, so the inset nears
  // width/24, e.g. (1 − cos(−1.57))·640/24 ≈ 26 at x = 0 for a 640-wide screen.
  const double bend = (1 - std::cos(3.14 * (x - width / 2) / width)) * width * (1.0 / 24);
  return std::abs(static_cast<int>(bend));
}

void RunPanoramaTest() {
  if (!mainWindow || !sharedSurfaces.newSurface.HasImage() || sharedSurfaces.newSurface.dib.BitCount() != 24) return;
  ComposeWholeScreen();
  const int w = screenWidth, h = screenHeight;
  Sprite column;
  // A one-column scratch: each column is copied out and then stretched back into rows n to h − n −
  // 1 of newSurface itself.
  column.CreateSurface(1, h, 24);
  if (!column.HasImage()) return;
  const ImageView next = sharedSurfaces.newSurface.dib.View(), work = column.dib.View();
  for (int x = 0; x < w; ++x) {
    const int n = PanoramaInset(x, w);
    // Columns whose inset leaves no rows are left unchanged.
    if (h - 2 * n < 1) continue;
    CopyImageRect(work, 0, 0, next, x, 0, 1, h);
    HalftoneStretch(next, x, 0, 1, h, work, 0, n, 1, h - 2 * n);
  }
  platform::WindowDc dc(mainWindow->window);
  // Only the window shows the bent picture; displaySurface is not changed here.
  CopyImageRect(dc.Image(), 0, 0, next, 0, 0, w, h);
  PresentAll(dc);
}
