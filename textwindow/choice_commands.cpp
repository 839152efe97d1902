// The choice commands: `select`, `selgosub` and `selnum` read their list and
// run WaitForSelection; `csel` stores custom choices for the script's own
// screen and `cselgoto`, `getcselnum`, `getcselstr` and `nextcsel` serve it;
// `selectcolor` and `selectvoice` set the look and sound of the list.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "core/error_captions.h"
#include "core/main_window.h"
#include "core/report_error.h"
#include "graphics/compose_screen.h"
#include "graphics/play_effect.h"
#include "interpreter/call_stack.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/filled_text.h"
#include "interpreter/interpreter_loop.h"
#include "interpreter/labels.h"
#include "interpreter/operands.h"
#include "interpreter/script_buffer.h"
#include "interpreter/seams.h"
#include "interpreter/subroutine_commands.h"
#include "interpreter/texts.h"
#include "interpreter/variable_targets.h"
#include "interpreter/variables.h"
#include "persist/save_points.h"
#include "platform/encoding.h"
#include "platform/transcript.h"
#include "textwindow/button_set.h"
#include "textwindow/button_wait.h"
#include "textwindow/choices.h"
#include "textwindow/text_log.h"
#include "textwindow/text_window.h"
#include "textwindow/texts.h"
#include "textwindow/window_operations.h"

namespace {

constexpr const char* kGetcselnumOperand = FilledText<kFirstOperandNumVar, "getcselnum">;
constexpr const char* kGetcselstrOperand = FilledText<kFirstOperandStrVar, "getcselstr">;
constexpr const char* kCustomChoiceLabel = "customsel";

// Reads "text, *label, text, *label, ..." (labels only when `withLabels`),
// the list going on over line ends after each comma; an entry whose text is
// empty is dropped. Returns the number kept.
int ReadChoiceList(bool withLabels, std::string* texts, int capacity) {
  int count = 0;
  for (;;) {
    PeekNextNonBlank();
    std::string text;
    ReadStringExpr(text);
    char label[256] = {};
    if (withLabels) {
      ExpectComma();
      ParseLabelArg(label);
    }
    if (!text.empty()) {
      if (count >= capacity) ReportError(kCaptionError, kTooManyChoices);
      texts[count] = text;
      if (withLabels) choices.choiceLabels[count] = label;
      ++count;
    }
    if (SkipBlanks() != ',') break;
    ++scriptPos;
  }
  if (withLabels) choices.choiceLabelCount = count;
  return count;
}

void NewPage() {
  ClearTextPage();
  CommitTextLogPage();
}

// The start of the statement whose operands begin at `operands`: the
// blanks behind the command name, then the name.
int32_t StatementStart(int32_t operands, const char* name) {
  int32_t p = operands;
  while (p > 0 && (ScriptByte(p - 1) == ' ' || ScriptByte(p - 1) == '\t')) --p;
  return p - static_cast<int32_t>(std::strlen(name));
}

// The wait, and its record in the transcript.
int32_t Choose(int count, int32_t statementStart) {
  const TextWindow& tw = textWindow;
  choices.statementStart = statementStart;
  const int32_t chosen = WaitForSelection(count, tw.textColumn, tw.textLine, choices.choiceTexts);
  choices.statementStart = -1;
  std::vector<std::string> items;
  for (int i = 0; i < count; ++i) items.push_back(platform::Cp932ToUtf8(choices.choiceTexts[i]));
  platform::RecordSelectTranscript(items, chosen);
  return chosen;
}

// After the wait: true when the statement ends here because the system menu
// took the script over (its subroutine, a reset, a load) or the game goes.
bool TakenOver(bool newPageFirst) {
  TextWindow& tw = textWindow;
  if (tw.returnedFromGosub) return true;
  if (newPageFirst) NewPage();
  if (resetPending) {
    interpreterSeams.resetEngine();
    return true;
  }
  if (tw.gameLoaded) {
    tw.gameLoaded = 0;
    return true;
  }
  return resetRequested || quitNow;
}

void CommandSelect() {
  const int32_t start = StatementStart(scriptPos, "select");
  const int count = ReadChoiceList(true, choices.choiceTexts, kChoiceRows);
  const int32_t k = Choose(count, start);
  if (TakenOver(false) || k < 0) return;
  NewPage();
  JumpToLabel(choices.choiceLabels[k].c_str());
}

void CommandSelgosub() {
  const int32_t start = StatementStart(scriptPos, "selgosub");
  const int count = ReadChoiceList(true, choices.choiceTexts, kChoiceRows);
  const int32_t k = Choose(count, start);
  if (TakenOver(false) || k < 0) return;
  CheckGosubRoom();
  callStack[callStackDepth++] = scriptPos;
  NewPage();
  JumpToLabel(choices.choiceLabels[k].c_str());
}

void CommandSelnum() {
  const int32_t start = StatementStart(scriptPos, "selnum");
  const int32_t target = ReadNumVarTarget(kCaptionSyntaxError, kSelnumOperand);
  ExpectComma();
  const int count = ReadChoiceList(false, choices.choiceTexts, kChoiceRows);
  const int32_t k = Choose(count, start);
  if (TakenOver(true) || k < 0) return;
  numVars[target] = k;
}

void CommandCsel() {
  choices.cselCount = ReadChoiceList(true, choices.cselTexts, kCustomChoiceRows);
  savePoints.saveEnabled = 0;
  textWindow.textWindowVisible = 1;
  ComposeWholeScreen();
  PlayEffect(1, 0, nullptr, nullptr);
  JumpToLabel(kCustomChoiceLabel);
}

void CommandCselgoto() {
  const int32_t n = EvalNumExpr();
  if (n < 0 || n >= choices.choiceLabelCount) ReportError(kCaptionError, kCselgotoOutOfRange);
  NewPage();
  JumpToLabel(choices.choiceLabels[n].c_str());
}

void CommandGetcselnum() {
  StoreClamped(ReadNumVarTarget(kCaptionSyntaxError, kGetcselnumOperand), choices.cselCount);
}

void CommandGetcselstr() {
  const int32_t target = ReadStrVarTarget(kCaptionSyntaxError, kGetcselstrOperand);
  ExpectComma();
  const int32_t n = EvalNumExpr();
  strVars[target].Assign(n >= 0 && n < choices.cselCount ? choices.cselTexts[n].c_str() : "");
}

// Whether the statement a `return` would continue at is a `csel`: blanks,
// line ends and comment lines are passed over first.
bool CselAtReturnPosition() {
  if (callStackDepth <= 0 || callStack[callStackDepth - 1] <= 0) return false;  // no frame, or a loop's
  const int32_t kept = scriptPos;
  scriptPos = callStack[callStackDepth - 1];
  for (;;) {
    PeekNextNonBlank();
    if (CurrentScriptByte() != ';') break;
    while (CurrentScriptByte() != '\n' && CurrentScriptByte() != '\0') ++scriptPos;
  }
  bool found = false;
  if (std::tolower(CurrentScriptByte()) == 'c') {
    char name[256];
    ReadCommandName(name);
    found = std::strcmp(name, "csel") == 0;
  }
  scriptPos = kept;
  return found;
}

void CommandNextcsel() {
  const int32_t target = ReadNumVarTarget(kCaptionError, kNextcselOperand);
  numVars[target] = CselAtReturnPosition() ? 1 : 0;
}

void CommandErasetextbtn() {
  if (textWindow.textButtonCount > 0) DrawSelectItem(buttonSet.hoveredTextButton, 0);
}

int32_t ReadSelectColor() {
  SkipBlanks();
  const char* at = scriptBuffer + scriptPos;
  if (at[0] != '#') ReportError(kCaptionError, kBadSelectColor);
  for (int k = 1; k <= 6; ++k) {
    if (!std::isxdigit(static_cast<unsigned char>(at[k]))) ReportError(kCaptionError, kBadSelectColor);
  }
  scriptPos += 7;
  return ParseHtmlColor(at + 1);
}

void CommandSelectcolor() {
  const int32_t on = ReadSelectColor();
  ExpectComma();
  const int32_t off = ReadSelectColor();
  choices.selectColorOn = on;
  choices.selectColorOff = off;
}

void CommandSelectvoice() {
  std::string* const voices[] = {&choices.selectVoice, &choices.selectOverVoice, &choices.selectClickVoice};
  for (int k = 0; k < 3; ++k) {
    if (k > 0) ExpectComma();
    ReadStringExpr(*voices[k]);
  }
}

const CommandBinding kChoiceCommands[] = {
    {"select", CommandSelect},
    {"selgosub", CommandSelgosub},
    {"selnum", CommandSelnum},
    {"csel", CommandCsel},
    {"cselgoto", CommandCselgoto},
    {"getcselnum", CommandGetcselnum},
    {"getcselstr", CommandGetcselstr},
    {"nextcsel", CommandNextcsel},
    {"erasetextbtn", CommandErasetextbtn},
    {"selectcolor", CommandSelectcolor},
    {"selectvoice", CommandSelectvoice},
};

}  // namespace

extern const CommandBindings choiceCommands = kChoiceCommands;
