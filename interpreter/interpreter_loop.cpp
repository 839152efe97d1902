// The statement loop: per pass it serves the reset request and the traps,
// takes the save point and the read mark, then acts on the first byte.
#include "interpreter/interpreter_loop.h"

#include <array>
#include <string>

#include "core/error_captions.h"
#include "core/input_flags.h"
#include "core/main_window.h"
#include "interpreter/dispatcher.h"
#include "interpreter/labels.h"
#include "interpreter/operands.h"
#include "interpreter/script_buffer.h"
#include "interpreter/seams.h"
#include "interpreter/string_log.h"
#include "interpreter/texts.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/process.h"

namespace {

// The two lenticular brackets share this lead byte and differ only in the trail byte.
constexpr unsigned char kSjisBracketLead = 0x81;
constexpr unsigned char kOpenLenticular = 0x79;   // 【
constexpr unsigned char kCloseLenticular = 0x7A;  // 】

// Null while there is no main window. TakeLeftButtonUp then returns false, and the step box gets a
// null owner.
platform::WindowHandle MainWindowHandle() { return mainWindow != nullptr ? mainWindow->window : nullptr; }

// Removes one waiting left-button release of the main window, if any.
bool TakeLeftButtonUp() {
  platform::WindowHandle window = MainWindowHandle();
  if (window == nullptr) return false;
  platform::Message message;
  // Both filter bounds are WM_LBUTTONUP, so only a left release is removed. Any other waiting
  // message stays queued.
  return platform::PeekMessage(&message, window, platform::WM_LBUTTONUP, platform::WM_LBUTTONUP, platform::PM_REMOVE);
}

void JumpAndDisarm(String& label) {
  // The name is copied before the jump, and the label is emptied after it, so each trap fires at
  // most once.
  std::string name(label.c_str());
  JumpToLabel(name.c_str());
  label.Assign(nullptr);
}

void ServeTraps() {
  if (loopState.trapIsTimer) {
    // Compared as a signed distance so that the due time survives the clock's wrap.
    bool due = static_cast<int32_t>(platform::TimeGetTime() - loopState.timerTrapDue) >= 0;
    if (loopState.timerTrapLabel.empty() || !due) return;
    // State 1 (stopped) becomes 2 instead of jumping. State 2 waits. State 0 jumps and disarms.
    if (loopState.timerTrapState == 1) {
      loopState.timerTrapState = 2;
    } else if (loopState.timerTrapState != 2) {
      JumpAndDisarm(loopState.timerTrapLabel);
    }
    return;
  }
  if (loopState.trapLabel.empty()) return;
  bool byQueuedMessage = false;
  bool fired = false;
  // Checked in order: a queued left release, skip mode (if the trap takes it), the left-click
  // flag, then a right click. A right-only trap ignores the first three.
  if (!loopState.trapRightOnly && TakeLeftButtonUp()) {
    fired = byQueuedMessage = true;
  } else if (!loopState.trapRightOnly && loopState.trapOnSkip && inputFlags.skipMode) {
    fired = true;
  } else if (!loopState.trapRightOnly && inputFlags.leftClicked) {
    fired = true;
  } else if (inputFlags.rightClicked && (loopState.trapRightClick || loopState.trapRightOnly)) {
    fired = true;
  }
  // State 2 ignores further input. State 1 records the firing as 2 and consumes the click flags
  // without jumping.
  if (!fired || loopState.clickTrapState == 2) return;
  if (loopState.clickTrapState == 1) {
    loopState.clickTrapState = 2;
    inputFlags.leftClicked = inputFlags.rightClicked = 0;
    return;
  }
  JumpAndDisarm(loopState.trapLabel);
  // A firing by the removed message leaves the click flags as they are.
  if (!byQueuedMessage) inputFlags.leftClicked = inputFlags.rightClicked = 0;
}

// 【 becomes [[ and the next 】 becomes ]], so that the tag path shows the name.
void RewriteLenticularBrackets() {
  // Rewrites the buffer in place, and each bracket is two bytes, so "【name】" becomes "[[name]]" at
  // the same length. Later passes over this line see the rewritten form.
  script.scriptBuffer[script.scriptPos] = '[';
  script.scriptBuffer[script.scriptPos + 1] = '[';
  for (int32_t p = script.scriptPos + 2; script.scriptBuffer[p] != '\0'; ++p) {
    unsigned char c = ScriptByte(p);
    if (c == kSjisBracketLead && ScriptByte(p + 1) == kCloseLenticular) {
      script.scriptBuffer[p] = ']';
      script.scriptBuffer[p + 1] = ']';
      return;
    }
    // Steps over trail bytes, so a trail byte that equals the lead byte is not read as one.
    if (platform::IsSjisLeadByte(c) && script.scriptBuffer[p + 1] != '\0') ++p;
  }
}

// What a pass does, by the first byte of the statement.
enum class PassKind : uint8_t { kText, kCommand, kSeparator, kLabel, kComment, kEnd, kTagOrEnglish };

constexpr std::array<PassKind, 256> MakePassKinds() {
  // Value-initialized to the first enumerator, so every byte not set below, high bytes included,
  // starts a text line.
  std::array<PassKind, 256> kinds{};
  for (int c = 'a'; c <= 'z'; ++c) kinds[c] = PassKind::kCommand;
  for (int c = 'A'; c <= 'Z'; ++c) kinds[c] = PassKind::kCommand;
  kinds['_'] = PassKind::kCommand;
  for (unsigned char c : {'\t', '\n', ' ', ':', '~'}) kinds[c] = PassKind::kSeparator;
  kinds['*'] = PassKind::kLabel;
  kinds[';'] = PassKind::kComment;
  kinds['\0'] = PassKind::kEnd;
  kinds['['] = PassKind::kTagOrEnglish;
  kinds['>'] = PassKind::kTagOrEnglish;
  return kinds;
}
constexpr std::array<PassKind, 256> kPassKinds = MakePassKinds();

}  // namespace

bool AtSavePoint() {
  return *interpreterSeams.textColumn == 0 && *interpreterSeams.textLine == 0 && *interpreterSeams.saveEnabled;
}

void RunInterpreter(int defineMode) {
  // Define mode starts at the define label with no click trap armed and defineEnded cleared.
  if (defineMode) {
    JumpToLabel("define");
    loopState.trapLabel.Assign(nullptr);
    loopState.defineEnded = 0;
  }
  SkipBlanks();
  while (loopState.quitRequested == 0) {
    // A requested reset runs at the top of the pass, before any statement is read.
    if (loopState.resetRequested) {
      interpreterSeams.resetEngine();
      loopState.resetRequested = 0;
    }
    // A script looping without a wait never reaches a message pump, where an
    // end signal would otherwise end the game.
    if (platform::EndSignalReceived() != 0) platform::EndOnSignal();
    // Nothing armed, nothing to serve: most passes run with no trap at all.
    if (loopState.trapIsTimer || !loopState.trapLabel.empty()) ServeTraps();
    unsigned char b = CurrentScriptByte();
    // Reports the pass position, and whether it is a save point. In define mode it is never a save
    // point.
    interpreterSeams.notePass(script.scriptPos, !defineMode && AtSavePoint());

    // With the text hook on and full-width brackets enabled, a 【 line is rewritten and then run as
    // a '[' tag.
    if (loopState.hooks.preTextGosubOn && *interpreterSeams.fullWidthBrackets && b == kSjisBracketLead &&
        ScriptByte(script.scriptPos + 1) == kOpenLenticular) {
      RewriteLenticularBrackets();
      b = '[';
    }
    switch (kPassKinds[b]) {
      case PassKind::kEnd:
        ReportError(kCaptionScriptFault, kEndOfScript);
      case PassKind::kSeparator:
        ++script.scriptPos;
        continue;
      case PassKind::kLabel: {
        char name[256];
        // A label line is only parsed and logged; nothing runs.
        ParseLabelArg(name);
        AddStringLogEntry(nameLogs.labelLog, name);
        continue;
      }
      case PassKind::kComment:
        while (CurrentScriptByte() != '\n' && CurrentScriptByte() != '\0') ++script.scriptPos;
        continue;
      case PassKind::kTagOrEnglish:
        // '[' reaches the tag path only while the text hook is on. Otherwise '[' and '>' run as an
        // English line in English mode, and as a text line outside it.
        if (b == '[' && loopState.hooks.preTextGosubOn) {
          RunTextTag();
        } else if (*interpreterSeams.englishMode) {
          RunEnglishLine();
        } else {
          RunTextLine(defineMode);
        }
        continue;
      case PassKind::kText:
        RunTextLine(defineMode);
        continue;
      case PassKind::kCommand:
        break;
    }

    // The pass dispatches only when the first byte starts a command name: a letter or '_'.
    DispatchCommandAtCursor(defineMode);
    if (*interpreterSeams.debugMode && interpreterSeams.stepBoxChecked()) {
      platform::MessageBox(MainWindowHandle(), kStepText, kStepCaption, platform::MB_OK);
    }
    // quitNow and the end of the define block end the loop after this command. quitRequested is
    // checked at the top of the next pass.
    if ((defineMode && loopState.defineEnded) || loopState.quitNow) return;
  }
}
