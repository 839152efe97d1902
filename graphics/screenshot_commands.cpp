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
  screenshotSurface.ReleaseSpriteSurface();
  if (width <= 0 || height <= 0 || !displaySurface.HasImage()) return;
  screenshotSurface.CreateSurface(width, height, 24);
  if (!screenshotSurface.HasImage()) return;
  HalftoneStretch(screenshotSurface.dib.View(), 0, 0, width, height, displaySurface.dib.View(), 0, 0, screenWidth,
                  screenHeight);
}

// Without a screenshot nothing is written.
void SaveScreenshot(bool keep) {
  std::string path;
  ReadStringExpr(path);
  if (!screenshotSurface.HasImage()) return;
  screenshotSurface.dib.SaveBmpFile(path);
  if (!keep) screenshotSurface.ReleaseSpriteSurface();
}

void CommandSaveScreenshot() { SaveScreenshot(false); }
void CommandSaveScreenshot2() { SaveScreenshot(true); }
void CommandDeleteScreenshot() { screenshotSurface.ReleaseSpriteSurface(); }

const CommandBinding kScreenshotCommands[] = {
    {"getscreenshot", CommandGetScreenshot},
    {"savescreenshot", CommandSaveScreenshot},
    {"savescreenshot2", CommandSaveScreenshot2},
    {"deletescreenshot", CommandDeleteScreenshot},
};

}  // namespace

extern const CommandBindings screenshotCommands = kScreenshotCommands;
