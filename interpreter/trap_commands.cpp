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
#include "interpreter/interpreter_loop.h"
#include "interpreter/labels.h"
#include "interpreter/operands.h"
#include "interpreter/script_buffer.h"
#include "interpreter/variable_targets.h"
#include "interpreter/variables.h"
#include "platform/clock.h"
#include "platform/messages.h"

namespace {

constexpr const char* kBadTrapOperand =
    "trap\x96\xBD\x97\xDF\x82\xCC\x83p\x83\x89\x83\x81\x81[\x83^\x82\xCD\x81" "Aoff\x82\xE0\x82\xB5\x82\xAD\x82\xCD*\x83"
    "\x89\x83x\x83\x8B\x96\xBC\x82\xE0\x82\xB5\x82\xAD\x82\xCDstop\x82\xE0\x82\xB5\x82\xAD\x82\xCDresume\x82\xC5\x82\xB7"
    "\x81" "B";  // trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。
constexpr const char* kBadTimertrapOperand =
    "timertrap\x96\xBD\x97\xDF\x82\xCC\x91\xE6\x88\xEA\x83p\x83\x89\x83\x81\x81[\x83^\x82\xCD\x81" "Aoff\x82\xE0\x82\xB5"
    "\x82\xAD\x82\xCD*\x83\x89\x83x\x83\x8B\x96\xBC\x82\xE0\x82\xB5\x82\xAD\x82\xCDstop\x82\xE0\x82\xB5\x82\xAD\x82\xCD"
    "resume\x82\xC5\x82\xB7\x81" "B";  // timertrap命令の第一パラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。
constexpr const char* kClickResultNeedsNumVar =
    "getclick\x96\xBD\x97\xDF\x82\xCC\x88\xF8\x90\x94\x82\xCD\x90\x94\x8E\x9A\x95\xCF\x90\x94\x82\xC5\x82\xB7";  // getclick命令の引数は数字変数です
constexpr const char* kGettimerNeedsNumVar =
    "gettimer\x82\xCC\x88\xF8\x90\x94\x82\xCD\x90\x94\x8E\x9A\x95\xCF\x90\x94\x82\xC5\x82\xB7\x81" "B";  // gettimerの引数は数字変数です。

constexpr int32_t kTrapArmed = 0;
constexpr int32_t kTrapStopped = 1;
constexpr int32_t kTrapFiredWhileStopped = 2;

bool AtLabelOperand() {
  int c = SkipBlanks();
  return c == '*' || c == '"' || c == '$';
}

// Clicks and keys that came before the trap was armed must not fire it.
void DropWaitingClicks() {
  if (mainWindow == nullptr || mainWindow->window == nullptr) return;
  platform::Message message;
  for (uint32_t kind : {platform::WM_LBUTTONUP, platform::WM_CHAR}) {
    while (platform::PeekMessage(&message, mainWindow->window, kind, kind, platform::PM_REMOVE)) {
    }
  }
}

// off, stop and resume, shared by both traps; false for another word.
bool ApplyTrapWord(const char* word, String& label, int32_t& state) {
  if (std::strcmp(word, "off") == 0) {
    label.Assign(nullptr);
  } else if (std::strcmp(word, "stop") == 0) {
    state = kTrapStopped;
  } else if (std::strcmp(word, "resume") == 0) {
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
    timerTrapDue = platform::TimeGetTime() + static_cast<uint32_t>(delay);
    return;
  }
  char word[256];
  ReadCommandName(word);
  if (!ApplyTrapWord(word, timerTrapLabel, timerTrapState)) ReportError(kCaptionError, kBadTimertrapOperand);
}

void CommandLrTrapValue() {
  if (SkipBlanks() == '%') {
    int32_t target = ReadNumVarTarget(kCaptionError, kClickResultNeedsNumVar);
    numVars[target] = 0;
    clickResultVar = target;
    clickResultOn = 1;
    return;
  }
  char word[256];
  ReadCommandName(word);
  if (std::strcmp(word, "off") != 0) ReportError(kCaptionError, kClickResultNeedsNumVar);
  clickResultOn = 0;
}

void CommandResettimer() { resetTimerBase = platform::TimeGetTime(); }

void CommandGettimer() {
  int32_t target = ReadNumVarTarget(kCaptionSyntaxError, kGettimerNeedsNumVar);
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

uint32_t resetTimerBase = 0;

extern const CommandBindings trapCommands = kTrapCommands;
