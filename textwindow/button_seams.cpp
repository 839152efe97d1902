// The button set's entries in the compositor's and the shell's seams. The
// reset step is chained behind what other subsystems bound.
#include "textwindow/button_seams.h"

#include "core/save_state_seams.h"
#include "graphics/compositor_seams.h"
#include "textwindow/button_set.h"

void BindButtonSeams() {
  compositorSeams.applyExtendedButtonSpec = ApplyExtendedButtonSpec;
  compositorSeams.buttonSetImage = []() -> Sprite* {
    return buttonSet.btndefSurface.HasImage() ? &buttonSet.btndefSurface : nullptr;
  };
  // A save keeps the btndef image's name; a load loads that image again.
  saveStateSeams.buttons.captureBtndefName = [](std::string& name) { name = ButtonSetImageName(); };
  saveStateSeams.buttons.restoreBtndef = [](const std::string& name) { RestoreButtonSetImage(name.c_str()); };
}
