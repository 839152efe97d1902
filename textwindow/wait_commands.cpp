// The script's wait commands: click waits without the text (`click`,
// `lrclick`, `clickpos`), timed waits (`wait`, `delay`, `waittimer`), the
// wait for a sprite's animation (`spwait`), and the skip, auto and autoclick
// settings with the click sounds.
#include <cstdint>
#include <string>

#include "core/error_captions.h"
#include "core/input_flags.h"
#include "core/main_window.h"
#include "core/plugin_results.h"
#include "graphics/layer_state.h"
#include "graphics/shared_surfaces.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/filled_text.h"
#include "interpreter/interpreter_loop.h"
#include "interpreter/script_buffer.h"
#include "interpreter/seams.h"
#include "interpreter/texts.h"
#include "interpreter/trap_commands.h"
#include "interpreter/variable_targets.h"
#include "interpreter/variables.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/messages.h"
#include "textwindow/animation_tick.h"
#include "textwindow/click_wait.h"
#include "textwindow/text_window.h"
#include "textwindow/wait_modes.h"

namespace {

// Texts handed to ReadNumVarTarget for its syntax-error caption, one for each variable operand.
constexpr const char* kClickposFirst = FilledText<kFirstOperandNumVar, "clickpos">;
constexpr const char* kClickposSecond = FilledText<kNthOperandNumVar, "clickpos", kOrdinalTwoKana>;
constexpr const char* kIsskipOperand = FilledText<kOperandNumVar, "isskip">;

// The command id posted to the main window with WM_COMMAND when `autoclick` runs.
constexpr unsigned kClickDefaultCommand = 40008;
// `click` waits with this right-click action in place.
constexpr int32_t kClickCommandRightClick = -2;
// Put into the sprite's cellMs while spwait holds a loop's last cell, so the cell does not move on
// during that wait.
constexpr int32_t kFrozenSpwaitMs = 99999;

// The wait of `click` and `clickpos`, then the reset or load it let in.
void ClickCommandWait() {
  // The right-click mode is swapped only for the length of the wait and then restored. A reset
  // requested during the wait runs here, after the restore, and gameLoaded is cleared on every
  // return.
  int32_t& mode = *clickWaitSeams.rightClickMode;
  const int32_t kept = mode;
  mode = kClickCommandRightClick;
  WaitForClickWithCursor();
  mode = kept;
  if (resetPending) interpreterSeams.resetEngine();
  textWindow.gameLoaded = 0;
}

void CommandClick() { ClickCommandWait(); }

void CommandLrclick() {
  // The flags are cleared before the wait, so an earlier click cannot end it, and after it, so the
  // ending click does not reach the next wait. getretValue is left unchanged if the wait ends in
  // any other way.
  inputFlags.leftClicked = inputFlags.rightClicked = 0;
  WaitRequest request;
  request.endOnRightClick = true;
  request.endOnSkip = false;
  const WaitEnd end = WaitForInput(request);
  if (end == WaitEnd::kClick) getretValue = 1;
  else if (end == WaitEnd::kRightClick) getretValue = 0;
  inputFlags.leftClicked = inputFlags.rightClicked = 0;
  if (resetPending) interpreterSeams.resetEngine();
  textWindow.gameLoaded = 0;
}

// -1 in both coordinates marks that no position has been recorded.
void CommandClickclear() { inputFlags.clickPosX = inputFlags.clickPosY = -1; }

// Both targets are parsed before the wait, so a bad operand reports before anything waits. The
// position of the click that ended the wait is then stored, and the variables are clamped.
void CommandClickpos() {
  const int32_t x = ReadNumVarTarget(kCaptionSyntaxError, kClickposFirst);
  ExpectComma();
  const int32_t y = ReadNumVarTarget(kCaptionSyntaxError, kClickposSecond);
  ClickCommandWait();
  numVars[x] = inputFlags.clickPosX;
  numVars[y] = inputFlags.clickPosY;
  ClampAllNumVars();
}

// `wait` and `delay` differ only in the flag passed to WaitTimed.
void CommandWait() { WaitTimed(EvalNumExpr(), false); }
void CommandDelay() { WaitTimed(EvalNumExpr(), true); }

// A sprite whose cells can still move: shown, animated in a known mode, with
// a duration that passes. spwait returns at once for any other.
bool CanAnimate(int n) {
  // Sprites with an empty name or a name starting with '*', sprites that are hidden, and numbers
  // out of range are refused. The rest also need more than one cell, mode 0 to 2, and a current
  // cell time in [0, kFrozenCellMs).
  if (n < 0 || n >= kSpriteCount || spriteNames[n][0] == '\0' || spriteNames[n][0] == '*' || !spriteVisible[n])
    return false;
  const Sprite& s = sprites[n];
  const int32_t duration = s.CurrentCellMs();
  return s.cellCount > 1 && s.animMode >= 0 && s.animMode <= 2 && duration >= 0 && duration < kFrozenCellMs;
}

bool SpwaitMustStop(int n) { return WaitMustEnd() || resetRequested || !CanAnimate(n); }

// One-millisecond steps until the sprite's cell satisfies `reached`.
template <typename Reached>
bool StepUntil(int n, Reached reached) {
  // Polls in 1 ms steps. It returns false as soon as the wait must end, a reset is requested, or
  // the sprite stops being animatable.
  while (!reached(sprites[n])) {
    if (SpwaitMustStop(n)) return false;
    WaitTimedSilently(1, false);
  }
  return true;
}

void CommandSpwait() {
  const int32_t n = EvalNumExpr();
  if (!CanAnimate(n)) return;
  Sprite& s = sprites[n];
  const int32_t mode = s.animMode;
  // Modes 0 and 2 first wait for the cell to leave 0. Mode 1 skips this step.
  if (mode != 1 && !StepUntil(n, [](const Sprite& x) { return x.cell != 0; })) return;
  // Mode 2 then waits for the return to cell 0, and the others wait for the last cell. For
  // example, four cells in mode 0: wait until cell is not 0, then until cell is 3.
  const bool reached = mode == 2 ? StepUntil(n, [](const Sprite& x) { return x.cell == 0; })
                                 : StepUntil(n, [](const Sprite& x) { return x.cell == x.cellCount - 1; });
  if (!reached) return;
  // The last cell stays for exactly one duration, then the animation goes on.
  const int32_t duration = s.CurrentCellMs();
  if (mode == 1) {
    WaitTimedSilently(duration, false);
    return;
  }
  // Modes 0 and 2 freeze cellMs for one duration, then restore it and zero animStart so the
  // animation restarts its timing.
  const int32_t kept = s.cellMs;
  s.cellMs = kFrozenSpwaitMs;
  WaitTimedSilently(duration, false);
  s.cellMs = kept;
  s.animStart = 0;
}

void CommandWaittimer() {
  WaitModes& w = waitModes;
  // The target is an offset from resetTimerBase. The unsigned sum wraps instead of overflowing.
  w.waitTimerBase = resetTimerBase + static_cast<uint32_t>(EvalNumExpr());
  mainWindow->PumpMessageAfterSleep();
  // Wrap-safe "now is before the base".
  while (static_cast<int32_t>(platform::TimeGetTime() - w.waitTimerBase) < 0 && !WaitMustEnd() && !resetRequested) {
    // When no message was pumped it idles 5 ms. Animations advance on every pass.
    if (!mainWindow->PumpOneMessage()) IdleWait(5);
    AdvanceAnimations();
  }
}

// The command is posted before the time is read. A time of 0 then turns autoclick off again.
void CommandAutoclick() {
  inputFlags.autoClickOn = 1;
  platform::PostMessage(mainWindow->window, platform::WM_COMMAND, kClickDefaultCommand, 0);
  waitModes.autoClickMs = EvalNumExpr();
  if (waitModes.autoClickMs == 0) inputFlags.autoClickOn = 0;
}

void CommandSkipoff() { inputFlags.skipMode = inputFlags.autoMode = 0; }

void CommandIsskip() {
  const int32_t target = ReadNumVarTarget(kCaptionSyntaxError, kIsskipOperand);
  // Auto wins over skip: 2 for auto, 1 for skip only, 0 for neither.
  numVars[target] = inputFlags.autoMode ? 2 : inputFlags.skipMode ? 1 : 0;
  ClampAllNumVars();
}

void CommandAutomodeTime() { waitModes.autoModeWait = EvalNumExpr(); }

// Operands come in the order minimum, default, maximum.
void CommandAutomodeTime2() {
  WaitModes& w = waitModes;
  w.autoModeWaitMin = EvalNumExpr();
  ExpectComma();
  w.autoModeWait = EvalNumExpr();
  ExpectComma();
  w.autoModeWaitMax = EvalNumExpr();
}

void CommandClickvoice() {
  std::string line, page;
  ReadStringExpr(line);
  ExpectComma();
  ReadStringExpr(page);
  // Each name is copied within kClickVoiceSize bytes.
  platform::CopySjisBounded(waitModes.clickLineVoice, kClickVoiceSize, line);
  platform::CopySjisBounded(waitModes.clickPageVoice, kClickVoiceSize, page);
}

void CommandAutomode() { waitModes.autoModeDeclared = 1; }

const CommandBinding kWaitCommands[] = {
    {"click", CommandClick},
    {"lrclick", CommandLrclick},
    {"clickclear", CommandClickclear},
    {"clickpos", CommandClickpos},
    {"wait", CommandWait},
    {"delay", CommandDelay},
    {"spwait", CommandSpwait},
    {"waittimer", CommandWaittimer},
    {"autoclick", CommandAutoclick},
    {"skipoff", CommandSkipoff},
    {"isskip", CommandIsskip},
    {"automode_time", CommandAutomodeTime},
    {"automode_time2", CommandAutomodeTime2},
    {"clickvoice", CommandClickvoice},
    {"automode", CommandAutomode},
    {"mode_ext", CommandAutomode},
};

}  // namespace

extern const CommandBindings waitCommands = kWaitCommands;
