// trap and its variants arm, stop, resume or drop the click trap; timertrap
// does the same for the timer trap; lr_trap_value, resettimer and gettimer.
#include "interpreter/trap_commands.h"

#include <cstring>
#include <string>

#include "core/error_captions.h"
#include "core/input_flags.h"
#include "core/main_window.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/filled_text.h"
#include "interpreter/interpreter_loop.h"
#include "interpreter/labels.h"
#include "interpreter/operands.h"
#include "interpreter/script_buffer.h"
#include "interpreter/texts.h"
#include "interpreter/variable_targets.h"
#include "interpreter/variables.h"
#include "platform/clock.h"
#include "platform/messages.h"

namespace {

constexpr const char* kGettimerNeedsNumVar = FilledText<kOperandNumVar, "gettimer">;

// The trap states are: armed, stopped by "stop", and fired while stopped. "resume" turns the last
// one into the deferred jump.
constexpr int32_t kTrapArmed = 0;
constexpr int32_t kTrapStopped = 1;
constexpr int32_t kTrapFiredWhileStopped = 2;

// A label literal, a quoted string or a string variable names a label. Anything else is read as a
// word such as off.
bool AtLabelOperand() {
  int c = SkipBlanks();
  return c == '*' || c == '"' || c == '$';
}

// Clicks and keys that came before the trap was armed must not fire it.
void DropWaitingClicks() {
  // Without a window there is no queue to drain. PeekMessage with PM_REMOVE takes the queued
  // left-button-up and WM_CHAR messages until none is left.
  if (mainWindow == nullptr || mainWindow->window == nullptr) return;
  platform::Message message;
  for (uint32_t kind : {platform::WM_LBUTTONUP, platform::WM_CHAR}) {
    while (platform::PeekMessage(&message, mainWindow->window, kind, kind, platform::PM_REMOVE)) {
    }
  }
}

// off, stop and resume, shared by both traps; false for another word.
bool ApplyTrapWord(const char* word, String& label, int32_t& state) {
  // off clears only the label; the state stays as it was.
  if (std::strcmp(word, "off") == 0) {
    label.Assign(nullptr);
  } else if (std::strcmp(word, "stop") == 0) {
    state = kTrapStopped;
  } else if (std::strcmp(word, "resume") == 0) {
    // resume arms the trap again and, if it fired while stopped, makes that jump now. The name is
    // copied before the label is cleared, so the trap is disarmed after it fires.
    bool fired = state == kTrapFiredWhileStopped;
    state = kTrapArmed;
    if (fired) {
      std::string name(label.c_str());
      label.Assign(nullptr);
      JumpToLabel(name.c_str());
    }
  } else {
    return false;
  }
  return true;
}

void RunClickTrap() {
  if (AtLabelOperand()) {
    char label[256];
    ParseLabelArg(label);
    // trapIsTimer records which of the two traps was armed last.
    trapIsTimer = 0;
    trapLabel.Assign(label);
    clickTrapState = kTrapArmed;
    DropWaitingClicks();
    return;
  }
  char word[256];
  ReadCommandName(word);
  if (!ApplyTrapWord(word, trapLabel, clickTrapState)) ReportError(kCaptionError, kBadTrapOperand);
}

void CommandTrap() {
  // The flags are set before the operand is read, so even "trap off" clears them. trap2 sets only
  // trapOnSkip and keeps the earlier right-click flags.
  trapOnSkip = trapRightClick = trapRightOnly = 0;
  RunClickTrap();
}

void CommandLrTrap() {
  trapRightClick = 1;
  trapRightOnly = 0;
  RunClickTrap();
}

void CommandRTrap() {
  trapRightOnly = 1;
  trapRightClick = 0;
  RunClickTrap();
}

void CommandLrTrap2() {
  trapRightClick = trapOnSkip = 1;
  trapRightOnly = 0;
  RunClickTrap();
}

void CommandTrap2() {
  trapOnSkip = 1;
  RunClickTrap();
}

void CommandTimertrap() {
  if (AtLabelOperand()) {
    char label[256];
    ParseLabelArg(label);
    ExpectComma();
    int32_t delay = EvalNumExpr();
    trapIsTimer = 1;
    timerTrapLabel.Assign(label);
    timerTrapState = kTrapArmed;
    // The due time is the clock plus the delay, in wrapping unsigned milliseconds; clock 1000 and
    // delay 500 give 1500.
    timerTrapDue = platform::TimeGetTime() + static_cast<uint32_t>(delay);
    return;
  }
  char word[256];
  ReadCommandName(word);
  if (!ApplyTrapWord(word, timerTrapLabel, timerTrapState)) ReportError(kCaptionError, kBadTimertrapOperand);
}

void CommandLrTrapValue() {
  // With "%n", the variable is zeroed and becomes the click-result target. "off" turns the result
  // off but keeps the variable number; any other word is an error.
  if (SkipBlanks() == '%') {
    int32_t target = ReadNumVarTarget(kCaptionError, kClickResultNeedsNumVar);
    numVars[target] = 0;
    inputFlags.clickResultVar = target;
    inputFlags.clickResultOn = 1;
    return;
  }
  char word[256];
  ReadCommandName(word);
  if (std::strcmp(word, "off") != 0) ReportError(kCaptionError, kClickResultNeedsNumVar);
  inputFlags.clickResultOn = 0;
}

void CommandResettimer() { resetTimerBase = platform::TimeGetTime(); }

void CommandGettimer() {
  int32_t target = ReadNumVarTarget(kCaptionSyntaxError, kGettimerNeedsNumVar);
  // Unsigned subtraction stays correct across a clock wrap: base 0xFFFFFF00 and clock 0x100 give
  // 0x200, which is 512 ms. The result is then clamped by intlimit.
  StoreClamped(target, static_cast<int32_t>(platform::TimeGetTime() - resetTimerBase));
}

const CommandBinding kTrapCommands[] = {
    {"trap", CommandTrap},
    {"lr_trap", CommandLrTrap},
    {"r_trap", CommandRTrap},
    {"lr_trap2", CommandLrTrap2},
    {"trap2", CommandTrap2},
    {"timertrap", CommandTimertrap},
    {"lr_trap_value", CommandLrTrapValue},
    {"resettimer", CommandResettimer},
    {"gettimer", CommandGettimer},
};

}  // namespace

// Zero until resettimer runs, so before that gettimer measures from the clock's own zero.
uint32_t resetTimerBase = 0;

extern const CommandBindings trapCommands = kTrapCommands;
