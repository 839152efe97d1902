// Type 99: an effect plug-in draws the transition itself; and the two engine
// functions it draws and keeps the window alive with.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/dll_cache.h"
#include "core/error_captions.h"
#include "core/input_flags.h"
#include "core/main_window.h"
#include "graphics/bit_blt.h"
#include "graphics/dirty_rect.h"
#include "graphics/effect_adjustment.h"
#include "graphics/effects.h"
#include "graphics/play_effect.h"
#include "graphics/plugin_handles.h"
#include "graphics/shared_surfaces.h"
#include "graphics/texts.h"
#include "graphics/kernels/transition_kernels.h"
#include "graphics/transitions.h"
#include "interpreter/interpreter_loop.h"
#include "platform/ombrel_plugin_abi.h"
#include "platform/window.h"

namespace {

// This is the exported symbol name looked up in the plug-in library.
constexpr const char* kEffectEntry = "Effect";
// Longest DLL name; a longer one names no library (it is never cut short).
constexpr size_t kDllNameLimit = 255;

// Distinct addresses are all a handle needs to be.
struct HandleToken {
  // The member only gives each token storage, so the three objects have different addresses.
  char unused;
};
HandleToken windowToken, displayToken, newToken;

}  // namespace

// The plug-in receives these addresses as its window, display and new-picture handles. They differ
// only by address.
OmbrelHDC PluginWindowHandle() { return reinterpret_cast<OmbrelHDC>(&windowToken); }
OmbrelHDC PluginDisplayHandle() { return reinterpret_cast<OmbrelHDC>(&displayToken); }
OmbrelHDC PluginNewHandle() { return reinterpret_cast<OmbrelHDC>(&newToken); }

void PlayEffectPlugin(int32_t durationMs, const char* pluginText, const InclusiveRect* rect) {
  const InclusiveRect r = ClampToScreen(rect);
  // The duration follows the same speed and skip rules as other effects: halved at speed 1, and an
  // eighth while skipping without effectcut.
  const int32_t d = AdjustEffectDuration(durationMs, effectState.effectSpeed, effectState.effectCut, IsSkipping());

  // An empty name would open the engine itself, so it names no plug-in.
  if (!pluginText || pluginText[0] == '\0') ReportError(kCaptionError, kBadEffectDll);
  const char* slash = std::strchr(pluginText, '/');
  // The text is "name/parameters". "fx.dll/3,4" gives dllName "fx.dll" and parameters "3,4"; with
  // no slash, the whole text is the name and parameters are empty.
  const size_t nameLength = slash ? static_cast<size_t>(slash - pluginText) : std::strlen(pluginText);
  // A leading '/' gives length 0 and is rejected like an empty name.
  if (nameLength == 0 || nameLength > kDllNameLimit) ReportError(kCaptionError, kBadEffectDll);
  const std::string dllName(pluginText, nameLength);
  const char* parameters = slash ? slash + 1 : "";
  auto effect = reinterpret_cast<OmbrEffectProc>(GetPluginProc(dllName.c_str(), kEffectEntry));
  if (!effect) ReportError(kCaptionError, kBadEffectDll);

  {
    platform::WindowDc dc(mainWindow->window);
    OmbrelRect pluginRect{r.left, r.top, r.right, r.bottom};
    // The plug-in gets the three handles, the raw pixels of displaySurface and newSurface, the
    // clamped inclusive rectangle, the parameter text and the adjusted duration.
    effect(PluginWindowHandle(), PluginDisplayHandle(), PluginNewHandle(), sharedSurfaces.displaySurface.dib.bits,
           sharedSurfaces.newSurface.dib.bits, &pluginRect, parameters, d);
    // The rectangle is inclusive, so left 0 and right 639 give a width of 640.
    const int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
    // Whatever the plug-in drew, the rectangle of displaySurface is then set to the new picture
    // and copied to the window, so both end up showing newSurface.
    BitBlt(&sharedSurfaces.displaySurface.dib, r.left, r.top, w, h, &sharedSurfaces.newSurface.dib, r.left, r.top);
    CopyImageRect(dc.Image(), r.left, r.top, sharedSurfaces.displaySurface.dib.View(), r.left, r.top, w, h);
    // MarkDrawn takes exclusive right and bottom edges, hence the +1. An empty rectangle is not
    // marked.
    if (w > 0 && h > 0) dc.MarkDrawn(platform::Rect{r.left, r.top, r.right + 1, r.bottom + 1});
  }
  // The pending rectangle has now been shown, so it is cleared before the usual pause.
  ClearDirtyRect();
  PauseAfterEffect();
}

// This is exported with C linkage for plug-ins. It shows the whole displaySurface, and does
// nothing before the window or the surface exists.
extern "C" __attribute__((visibility("default"))) void OmbrRefreshWindow(void) {
  if (!mainWindow || !sharedSurfaces.displaySurface.dib.bits) return;
  platform::BlitToWindow(mainWindow->window, 0, 0, screenWidth, screenHeight, sharedSurfaces.displaySurface.dib.View(),
                         0, 0);
}

// Messages are pumped once, and the quit flag is returned so a plug-in can stop early. Before the
// window exists, it returns 0.
extern "C" __attribute__((visibility("default"))) int OmbrDoEvents(void) {
  if (!mainWindow) return 0;
  mainWindow->PumpMessageAfterSleep();
  return loopState.quitNow;
}
