// The script's button commands: `btndef` and the definitions that fill the
// button table, the switches that choose what the wait reports, and the
// four waits with the commands that read what they left.
#include <cstring>
#include <string>

#include "core/error_captions.h"
#include "core/input_flags.h"
#include "graphics/layer_state.h"
#include "graphics/shared_surfaces.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/filled_text.h"
#include "interpreter/script_buffer.h"
#include "interpreter/texts.h"
#include "interpreter/variable_targets.h"
#include "interpreter/variables.h"
#include "textwindow/button_set.h"
#include "textwindow/button_wait.h"
#include "textwindow/button_wait_seams.h"
#include "textwindow/text_window.h"

namespace {

// The operand texts that ReadNumVarTarget reports with the syntax-error caption, one for each
// command that stores into a numeric variable; selectbtnwait reuses the textbtnwait one.
constexpr const char* kBtnwaitOperand = FilledText<kFirstOperandNumVar, "btnwait">;
constexpr const char* kTextbtnwaitOperand = FilledText<kFirstOperandNumVar, "textbtnwait">;
constexpr const char* kGetbtntimerOperand = FilledText<kFirstOperandNumVar, "getbtntimer">;
constexpr const char* kTbtnwaitOperand = FilledText<kFirstOperandNumVar, "tbtnwait">;
// delbtn moves a row's x here instead of removing the row, so the indices and buttonCount of the
// rows after it stay unchanged.
constexpr int32_t kDeletedButtonX = 999;

// Every result this file stores is followed by ClampAllNumVars.
void Store(int32_t target, int32_t value) {
  numVars[target] = value;
  ClampAllNumVars();
}

// A sprite operand that names a sprite holding an image, else -1.
int ReadSpriteWithImage() {
  // The operand is read before the checks, so the script moves past it even when -1 is returned.
  const int32_t sprite = EvalNumExpr();
  if (sprite < 0 || sprite >= kSpriteCount || !sprites[sprite].HasImage()) return -1;
  return sprite;
}

// StartButtonSet runs first, so even `btndef clear` drops every row and resets the switches. Only
// an unquoted word is tried as `clear`, and `clear` leaves the image as it was.
void CommandBtndef() {
  StartButtonSet();
  SkipBlanks();
  const int32_t at = scriptPos;
  char word[256];
  if (CurrentScriptByte() != '"') {
    ReadCommandName(word);
    if (std::strcmp(word, "clear") == 0) return;
  }
  // Any other word is rewound and read again as a string expression, so a string variable works as
  // well as a literal.
  scriptPos = at;
  std::string name;
  ReadStringExpr(name);
  LoadButtonSetImage(name);
}

// Seven numbers in AddButtonRow's order: number, x, y, w, h, srcX, srcY.
void CommandBtn() {
  int32_t v[7];
  for (int k = 0; k < 7; ++k) {
    if (k > 0) ExpectComma();
    v[k] = EvalNumExpr();
  }
  AddButtonRow(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
}

// spbtn, existspbtn and cellcheckspbtn: sprite, n.
void DefineSpriteButton(int minCells) {
  // Both operands are read before rejecting, so a skipped definition still consumes them. With
  // minCells 2 (cellcheckspbtn), single-cell sprites give no button. srcY encodes the sprite:
  // sprite 0 becomes -1 and sprite 5 becomes -6.
  const int sprite = ReadSpriteWithImage();
  ExpectComma();
  const int32_t number = EvalNumExpr();
  if (sprite < 0 || sprites[sprite].cellCount < minCells) return;
  AddSpriteButtonRow(sprite, number, -sprite - 1);
}

void CommandSpbtn() { DefineSpriteButton(1); }
void CommandCellcheckspbtn() { DefineSpriteButton(2); }

// Unlike spbtn, no image is required; only the range is checked.
void CommandSpbtn2() {
  const int32_t sprite = EvalNumExpr();
  ExpectComma();
  const int32_t number = EvalNumExpr();
  if (sprite < 0 || sprite >= kSpriteCount) return;
  ButtonSet& b = buttonSet;
  // Only the first row with this number is redefined.
  for (int row = 0; row < b.buttonCount; ++row) {
    if (b.buttonNumber[row] != number) continue;
    // Redefined in place: the count stays.
    const int count = b.buttonCount;
    // Setting buttonCount to the row makes AddButtonRow overwrite it. With 5 rows and a match at
    // row 2, the count becomes 2, row 2 is rewritten, and the count goes back to 5.
    b.buttonCount = row;
    AddSpriteButtonRow(sprite, number, -sprite - 1);
    b.buttonCount = count;
    return;
  }
  AddSpriteButtonRow(sprite, number, -sprite - 1);
}

void DefineExtendedButton(int minCells) {
  const int sprite = ReadSpriteWithImage();
  ExpectComma();
  const int32_t number = EvalNumExpr();
  ExpectComma();
  std::string spec;
  ReadStringExpr(spec);
  if (sprite < 0 || sprites[sprite].cellCount < minCells) return;
  // The extended encoding: sprite 3 gives srcY -1003. The spec is stored after AddButtonRow has
  // cleared the row's command.
  const int row = AddSpriteButtonRow(sprite, number, kExtendedButtonBase - sprite);
  buttonSet.buttonCommands[row] = spec;
}

void CommandExbtn() { DefineExtendedButton(1); }
void CommandCellcheckexbtn() { DefineExtendedButton(2); }
void CommandExbtnD() { ReadStringExpr(buttonSet.buttonDefaultCommand); }

void CommandTextexbtn() {
  const int32_t number = EvalNumExpr();
  ExpectComma();
  std::string spec;
  ReadStringExpr(spec);
  TextWindow& tw = textWindow;
  for (int j = 0; j < tw.textButtonCount; ++j) {
    // Every text button with this number gets the spec; when none matches, nothing changes.
    if (tw.textButtonNumber[j] == number) tw.textButtonCommands[j] = spec;
  }
}

// v[0] is the choice index; v[1] to v[3] are the button number, x and y.
void CommandCselbtn() {
  int32_t v[4];
  for (int k = 0; k < 4; ++k) {
    if (k > 0) ExpectComma();
    v[k] = EvalNumExpr();
  }
  const TextWindow& tw = textWindow;
  const char* text = buttonWaitSeams.customChoiceText(v[0]);
  const int32_t bytes = static_cast<int32_t>(std::strlen(text ? text : ""));
  // The width is half a pitch per byte: 10 bytes at pitch 24 give 120. Missing text gives 0.
  // Vertical writing swaps the roles of the two axes.
  int32_t w = bytes * tw.textPitchX / 2, h = tw.textPitchY;
  if (VerticalWriting()) {
    w = tw.textPitchX;
    h = bytes * tw.textPitchY / 2;
  }
  // A negative srcX with srcY 0 is what ButtonKindOf reads as a choice button; index 2 gives srcX
  // -3.
  AddButtonRow(v[1], v[2], v[3], w, h, -v[0] - 1, 0);
}

void CommandDelbtn() {
  const int32_t number = EvalNumExpr();
  ButtonSet& b = buttonSet;
  for (int row = 0; row < b.buttonCount; ++row) {
    // Every row with this number is marked, not only the first.
    if (b.buttonNumber[row] == number) b.buttonX[row] = kDeletedButtonX;
  }
}

void CommandBtncancel() {
  const int32_t n = EvalNumExpr();
  // A negative count would bring back rows that were never defined.
  if (n <= 0) return;
  // The last n rows are dropped: with 10 rows, n 3 leaves 7, and n 12 leaves none.
  buttonSet.buttonCount = n >= buttonSet.buttonCount ? 0 : buttonSet.buttonCount - n;
}

void CommandMaskbtn() { buttonSet.buttonMask = EvalNumExpr(); }
void CommandTransbtn() { buttonSet.transparentButtons = 1; }
void CommandBtnarea() { buttonSet.buttonArea = EvalNumExpr(); }
void CommandBtndown() { buttonSet.buttonDownReport = EvalNumExpr(); }
// Sets the same switch as btndown, with the marker value that makes a press over no button end the
// wait.
void CommandBtn0down() { buttonSet.buttonDownReport = kButtonDownOverNothing; }

// btntime and btntime2 differ only in buttonTimeoutWaitsVoice.
void CommandBtntime() {
  buttonSet.buttonTimeout = EvalNumExpr();
  buttonSet.buttonTimeoutWaitsVoice = 0;
}

void CommandBtntime2() {
  buttonSet.buttonTimeout = EvalNumExpr();
  buttonSet.buttonTimeoutWaitsVoice = 1;
}

void CommandGetmouseover() {
  buttonSet.mouseOverMin = EvalNumExpr();
  ExpectComma();
  buttonSet.mouseOverMax = EvalNumExpr();
}

void CommandEscoutcursor() {
  buttonSet.escOutCursorX = EvalNumExpr();
  ExpectComma();
  buttonSet.escOutCursorY = EvalNumExpr();
  // The coordinates take effect only through escOutCursor, which only this command sets.
  buttonSet.escOutCursor = 1;
}

void CommandSpclclk() { buttonSet.specialClickReport = 1; }
void CommandGetpage() { buttonSet.reportPageKeys = 1; }
void CommandGetpageup() { buttonSet.reportPageUp = 1; }
void CommandGetinsert() { buttonSet.reportInsert = 1; }
void CommandGetzxc() { buttonSet.reportZxc = 1; }
void CommandGetenter() { inputFlags.reportEnter = 1; }
void CommandGettab() { buttonSet.reportTab = 1; }
void CommandGetfunction() { inputFlags.reportFunctionKeys = 1; }
void CommandGetcursor() { buttonSet.reportCursorKeys = 1; }
void CommandGetskipoff() { buttonSet.reportSkipOff = 1; }
void CommandUsewheel() { buttonSet.useWheel = 1; }
void CommandUseescspc() { buttonSet.useEscSpace = 1; }
void CommandBtnnowindowerase() { buttonSet.buttonNoWindowErase = 1; }
void CommandModeTovane() { buttonSet.noCursorPolling = 1; }

// Both modes stay in buttonSet after the wait returns, until the next wait sets them again.
int32_t RunWait(int32_t textButtonMode, int32_t choiceMode) {
  buttonSet.textButtonWaitMode = textButtonMode;
  buttonSet.buttonWaitMode = choiceMode;
  return WaitForButton();
}

void CommandBtnwait() {
  // The target is read before waiting, so a malformed operand is reported without entering the
  // wait.
  const int32_t target = ReadNumVarTarget(kCaptionSyntaxError, kBtnwaitOperand);
  const int32_t result = RunWait(0, 0);
  // Only a positive result releases the image and the rows; 0 or a negative result keeps the set
  // for another wait. btnwait2 never ends the set.
  if (result > 0) EndButtonSet();
  Store(target, result);
}

void CommandBtnwait2() {
  const int32_t target = ReadNumVarTarget(kCaptionSyntaxError, kBtnwaitOperand);
  Store(target, RunWait(0, 0));
}

void CommandTextbtnwait() {
  const int32_t target = ReadNumVarTarget(kCaptionSyntaxError, kTextbtnwaitOperand);
  Store(target, RunWait(1, 0));
}

void CommandSelectbtnwait() {
  const int32_t target = ReadNumVarTarget(kCaptionSyntaxError, kTextbtnwaitOperand);
  Store(target, RunWait(1, 1));
}

void CommandGetbtntimer() {
  // Copies what the last wait left in buttonTimerValue; nothing is measured here.
  Store(ReadNumVarTarget(kCaptionSyntaxError, kGetbtntimerOperand), buttonSet.buttonTimerValue);
}

// Does not wait: it drops the text buttons and stores 0.
void CommandTbtnwait() {
  const int32_t target = ReadNumVarTarget(kCaptionSyntaxError, kTbtnwaitOperand);
  textWindow.textButtonCount = 0;
  Store(target, 0);
}

// Some names share a handler: existspbtn runs spbtn and btntimer runs btntime.
const CommandBinding kButtonCommands[] = {
    {"btndef", CommandBtndef},
    {"btn", CommandBtn},
    {"spbtn", CommandSpbtn},
    {"existspbtn", CommandSpbtn},
    {"cellcheckspbtn", CommandCellcheckspbtn},
    {"spbtn2", CommandSpbtn2},
    {"exbtn", CommandExbtn},
    {"cellcheckexbtn", CommandCellcheckexbtn},
    {"exbtn_d", CommandExbtnD},
    {"textexbtn", CommandTextexbtn},
    {"cselbtn", CommandCselbtn},
    {"delbtn", CommandDelbtn},
    {"btncancel", CommandBtncancel},
    {"maskbtn", CommandMaskbtn},
    {"transbtn", CommandTransbtn},
    {"btnarea", CommandBtnarea},
    {"btndown", CommandBtndown},
    {"btn0down", CommandBtn0down},
    {"btntime", CommandBtntime},
    {"btntimer", CommandBtntime},
    {"btntime2", CommandBtntime2},
    {"getmouseover", CommandGetmouseover},
    {"escoutcursor", CommandEscoutcursor},
    {"spclclk", CommandSpclclk},
    {"getpage", CommandGetpage},
    {"getpageup", CommandGetpageup},
    {"getinsert", CommandGetinsert},
    {"getzxc", CommandGetzxc},
    {"getenter", CommandGetenter},
    {"gettab", CommandGettab},
    {"getfunction", CommandGetfunction},
    {"getcursor", CommandGetcursor},
    {"getskipoff", CommandGetskipoff},
    {"usewheel", CommandUsewheel},
    {"useescspc", CommandUseescspc},
    {"btnnowindowerase", CommandBtnnowindowerase},
    {"mode_tovane", CommandModeTovane},
    {"btnwait", CommandBtnwait},
    {"btnwait2", CommandBtnwait2},
    {"textbtnwait", CommandTextbtnwait},
    {"selectbtnwait", CommandSelectbtnwait},
    {"getbtntimer", CommandGetbtntimer},
    {"tbtnwait", CommandTbtnwait},
};

}  // namespace

// The table is exported under external linkage as buttonCommands.
extern const CommandBindings buttonCommands = kButtonCommands;
