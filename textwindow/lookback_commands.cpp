// The script commands of the lookback: recording on and off, the store's
// size, the viewer's marks, colour and page-turn sound, and the queries that
// read stored pages and tags into variables.
#include <string>

#include "core/error_captions.h"
#include "graphics/image_loader.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/filled_text.h"
#include "interpreter/operands.h"
#include "interpreter/script_buffer.h"
#include "interpreter/texts.h"
#include "interpreter/variable_targets.h"
#include "interpreter/variables.h"
#include "platform/encoding.h"
#include "textwindow/lookback_viewer.h"
#include "textwindow/text_log.h"
#include "textwindow/text_window.h"
#include "textwindow/texts.h"
#include "textwindow/wait_modes.h"

namespace {

constexpr const char* kCheckpageOperand = FilledText<kFirstOperandNumVar, "checkpage">;
constexpr const char* kGettextOperand = FilledText<kOperandStrVar, "gettext">;
constexpr const char* kGetlogOperand = FilledText<kOperandStrVar, "getlog">;
constexpr const char* kGettaglogOperand = FilledText<kOperandStrVar, "gettaglog">;
constexpr const char* kGetlogtextOperand = FilledText<kOperandStrVar, "getlogtext">;

// The page's text without line feeds and, with `dropYen`, without the
// single-byte '\' of page waits; double-byte characters stay whole.
std::string WithoutLineBreaks(const char* page, bool dropYen) {
  std::string out;
  for (size_t i = 0; page[i] != '\0'; ++i) {
    const char c = page[i];
    // A lead byte takes its trail byte with it, so a trail byte of 0x5C or 0x0A is never taken for
    // '\' or a line feed. A lead byte at the very end is treated as a single byte.
    if (platform::IsSjisLeadByte(static_cast<unsigned char>(c)) && page[i + 1] != '\0') {
      out += c;
      out += page[++i];
    } else if (c != '\n' && !(dropYen && c == '\\')) {
      out += c;
    }
  }
  return out;
}

std::string ReadString() {
  std::string text;
  ReadStringExpr(text);
  return text;
}

void CommandLookbackon() { lookbackOn = 1; }
void CommandLookbackoff() { lookbackOn = 0; }
void CommandLookbackflush() { ClearTextLog(); }
void CommandMaxkaisoupage() { maxLookbackPages = EvalNumExpr(); }

// Two sprite numbers, up then down. spritesOn makes the viewer show those sprites instead of the
// image marks.
void CommandLookbacksp() {
  lookback.spritesOn = 1;
  lookback.upSprite = EvalNumExpr();
  ExpectComma();
  lookback.downSprite = EvalNumExpr();
}

// All four names (up on, up off, down on, down off) are read before any image loads. marksLoaded
// stops LoadDefaultLookbackMarks from replacing them.
void CommandLookbackbutton() {
  std::string names[4];
  for (int k = 0; k < 4; ++k) {
    if (k > 0) ExpectComma();
    names[k] = ReadString();
  }
  Sprite* targets[4] = {&lookback.upOn, &lookback.upOff, &lookback.downOn, &lookback.downOff};
  for (int k = 0; k < 4; ++k) LoadImageJpegFallback(targets[k], names[k].c_str());
  lookback.marksLoaded = 1;
}

void CommandLookbackcolor() {
  if (SkipBlanks() != '#') ReportError(kCaptionError, kBadLookbackColor);
  // The colour is read just past the '#'. Then scriptPos moves 7 bytes, the '#' and six digits.
  // Example: "#FF8040" gives R 255, G 128, B 64.
  const int32_t rgb = ParseHtmlColor(scriptBuffer + scriptPos + 1);
  scriptPos += 7;
  lookback.colorR = (rgb >> 16) & 0xFF;
  lookback.colorG = (rgb >> 8) & 0xFF;
  lookback.colorB = rgb & 0xFF;
}

// Cut to the size of lookback.voice without splitting a character.
void CommandLookbackvoice() { platform::CopySjisBounded(lookback.voice, sizeof lookback.voice, ReadString()); }

void CommandCheckpage() {
  const int32_t target = ReadNumVarTarget(kCaptionSyntaxError, kCheckpageOperand);
  ExpectComma();
  const int32_t n = EvalNumExpr();
  // 1 when at least n pages are stored. With 3 pages, n 3 gives 1 and n 4 gives 0.
  numVars[target] = textLog.pages.count >= n ? 1 : 0;
}

// Page 0 of the log, with line feeds and single-byte '\' removed.
void CommandGettext() {
  const int32_t target = ReadStrVarTarget(kCaptionSyntaxError, kGettextOperand);
  char page[kTextLogPageSize];
  GetLogPageText(0, page);
  strVars[target].Assign(WithoutLineBreaks(page, true).c_str());
}

// Page n (or its tag) as stored; a negative n gives an empty text.
template <int (*Read)(int32_t, char*), int kSize>
void StoreLogText(const char* operandMessage) {
  const int32_t target = ReadStrVarTarget(kCaptionSyntaxError, operandMessage);
  ExpectComma();
  const int32_t n = EvalNumExpr();
  char text[kSize] = {};
  if (!Read(n, text)) text[0] = '\0';
  strVars[target].Assign(text);
}

void CommandGetlog() { StoreLogText<GetLogPageText, kTextLogPageSize>(kGetlogOperand); }
void CommandGettaglog() { StoreLogText<GetTagLogText, kTextLogTagSize>(kGettaglogOperand); }

// Unlike gettext, this one keeps the single-byte '\' and reads the page number with
// ParseNumberArg.
void CommandGetlogtext() {
  const int32_t target = ReadStrVarTarget(kCaptionSyntaxError, kGetlogtextOperand);
  ExpectComma();
  const int32_t n = ParseNumberArg();
  char page[kTextLogPageSize] = {};
  if (!GetLogPageText(n, page)) page[0] = '\0';
  strVars[target].Assign(WithoutLineBreaks(page, false).c_str());
}

// Script names bound to their handlers.
const CommandBinding kLookbackCommands[] = {
    {"lookbackon", CommandLookbackon},
    {"lookbackoff", CommandLookbackoff},
    {"lookbackflush", CommandLookbackflush},
    {"maxkaisoupage", CommandMaxkaisoupage},
    {"lookbacksp", CommandLookbacksp},
    {"lookbackbutton", CommandLookbackbutton},
    {"lookbackcolor", CommandLookbackcolor},
    {"lookbackvoice", CommandLookbackvoice},
    {"checkpage", CommandCheckpage},
    {"gettext", CommandGettext},
    {"getlog", CommandGetlog},
    {"gettaglog", CommandGettaglog},
    {"getlogtext", CommandGetlogtext},
};


}  // namespace

extern const CommandBindings lookbackCommands = kLookbackCommands;

// Click waits reach the viewer only through this hook, so it has to be bound before a click wait
// can open the lookback.
void BindLookbackSeams() {
  // A wheel turn towards the player in a click wait opens the viewer.
  clickWaitSeams.showLookback = [] { ShowLookback(); };
}

// A full start: the viewer's settings as the define block finds them.
void ApplyLookbackFullStartDefaults() {
  // marksLoaded is cleared so the default mark images are loaded again the next time
  // LoadDefaultLookbackMarks runs.
  ResetLookbackColor();
  lookback.voice[0] = '\0';
  lookback.spritesOn = 0;
  lookback.marksLoaded = 0;
}
