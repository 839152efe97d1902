// The script commands of the text engine: click strings, kinsoku tables,
// the page modes, text speeds, line ends, the text subroutine's completion,
// puttext and the ruby switches.
#include <cstring>
#include <string>

#include "core/error_captions.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/filled_text.h"
#include "interpreter/interpreter_loop.h"
#include "interpreter/script_buffer.h"
#include "interpreter/seams.h"
#include "interpreter/texts.h"
#include "interpreter/variable_targets.h"
#include "interpreter/variables.h"
#include "platform/encoding.h"
#include "textwindow/text_engine.h"
#include "textwindow/text_log.h"
#include "textwindow/text_window.h"
#include "textwindow/texts.h"
#include "textwindow/window_operations.h"

namespace {

constexpr const char* kIspageOperand = FilledText<kOperandNumVar, "ispage">;

// Reads one string expression and copies it into `target` through CopySjisBounded, with the
// array's full size N bounding the copy.
template <size_t N>
void ReadCharsInto(char (&target)[N]) {
  std::string text;
  ReadStringExpr(text);
  platform::CopySjisBounded(target, N, text);
}

// Appends on a character boundary; what does not fit is cut.
template <size_t N>
void AppendChars(char (&target)[N], const std::string& text) {
  // Copying starts at the current terminator, so only the N - used bytes after the existing text
  // are available.
  const size_t used = std::strlen(target);
  platform::CopySjisBounded(target + used, N - used, text);
}

// The click-string characters come first, then the line count after a comma; both fields are
// overwritten.
void CommandClickstr() {
  ReadCharsInto(textWindow.clickStrChars);
  ExpectComma();
  textWindow.clickStrLines = EvalNumExpr();
}

void CommandKinsoku() {
  // The word is read with ReadCommandName rather than as a string expression. kinsokuOff is stored
  // inverted, so "on" writes 0, and any other word reports an error and leaves the flag as it was.
  char word[256];
  ReadCommandName(word);
  if (std::strcmp(word, "on") == 0) textWindow.kinsokuOff = 0;
  else if (std::strcmp(word, "off") == 0) textWindow.kinsokuOff = 1;
  else ReportError(kCaptionError, kBadKinsokuWord);
}

void CommandSetkinsoku() {
  ReadCharsInto(textWindow.kinsokuStartChars);
  ExpectComma();
  ReadCharsInto(textWindow.kinsokuEndChars);
}

void CommandAddkinsoku() {
  std::string start, end;
  ReadStringExpr(start);
  ExpectComma();
  ReadStringExpr(end);
  // Both strings are read before either table changes; each is appended to its own table and cut
  // at that array's end.
  AppendChars(textWindow.kinsokuStartChars, start);
  AppendChars(textWindow.kinsokuEndChars, end);
}

void CommandEnglish() { textWindow.englishMode = 1; }
void CommandZenkakko() { textWindow.fullWidthBrackets = 1; }
void CommandLinepage() { textWindow.linePage[0] = 1; }

void CommandLinepage2() {
  // Besides its own flag this overwrites clickStrLines, the field clickstr also sets, so whichever
  // runs later wins.
  textWindow.linePage[1] = 1;
  textWindow.clickStrLines = EvalNumExpr();
}

void CommandPagetag() { textWindow.pageTag = 1; }
void CommandTextspeed() { textWindow.textSpeed = EvalNumExpr(); }

void CommandDefaultspeed() {
  // Exactly three comma-separated speeds fill indexes 0 to 2; a comma is expected before each
  // value except the first.
  for (int k = 0; k < 3; ++k) {
    if (k > 0) ExpectComma();
    textWindow.defaultTextSpeeds[k] = EvalNumExpr();
  }
}

void CommandTextspeeddefault() {
  // With the speed menu on, the first default speed becomes current; with it off, the speed
  // becomes -1.
  textWindow.textSpeed = textWindow.textSpeedMenuOn ? textWindow.defaultTextSpeeds[0] : -1;
}

void CommandClickskippage() { textWindow.clickSkipPage = 1; }
void CommandBr() { StartNewTextLine(); }

void CommandTexec() {
  TextWindow& tw = textWindow;
  // Does nothing unless a text subroutine is pending, and clears that flag before acting, so a
  // second texec does nothing.
  if (!tw.textGosubPending) return;
  tw.textGosubPending = 0;
  // Kind 1 ends the page: the cursor goes to the origin, the page enters the lookback store and
  // the window is cleared. Otherwise a line end is added only when the cursor is not already at
  // column 0.
  if (tw.textGosubKind == 1) {
    tw.textColumn = tw.textLine = 0;
    CommitTextLogPage();
    ClearTextPage();
  } else if (tw.nextIsNewline && tw.textColumn != 0) {
    StartNewTextLine();
  }
}

void CommandPuttext() {
  std::string text;
  ReadStringExpr(text);
  DisplayText(text.c_str(), 0);
  // A reset requested while the text was shown is carried out only after DisplayText returns.
  if (resetPending) interpreterSeams.resetEngine();
}

void CommandIspage() {
  const int32_t target = ReadNumVarTarget(kCaptionSyntaxError, kIspageOperand);
  // Copies the pending subroutine's kind into the variable, then clamps every numeric variable.
  numVars[target] = textWindow.textGosubKind;
  ClampAllNumVars();
}

// rubyon [w, h[, "face"]]: no operands before the statement's end gives
// half-size ruby in the text face.
void RubyOn(int entry) {
  TextWindow& tw = textWindow;
  tw.rubyOn[entry] = 1;
  int c = SkipBlanks();
  // Carriage return, line feed, NUL, ':' and ';' all count as the end of the statement.
  if (c == '\r' || c == '\n' || c == '\0' || c == ':' || c == ';') {
    tw.rubyWidth = tw.rubyHeight = -1;
    tw.rubyFontFace[0] = '\0';
    return;
  }
  tw.rubyWidth = EvalNumExpr();
  ExpectComma();
  tw.rubyHeight = EvalNumExpr();
  // The face is cleared whenever sizes are given, so a two-operand rubyon drops a face set
  // earlier; a new face is read only when a comma follows the height.
  tw.rubyFontFace[0] = '\0';
  if (SkipBlanks() != ',') return;
  ExpectComma();
  ReadCharsInto(tw.rubyFontFace);
}

void CommandRubyon() { RubyOn(0); }
void CommandRubyon2() { RubyOn(1); }
// Clears both entries, while rubyon and rubyon2 each set only their own.
void CommandRubyoff() { textWindow.rubyOn[0] = textWindow.rubyOn[1] = 0; }

const CommandBinding kTextEngineCommands[] = {
    {"clickstr", CommandClickstr},
    {"kinsoku", CommandKinsoku},
    {"setkinsoku", CommandSetkinsoku},
    {"addkinsoku", CommandAddkinsoku},
    {"english", CommandEnglish},
    {"zenkakko", CommandZenkakko},
    {"linepage", CommandLinepage},
    {"linepage2", CommandLinepage2},
    {"pagetag", CommandPagetag},
    {"textspeed", CommandTextspeed},
    {"defaultspeed", CommandDefaultspeed},
    {"textspeeddefault", CommandTextspeeddefault},
    {"clickskippage", CommandClickskippage},
    {"br", CommandBr},
    {"texec", CommandTexec},
    {"puttext", CommandPuttext},
    {"ispage", CommandIspage},
    {"rubyon", CommandRubyon},
    {"rubyon2", CommandRubyon2},
    {"rubyoff", CommandRubyoff},
};

}  // namespace

extern const CommandBindings textEngineCommands = kTextEngineCommands;
