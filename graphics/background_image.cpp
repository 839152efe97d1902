// The background from an image, centred on black when its size is not the
// screen's (each half of the difference truncated).
#include "graphics/background_image.h"

#include "core/main_window.h"
#include "graphics/bit_blt.h"
#include "graphics/color_ref.h"
#include "graphics/image_loader.h"
#include "graphics/picture_frame.h"
#include "graphics/shared_surfaces.h"

void LoadBackgroundImage(const char* spec) {
  Sprite& background = sharedSurfaces.backgroundSurface;
  // A JPEG of another size is decoded straight into a screen-sized surface,
  // centred; the frame is asked for this one load only.
  struct FrameForThisLoad {
    Sprite& sprite;
    ~FrameForThisLoad() { sprite.loadFrame = {}; }  // also when the load ends the script with an error
  } frameForThisLoad{background};
  background.loadFrame = {screenWidth, screenHeight};
  LoadImageJpegFallback(&background, spec);
  const bool placed = background.loadFrame.placed;
  background.transMode = kTransOpaque;
  const int width = background.GetCellWidth();
  const int height = background.dib.height;
  // Such a surface is no longer the named picture, as after the copy below.
  if (placed) background.spec[0] = '\0';
  // An image that did not load is centred too, so the background ends black
  // rather than without a surface.
  if (background.HasImage() && width == screenWidth && height == screenHeight) return;
  sharedSurfaces.tempSurface.FillSurfaceRect(0, 0, screenWidth, screenHeight, kColorRefBlack);
  sharedSurfaces.tempSurface.BltToSurface(CentredStart(screenWidth, width), CentredStart(screenHeight, height), width,
                                          height, background.dc, 0, 0, SRCCOPY);
  background.CreateSurface(screenWidth, screenHeight, 24);
  background.BltToSurface(0, 0, screenWidth, screenHeight, sharedSurfaces.tempSurface.dc, 0, 0, SRCCOPY);
}
