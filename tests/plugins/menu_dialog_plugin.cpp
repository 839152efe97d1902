// A general plug-in that lets a test script ask the engine's own menu
// questions as the system menu does (with the menu flag set): "yesno:TEXT"
// returns AskYesNo's answer in getret's number, "save" and "load" the slot
// ChooseSaveSlot returns and its label in getret's text; "draw:X:Y:TEXT"
// draws TEXT at that pixel in the menu's normal colour. It calls into the
// executable, which exports its symbols.
#include <cstdlib>
#include <cstring>

#include "app/plugin_exec.h"
#include "core/main_window.h"
#include "platform/ombrel_plugin_abi.h"
#include "textwindow/glyph_drawing.h"
#include "textwindow/menu_dialogs.h"
#include "textwindow/menu_settings.h"
#include "textwindow/text_window.h"

extern "C" int OmbrPlugInMain(OmbrelHINSTANCE, OmbrelHWND, const char* parameters, int* status, char* text) {
  TextWindow& tw = textWindow;
  const int32_t paintBusy = pluginPaintBusy;
  pluginPaintBusy = 0;
  tw.systemMenuActive = 1;
  // Every question darkens the screen anew; draws after the first add to it.
  if (std::strncmp(parameters, "draw:", 5) != 0) tw.menuDrawMode = 0;
  char label[256] = {};
  if (std::strncmp(parameters, "draw:", 5) == 0) {
    char* rest = nullptr;
    const int x = static_cast<int>(std::strtol(parameters + 5, &rest, 10));
    const int y = static_cast<int>(std::strtol(rest + 1, &rest, 10));
    DrawTextStringAt(rest + 1, x, y, menuSettings.menuSelectColorOff);
  } else if (std::strncmp(parameters, "yesno:", 6) == 0) {
    *status = AskYesNo(parameters + 6);
  } else {
    *status = ChooseSaveSlot(std::strcmp(parameters, "save") == 0 ? 1 : 0, label);
  }
  std::strcpy(text, label);
  tw.systemMenuActive = 0;
  pluginPaintBusy = paintBusy;
  return 0;
}
