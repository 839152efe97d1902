// The text layer's copy: made at the screen size, copied back as it was.
#include "textwindow/screen_backup.h"

#include <algorithm>

#include "core/main_window.h"
#include "graphics/bit_blt.h"
#include "textwindow/text_window.h"

// The surface is recreated on every save, so it follows the screen size at that moment.
void ScreenBackup::Save() {
  const TextWindow& tw = textWindow;
  sprite.ReleaseSpriteSurface();
  sprite.CreateSurface(screenWidth, screenHeight, 24);
  if (sprite.HasImage() && tw.textLayerSurface.HasImage())
    BitBlt(&sprite.dib, 0, 0, screenWidth, screenHeight, &tw.textLayerSurface.dib, 0, 0);
  // The copy is capped at the array's size, so a screen larger than the map saves only the map's
  // bytes.
  const size_t bytes = std::min<size_t>(size_t(screenWidth) * screenHeight, sizeof tw.textAlphaMap);
  alphaMap.assign(tw.textAlphaMap, tw.textAlphaMap + bytes);
}

void ScreenBackup::Restore() const {
  TextWindow& tw = textWindow;
  if (sprite.HasImage() && tw.textLayerSurface.HasImage())
    BitBlt(&tw.textLayerSurface.dib, 0, 0, screenWidth, screenHeight, &sprite.dib, 0, 0);
  // Only the saved bytes go back; any later bytes of the map keep their current values.
  std::copy(alphaMap.begin(), alphaMap.begin() + std::min(alphaMap.size(), sizeof tw.textAlphaMap), tw.textAlphaMap);
}
