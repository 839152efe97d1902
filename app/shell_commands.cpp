// Handlers of the shell's script commands; each reads its own operands at the
// script cursor.
#include "app/shell_commands.h"

#include <cstring>
#include <string>

#include "app/cursor_file.h"
#include "app/engine_startup.h"
#include "app/full_screen.h"
#include "app/menu_bar.h"
#include "app/texts.h"
#include "archive/game_data_files.h"
#include "core/error_captions.h"
#include "core/input_flags.h"
#include "core/main_window.h"
#include "graphics/layer_plugins.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/filled_text.h"
#include "interpreter/interpreter_loop.h"
#include "interpreter/operands.h"
#include "interpreter/script_buffer.h"
#include "interpreter/texts.h"
#include "interpreter/variable_targets.h"
#include "interpreter/variables.h"
#include "media/sound_services.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/input.h"
#include "platform/message_box.h"
#include "platform/window.h"

// Settings the script writes for the menu: versionstr fills the two version-box lines,
// settextspeed the text-speed dialog's range, and delbgmvol the flag that makes the volume dialog
// hide its music trackbar and label.
ShellSettings shellSettings;

namespace {

// Error texts passed to the variable-target readers, one per command, so that a bad operand is
// reported under its own command's name.
constexpr const char* kGetWindowSizeOperand = FilledText<kOperandNumVar, "getwindowsize">;
constexpr const char* kIsFullOperand = FilledText<kOperandNumVar, "isfull">;
constexpr const char* kYesNoBoxOperand = FilledText<kOperandNumVar, "yesnobox">;
constexpr const char* kOkCancelBoxOperand = FilledText<kOperandNumVar, "okcancelbox">;
constexpr const char* kGetVersionOperand = FilledText<kFirstOperandNumVar, "getversion">;
// One text per operand position, so that an error in date's second or third target names that
// position rather than the first.
constexpr const char* kDateOperands[3] = {
    FilledText<kFirstOperandNumVar, "date">,
    FilledText<kNthOperandNumVar, "date", kOrdinalTwoKana>,
    FilledText<kNthOperandNumVar, "date", kOrdinalThree>,
};
constexpr const char* kTimeOperands[3] = {
    FilledText<kFirstOperandNumVar, "time">,
    FilledText<kNthOperandNumVar, "time", kOrdinalTwoKana>,
    FilledText<kNthOperandNumVar, "time", kOrdinalThree>,
};

// A box owned by the main window, with the playback timer stopped meanwhile.
int ShowScriptBox(const std::string& text, const std::string& caption, unsigned type) {
  // Killing the playback timer keeps WM_TIMER, and with it ServiceSoundTimer, from running while
  // the modal box pumps messages; the timer is started again whatever the answer was.
  platform::WindowHandle window = mainWindow->window;
  platform::KillTimer(window, kPlaybackTimerId);
  int answer = platform::MessageBox(window, text, caption, type);
  platform::SetTimer(window, kPlaybackTimerId, kPlaybackTimerMs);
  return answer;
}

// Ends the define block. It reattaches a deleted menu bar, making the window topmost in full
// screen or centring it otherwise, then applies the font, sets defineEnded and builds the script's
// menu bar and the layers.
void CommandGame() {
  if (inputFlags.menuBarDeleted) {
    AttachMenuBar(false);
    if (mainWindow->fullScreen) platform::SetTopmost(mainWindow->window, true);
    else platform::CenterWindow(mainWindow->window);
  }
  ApplyDefaultFont();
  loopState.defineEnded = 1;
  ApplyScriptMenuBar();
  InitializeLayers();
}

void CommandReset() { ResetEngine(); }

void CommandDefineReset() {
  StopAllSound(1);
  loopState.quitRequested = 1;
}

void CommandEnd() {
  FinalizeLayers();
  // Layers are finalized before the window goes, because destroying it reaches the window
  // procedure's WM_DESTROY handling, which ends the process.
  platform::DestroyWindow(mainWindow->window);
}

void CommandCaption() {
  std::string text;
  ReadStringExpr(text);
  platform::SetWindowText(mainWindow->window, text);
}

// The global is cleared before the old handle is destroyed, because the window procedure sets
// inputFlags.mouseCursor on every non-timer message and must never meet a destroyed handle.
void SetArrowCursor() {
  platform::CursorHandle old = inputFlags.mouseCursor;
  inputFlags.mouseCursor = nullptr;
  platform::SetCursor(mainWindow->window, nullptr);
  if (old) platform::DestroyCursor(old);
}

void CommandMouseCursor() {
  // An operand beginning with 'o' is read as a bare word; any word other than off is reported as
  // an error, and either way the arrow is restored.
  if (SkipBlanks() == 'o') {
    char word[256];
    ReadCommandName(word);
    if (std::strcmp(word, "off") != 0) ReportError(kCaptionError, kMouseCursorOperand);
    SetArrowCursor();
    return;
  }
  std::string name;
  ReadStringExpr(name);
  bool found = false;
  // A missing file yields empty bytes through value_or and reports kCursorFileMissing.
  const std::string bytes = ReadGameDataFile(name, platform::GameFileKind::kCursor, &found).value_or("");
  if (!found) ReportError(kCaptionError, kCursorFileMissing);
  // The old cursor is released before a new one is built, so a file that fails to parse still
  // leaves the arrow in place.
  SetArrowCursor();
  // A file that cannot be read as a cursor leaves the arrow.
  if (auto picture = ParseCursorFile(bytes)) {
    inputFlags.mouseCursor = platform::CreateCursorFromPixels(picture->bgra.data(), picture->width, picture->height,
                                                   picture->hotX, picture->hotY);
    platform::SetCursor(mainWindow->window, inputFlags.mouseCursor);
  }
}

void CommandGetWindowSize() {
  int32_t widthVar = ReadNumVarTarget(kCaptionSyntaxError, kGetWindowSizeOperand);
  ExpectComma();
  int32_t heightVar = ReadNumVarTarget(kCaptionSyntaxError, kGetWindowSizeOperand);
  variables.numVars[widthVar] = screenWidth;
  StoreClamped(heightVar, screenHeight);
}

void CommandIsFull() {
  int32_t var = ReadNumVarTarget(kCaptionSyntaxError, kIsFullOperand);
  StoreClamped(var, mainWindow->fullScreen ? 1 : 0);
}

void CommandMinimizeWindow() {
  platform::ShowWindow(mainWindow->window, platform::SW_MINIMIZE);
  // The display mode is given up; fullScreen stays, so restoring the window
  // enters full screen again.
  if (mainWindow->fullScreen) platform::SetFullscreen(mainWindow->window, false);
}

void CommandMesBox() {
  std::string text, caption;
  ReadStringExpr(text);
  ExpectComma();
  ReadStringExpr(caption);
  ShowScriptBox(text, caption, platform::MB_OK);
}

// Shared by yesnobox and okcancelbox. Operands come in the order target, text, caption; the target
// gets 1 when the box returns the given yes answer and 0 for any other answer.
void AnswerBox(const char* operandError, unsigned type, int yes) {
  int32_t var = ReadNumVarTarget(kCaptionSyntaxError, operandError);
  ExpectComma();
  std::string text, caption;
  ReadStringExpr(text);
  ExpectComma();
  ReadStringExpr(caption);
  variables.numVars[var] = ShowScriptBox(text, caption, type) == yes ? 1 : 0;
}

void CommandYesNoBox() { AnswerBox(kYesNoBoxOperand, platform::MB_YESNO, platform::IDYES); }
void CommandOkCancelBox() { AnswerBox(kOkCancelBoxOperand, platform::MB_OKCANCEL, platform::IDOK); }

// All three targets are read before anything is stored, and then stored in order, so if two
// targets name the same variable the later value wins.
void StoreThree(const char* const (&errors)[3], const int32_t (&values)[3]) {
  int32_t vars[3];
  for (int i = 0; i < 3; ++i) {
    if (i > 0) ExpectComma();
    vars[i] = ReadNumVarTargetExpr(kCaptionSyntaxError, errors[i]);
  }
  for (int i = 0; i < 3; ++i) variables.numVars[vars[i]] = values[i];
}

void CommandDate() {
  platform::LocalDateTime now = platform::GetLocalDateTime();
  // year % 100 keeps only the year's last two digits.
  StoreThree(kDateOperands, {now.year % 100, now.month, now.day});
}

void CommandTime() {
  platform::LocalDateTime now = platform::GetLocalDateTime();
  StoreThree(kTimeOperands, {now.hour, now.minute, now.second});
}

void CommandGetVersion() {
  int32_t var = ReadNumVarTargetExpr(kCaptionSyntaxError, kGetVersionOperand);
  StoreClamped(var, kEngineVersion);
}

void CommandVersionStr() {
  std::string version, credit;
  ReadStringExpr(version);
  ExpectComma();
  ReadStringExpr(credit);
  // Each text is copied with the size of its fixed buffer as the bound.
  platform::CopySjisBounded(shellSettings.versionText, sizeof shellSettings.versionText, version);
  platform::CopySjisBounded(shellSettings.creditText, sizeof shellSettings.creditText, credit);
}

void CommandSetTextSpeed() {
  // Both ends are stored as evaluated; the text-speed dialog reads them when it opens.
  shellSettings.textSpeedDialogMin = EvalNumExpr();
  ExpectComma();
  shellSettings.textSpeedDialogMax = EvalNumExpr();
}

void CommandDelBgmVol() { shellSettings.noBgmVolumeItem = 1; }

// Maps each script command name to its handler; it is exported at the end of the file as
// shellCommands.
const CommandBinding kShellCommands[] = {
    {"game", CommandGame},
    {"reset", CommandReset},
    {"definereset", CommandDefineReset},
    {"end", CommandEnd},
    {"caption", CommandCaption},
    {"mousecursor", CommandMouseCursor},
    {"getwindowsize", CommandGetWindowSize},
    {"isfull", CommandIsFull},
    {"minimizewindow", CommandMinimizeWindow},
    {"mesbox", CommandMesBox},
    {"yesnobox", CommandYesNoBox},
    {"okcancelbox", CommandOkCancelBox},
    {"date", CommandDate},
    {"time", CommandTime},
    {"getversion", CommandGetVersion},
    {"versionstr", CommandVersionStr},
    {"settextspeed", CommandSetTextSpeed},
    {"delbgmvol", CommandDelBgmVol},
};

}  // namespace

extern const CommandBindings shellCommands = kShellCommands;
