// The background from an image, centred on black when its size is not the
// screen's (each half of the difference truncated).
#include "graphics/background_image.h"

#include "core/main_window.h"
#include "graphics/bit_blt.h"
#include "graphics/color_ref.h"
#include "graphics/image_loader.h"
#include "graphics/shared_surfaces.h"

void LoadBackgroundImage(const char* spec) {
  Sprite& background = sharedSurfaces.backgroundSurface;
  LoadImageJpegFallback(&background, spec);
  background.transMode = kTransOpaque;
  const int width = background.GetCellWidth();
  const int height = background.dib.height;
  // An image that did not load is centred too, so the background ends black
  // rather than without a surface.
  if (background.HasImage() && width == screenWidth && height == screenHeight) return;
  sharedSurfaces.tempSurface.FillSurfaceRect(0, 0, screenWidth, screenHeight, kColorRefBlack);
  sharedSurfaces.tempSurface.BltToSurface(screenWidth / 2 - width / 2, screenHeight / 2 - height / 2, width, height,
                                          background.dc, 0, 0, SRCCOPY);
  background.CreateSurface(screenWidth, screenHeight, 24);
  background.BltToSurface(0, 0, screenWidth, screenHeight, sharedSurfaces.tempSurface.dc, 0, 0, SRCCOPY);
}
