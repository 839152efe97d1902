// The define block's menu look commands: `menusetwindow` (the menu font and
// the tint of the darkened screen), `menuselectcolor`, `menuselectvoice`,
// `savename` (the slot menus' titles and slot word) and `savenumber`.
#include <algorithm>
#include <string>

#include "core/error_captions.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/script_buffer.h"
#include "platform/encoding.h"
#include "textwindow/menu_settings.h"
#include "textwindow/text_window.h"
#include "textwindow/texts.h"

namespace {

int32_t ReadMenuColor() {
  if (SkipBlanks() != '#') ReportError(kCaptionError, kBadMenuSelectColor);
  const int32_t rgb = ParseHtmlColor(scriptBuffer + scriptPos + 1);
  scriptPos += 7;
  return rgb;
}

// Comma-separated strings into 256-byte fields, each cut at 255 bytes.
template <size_t N>
void ReadBoundedTexts(char* const (&targets)[N]) {
  for (size_t k = 0; k < N; ++k) {
    if (k > 0) ExpectComma();
    std::string text;
    ReadStringExpr(text);
    platform::CopySjisBounded(targets[k], kMenuTextSize, text);
  }
}

void CommandMenusetwindow() {
  TextWindow& tw = textWindow;
  int32_t values[6];
  for (int k = 0; k < 6; ++k) {
    if (k > 0) ExpectComma();
    values[k] = EvalNumExpr();
  }
  tw.menuFontWidth = values[0];
  tw.menuFontHeight = values[1];
  tw.menuPitchX = values[0] + values[2];
  tw.menuPitchY = values[1] + values[3];
  tw.menuBold = values[4];
  tw.menuShadow = values[5];
  // The tint is optional, and anything but a colour leaves it as it is.
  if (SkipBlanks() != ',') return;
  ExpectComma();
  if (SkipBlanks() == '#') {
    tw.menuTint = ParseHtmlColor(scriptBuffer + scriptPos + 1);
    scriptPos += 7;
  } else {
    EvalNumExpr();
  }
}

void CommandMenuselectcolor() {
  int32_t colors[3];
  for (int k = 0; k < 3; ++k) {
    if (k > 0) ExpectComma();
    colors[k] = ReadMenuColor();
  }
  menuSettings.menuSelectColorOn = colors[0];
  menuSettings.menuSelectColorOff = colors[1];
  menuSettings.menuEmptySlotColor = colors[2];
}

void CommandMenuselectvoice() {
  MenuSettings& m = menuSettings;
  char* const voices[] = {m.menuOpenVoice, m.menuCancelVoice, m.menuOverVoice, m.menuClickVoice,
                          m.menuWarnVoice, m.yesVoice,        m.noVoice};
  ReadBoundedTexts(voices);
}

void CommandSavename() {
  char* const texts[] = {menuSettings.saveMenuTitle, menuSettings.loadMenuTitle, menuSettings.bookmarkName};
  ReadBoundedTexts(texts);
}

// The slot lines are built for at most 20 slots.
void CommandSavenumber() { menuSettings.saveSlotCount = std::clamp<int32_t>(EvalNumExpr(), 1, kMaxSaveSlots); }

const CommandBinding kMenuLookCommands[] = {
    {"menusetwindow", CommandMenusetwindow},
    {"menuselectcolor", CommandMenuselectcolor},
    {"menuselectvoice", CommandMenuselectvoice},
    {"savename", CommandSavename},
    {"savenumber", CommandSavenumber},
};

}  // namespace

extern const CommandBindings menuLookCommands = kMenuLookCommands;
