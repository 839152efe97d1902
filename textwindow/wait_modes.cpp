// The wait settings with their start values, the click-wait hooks' stand-ins
// and the default cursors.
#include "textwindow/wait_modes.h"

#include "core/seam_check.h"
#include "graphics/image_load_settings.h"
#include "graphics/image_loader.h"

namespace {

// What the right click does until the system menu binds its own setting:
// hide the window until a click, as at every engine start.
int32_t rightClickModeCell = 0;

constexpr const char* kDefaultCursorSpecs[2] = {":l/3,160,2;cursor0.bmp", ":l/3,160,2;cursor1.bmp"};

void NoSystemMenu(int) {}
void NoLookback() {}

constexpr ClickWaitSeams kDefaultClickWaitSeams = {
    .runSystemMenu = NoSystemMenu,
    .showLookback = NoLookback,
    .rightClickMode = &rightClickModeCell,
};

}  // namespace

WaitModes waitModes;

ClickWaitSeams clickWaitSeams = kDefaultClickWaitSeams;

// Every default entry stands in for its owner.
std::vector<const void*> ClickWaitSeamPlaceholders() { return SeamEntries(kDefaultClickWaitSeams); }

void LoadDefaultClickCursor(int n) {
  waitModes.cursorImageNames[n][0] = '\0';
  imageLoadQuiet = 1;
  LoadImageJpegFallback(&waitModes.cursorSurfaces[n], kDefaultCursorSpecs[n]);
  imageLoadQuiet = 0;
}
