// The screen-wide effect commands: shakes, the zoom into white, the panorama
// test, and the monochrome and negative filters the compositor applies.
#include <cstring>

#include "core/error_captions.h"
#include "graphics/dirty_rect.h"
#include "graphics/screen_effects.h"
#include "graphics/screen_filters.h"
#include "graphics/texts.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/script_buffer.h"

namespace {

// Amplitude, then a comma, then the duration in milliseconds, as all three shakes take them.
void ReadAmplitudeAndDuration(int32_t& amplitude, int32_t& durationMs) {
  amplitude = EvalNumExpr();
  ExpectComma();
  durationMs = EvalNumExpr();
}

// One body serves quake, quakex and quakey, with the shake function chosen at compile time.
template <void (*Shake)(int32_t, int32_t)>
void CommandShake() {
  int32_t amplitude, durationMs;
  ReadAmplitudeAndDuration(amplitude, durationMs);
  Shake(amplitude, durationMs);
}

// The operand is the duration in milliseconds; yugami shares this handler.
void CommandFlushout() { PlayFlushoutEffect(EvalNumExpr()); }
void CommandPanoramaTest() { RunPanoramaTest(); }

// The colour is written in the script ("#rrggbb"), not an expression.
void CommandMonocro() {
  const int first = SkipBlanks();
  if (first == '#') {
    // The colour must be '#' followed by six hex digits, and seven bytes are skipped; 0x804020
    // gives red 128, green 64 and blue 32.
    const int32_t rgb = ParseHtmlColor(scriptBuffer + scriptPos + 1);
    scriptPos += 7;
    monoTintRed = (rgb >> 16) & 0xFF;
    monoTintGreen = (rgb >> 8) & 0xFF;
    monoTintBlue = rgb & 0xFF;
    monoMode = 1;
  } else {
    // Zero-initialised, so an operand that starts with no letter stays empty, fails the "off" test
    // and is reported.
    char word[256] = {};
    if ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')) ReadCommandName(word);
    if (std::strcmp(word, "off") != 0) ReportError(kCaptionSyntaxError, kMonocroOperand);
    monoMode = 0;
  }
  AddWholeScreenDirtyRect();
}

void CommandNega() {
  // Stored as given; the filters invert before the tint for 1 and after it for 2.
  negaMode = EvalNumExpr();
  AddWholeScreenDirtyRect();
}

const CommandBinding kScreenEffectCommands[] = {
    {"quake", CommandShake<QuakeScreen>},
    {"quakex", CommandShake<QuakeScreenX>},
    {"quakey", CommandShake<QuakeScreenY>},
    {"flushout", CommandFlushout},
    {"yugami", CommandFlushout},
    {"panoramatest", CommandPanoramaTest},
    {"monocro", CommandMonocro},
    {"nega", CommandNega},
};

}  // namespace

extern const CommandBindings screenEffectCommands = kScreenEffectCommands;
