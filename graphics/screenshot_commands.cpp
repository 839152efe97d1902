// Screenshots: a HALFTONE-reduced copy of the displayed picture held in
// screenshotSurface, written as a BMP file (atomically) and released.
#include <string>

#include "core/main_window.h"
#include "graphics/shared_surfaces.h"
#include "graphics/stretch_blt.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/script_buffer.h"

namespace {

void CommandGetScreenshot() {
  const int32_t width = EvalNumExpr();
  ExpectComma();
  const int32_t height = EvalNumExpr();
  // A size with no pixels leaves no screenshot at all.
  sharedSurfaces.screenshotSurface.ReleaseSpriteSurface();
  if (width <= 0 || height <= 0 || !sharedSurfaces.displaySurface.HasImage()) return;
  sharedSurfaces.screenshotSurface.CreateSurface(width, height, 24);
  if (!sharedSurfaces.screenshotSurface.HasImage()) return;
  HalftoneStretch(sharedSurfaces.screenshotSurface.dib.View(), 0, 0, width, height,
                  sharedSurfaces.displaySurface.dib.View(), 0, 0, screenWidth, screenHeight);
}

// Without a screenshot nothing is written.
void SaveScreenshot(bool keep) {
  std::string path;
  ReadStringExpr(path);
  if (!sharedSurfaces.screenshotSurface.HasImage()) return;
  sharedSurfaces.screenshotSurface.dib.SaveBmpFile(path);
  if (!keep) sharedSurfaces.screenshotSurface.ReleaseSpriteSurface();
}

void CommandSaveScreenshot() { SaveScreenshot(false); }
void CommandSaveScreenshot2() { SaveScreenshot(true); }
void CommandDeleteScreenshot() { sharedSurfaces.screenshotSurface.ReleaseSpriteSurface(); }

const CommandBinding kScreenshotCommands[] = {
    {"getscreenshot", CommandGetScreenshot},
    {"savescreenshot", CommandSaveScreenshot},
    {"savescreenshot2", CommandSaveScreenshot2},
    {"deletescreenshot", CommandDeleteScreenshot},
};

}  // namespace

extern const CommandBindings screenshotCommands = kScreenshotCommands;
