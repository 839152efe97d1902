// `spfont`: the font of text sprites and string sprites, apart from the text
// window's; `dllfont`: the font plug-in of glyph type 3; and the binding of
// the text-sprite builders into the loader.
#include <cstring>
#include <string>

#include "core/dll_cache.h"
#include "core/error_captions.h"
#include "graphics/loader_seams.h"
#include "interpreter/command_table.h"
#include "interpreter/error_text.h"
#include "interpreter/expressions.h"
#include "interpreter/script_buffer.h"
#include "platform/encoding.h"
#include "textwindow/text_sprites.h"
#include "textwindow/text_window.h"
#include "textwindow/texts.h"

namespace {

void CommandSpfont() {
  if (SkipBlanks() == 'c') {
    if (std::strncmp(scriptBuffer + scriptPos, "clear", 5) != 0) ReportError(kCaptionError, kSpfontOperand);
    scriptPos += 5;
    spriteFont.width = -1;
    return;
  }
  std::string face;
  ReadStringExpr(face);
  SpriteFont& sf = spriteFont;
  platform::CopySjisBounded(sf.face, sizeof sf.face, face);
  if (SkipBlanks() != ',') {
    // The text window's sizes as they are now; later changes do not follow.
    const TextWindow& tw = textWindow;
    sf.width = tw.fontWidth, sf.height = tw.fontHeight;
    sf.pitchX = tw.textPitchX, sf.pitchY = tw.textPitchY;
    sf.bold = tw.textBold, sf.shadow = tw.textShadow;
    return;
  }
  int32_t v[6];
  for (int32_t& value : v) {
    ExpectComma();
    value = EvalNumExpr();
  }
  sf.width = v[0], sf.height = v[1];
  sf.pitchX = WrappingAdd(v[2], v[0]), sf.pitchY = WrappingAdd(v[3], v[1]);
  sf.bold = v[4], sf.shadow = v[5];
}

// A name binds that plug-in's Font (null when the library or the entry is
// missing, so type 3 falls back to anti-aliased glyphs); an empty name keeps
// the binding as it is.
void CommandDllfont() {
  std::string name;
  ReadStringExpr(name);
  if (!name.empty()) fontPluginEntry = reinterpret_cast<OmbrFontProc>(GetPluginProc(name.c_str(), "Font"));
}

const CommandBinding kTextSpriteCommands[] = {
    {"spfont", CommandSpfont},
    {"dllfont", CommandDllfont},
};


}  // namespace

extern const CommandBindings textSpriteCommands = kTextSpriteCommands;

void BindTextSpriteSeams() {
  loaderSeams.buildTextSpriteSized = BuildTextSpriteSized;
  loaderSeams.buildTextSpriteDefault = BuildTextSpriteDefault;
  loaderSeams.mojiType = &textWindow.glyphType;
}

void ApplySpriteFontFullStartDefaults() {
  spriteFont = SpriteFont();
}
