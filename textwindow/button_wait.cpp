// WaitForButton: its own message loop on the window thread. Each pass takes
// one message, follows the pointer over the button set (the last matching row
// wins, text buttons over buttons), polls the reported keys, and ends on a
// click, the wheel, a right click, a key, a time-out or a mode change.
#include "textwindow/button_wait.h"

#include <cstring>
#include <string>

#include "core/input_flags.h"
#include "core/main_window.h"
#include "core/seam_check.h"
#include "graphics/bit_blt.h"
#include "graphics/compose_screen.h"
#include "graphics/dirty_rect.h"
#include "graphics/layer_state.h"
#include "graphics/play_effect.h"
#include "graphics/shared_surfaces.h"
#include "interpreter/interpreter_loop.h"
#include "media/dwave.h"
#include "persist/persistent_data.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/messages.h"
#include "platform/transcript.h"
#include "textwindow/animation_tick.h"
#include "textwindow/button_set.h"
#include "textwindow/button_wait_seams.h"
#include "textwindow/glyph_drawing.h"
#include "textwindow/key_repeat.h"
#include "textwindow/text_log.h"
#include "textwindow/text_window.h"
#include "textwindow/window_operations.h"

namespace {

constexpr int kNoHover = -1;
constexpr uint32_t kPersistentSaveAfterMs = 1000;
constexpr int kChoiceCapacity = 20;

int32_t DefaultSelectColor(bool on) { return on ? 0xFFFFFF : 0xAAAAAA; }

// Reads the key straight from IsKeyDown; only WaitForRelease uses it, since its poll has to see
// the key's release while no message is being taken.
bool Held(unsigned key) { return IsKeyDown(static_cast<int>(key)) != 0; }
// The key as the message just taken left it: the pass reads native events
// once, in its PeekMessage, however many keys it looks at.
bool HeldAfterMessage(unsigned key) { return platform::GetKeyState(mainWindow->window, key) != 0; }

// Removes every queued message of this one id, looping until PeekMessage finds none left.
void DropPending(uint32_t id) {
  platform::Message message;
  while (platform::PeekMessage(&message, nullptr, id, id, platform::PM_REMOVE)) {
  }
}

// Removes at most one queued message of the id and says whether there was one, so Start can act on
// a button-up that was already waiting.
bool TakePending(uint32_t id) {
  platform::Message message;
  return platform::PeekMessage(&message, nullptr, id, id, platform::PM_REMOVE);
}

// Waits until the key is up, or `limitMs` has passed (0: no limit), then
// drops the characters it typed. The poll takes in native events, so the
// release is seen; the game's end also ends it.
void WaitForRelease(unsigned key, uint32_t limitMs) {
  // The clock is unsigned, so `TimeGetTime() - start` still gives the right span when the
  // millisecond counter wraps.
  const uint32_t start = platform::TimeGetTime();
  while (Held(key) && !quitNow) {
    if (limitMs != 0 && platform::TimeGetTime() - start >= limitMs) break;
    platform::Sleep(1);
  }
  DropPending(platform::WM_CHAR);
}

// Does nothing when no area is dirty. Otherwise it composes just the dirty rectangle and shows it
// with PlayEffect(1, ...), handing PlayEffect a local copy of dirtyRect.
void ComposeAndShowDirty() {
  if (IsDirtyRectEmpty()) return;
  ComposeScreenRect(&dirtyRect);
  InclusiveRect pending = dirtyRect;
  PlayEffect(1, 0, nullptr, &pending);
}

// Only marks the sprite and its area; nothing reaches the screen until ComposeAndShowDirty runs.
void ShowSpriteCell(int sprite, int32_t cell) {
  sprites[sprite].cell = cell;
  spriteVisible[sprite] = 1;
  AddSpriteDirtyRect(sprite);
}

// A choice row keeps its choice index in buttonSrcX as -(index + 1): buttonSrcX -3 gives choice 2.
// An index outside 0..19 gives nullptr, so the row is neither drawn nor hit; a null text from the
// seam becomes "".
const char* ChoiceText(int row) {
  const int choice = -buttonSet.buttonSrcX[row] - 1;
  if (choice < 0 || choice >= kChoiceCapacity) return nullptr;
  const char* text = buttonWaitSeams.customChoiceText(choice);
  return text ? text : "";
}

void DrawChoiceButton(int row, bool on) {
  const char* text = ChoiceText(row);
  if (text == nullptr) return;
  // DrawTextString is given the position negated here, as DrawSelectItem also does.
  int x = -buttonSet.buttonX[row], y = -buttonSet.buttonY[row];
  DrawTextString(text, &x, &y, buttonWaitSeams.selectColor(on));
}

// A zero or negative width or height presents nothing.
void CopyToWindow(int x, int y, int w, int h) {
  if (w > 0 && h > 0) PresentRect(x, y, w, h);
}

// One instance per WaitForButton call. Run calls Start once, then Pass until a pass ends the wait,
// and the fields carry the hover, the armed Enter, the start time and the pending save from one
// pass to the next.
class ButtonWait {
 public:
  int32_t Run();

 private:
  int32_t Start();
  bool Pass(int32_t* result);
  bool TimedOut();
  bool CountsOnTicks() const;
  bool OverArea();
  void FollowPointer();
  bool PollKeys(int32_t* result);
  bool Navigate();
  int HitTest(int mx, int my) const;
  bool TextButtonHit(int j, int mx, int my) const;
  void PutBack(int hover, int next);
  void Highlight(int hover);
  int32_t EndByPointer(int32_t result);
  int32_t HoveredResult();
  bool ChoiceMode() const { return buttonSet.buttonWaitMode == 1; }
  // Text-button mode needs buttonWaitMode to be 0, so when both modes are set, choice mode wins.
  bool TextButtonMode() const { return buttonSet.textButtonWaitMode == 1 && buttonSet.buttonWaitMode == 0; }
  bool SkipEndsTextButtonWait() const {
    // In text-button mode the wait ends with 0 while skip mode is on (unless autoclick is on) or
    // while the skip key is held.
    return TextButtonMode() && ((inputFlags.skipMode && !inputFlags.autoClickOn) || IsSkipKeyDown());
  }
  uint32_t Elapsed() const { return platform::TimeGetTime() - start_; }

  // The text buttons taken into hit testing and drawing; 0 when textButtonsOn is off.
  int textCount_ = 0;
  // The skip and auto modes as they were on entry. They are recorded before Start clears skip
  // mode, and with reportSkipOff, Pass compares against them to end with -60 or -61.
  int32_t startSkip_ = 0;
  int32_t startAuto_ = 0;
  // kNoHover, a button row 0..buttonCount-1, or buttonCount + j for text button j.
  int hover_ = kNoHover;
  // Limits the Up/Down moves in Navigate.
  KeyRepeat repeat_;
  // Stays true until the one save made after a second of waiting.
  bool persistentSavePending_ = true;
  // False until the first pass that does not end has run the animation tick; until then
  // CountsOnTicks reports true.
  bool animationsRun_ = false;
  // Set when any extended row or any text button with commands exists. Start and PutBack then
  // reapply the default spec.
  bool hasExtendedSpecs_ = false;
  // Set once Start has drawn a choice row; EndByPointer then clears the page outside choice mode.
  bool choicesOnScreen_ = false;
  // Enter is reported only after it has been seen up during this wait, so an Enter held from
  // before the wait does not end it.
  bool enterArmed_ = false;
  // Set at the very end of Start, so time-outs and buttonTimerValue leave out the setup time.
  uint32_t start_ = 0;
};

int32_t ButtonWait::Run() {
  int32_t result = Start();
  // Any result other than 1 from Start ends the wait with 0 before any pass runs.
  if (result != 1) return 0;
  while (!Pass(&result)) {
  }
  return result;
}

// The start steps; returns 1 to go on waiting, else the wait ends with 0.
int32_t ButtonWait::Start() {
  ButtonSet& b = buttonSet;
  TextWindow& tw = textWindow;
  // Text buttons count only while textButtonsOn is set.
  textCount_ = tw.textButtonsOn ? tw.textButtonCount : 0;
  startSkip_ = inputFlags.skipMode;
  startAuto_ = inputFlags.autoMode;
  // The text window is erased only in the plain button wait, and only without buttonNoWindowErase.
  if (!b.buttonNoWindowErase && b.textButtonWaitMode == 0 && b.buttonWaitMode == 0) EraseTextWindow();
  b.hoveredTextButton = -1;
  // Text-button mode keeps skip mode so that the check near the end of Start can end the wait at
  // once.
  if (!TextButtonMode()) inputFlags.skipMode = 0;

  if (ChoiceMode()) {
    TakePending(platform::WM_COMMAND);
  } else if (TextButtonMode()) {
    // In text-button mode, a button-up already queued when the wait starts turns auto and skip
    // modes off.
    if (TakePending(platform::WM_LBUTTONUP)) inputFlags.autoMode = inputFlags.skipMode = 0;
    if (TakePending(platform::WM_RBUTTONUP)) inputFlags.autoMode = inputFlags.skipMode = 0;
  }
  // Leftover button-ups and typed characters are dropped. One message is then pumped, and the
  // click flags are cleared after it, so no click from before the wait is counted.
  DropPending(platform::WM_LBUTTONUP);
  DropPending(platform::WM_RBUTTONUP);
  DropPending(platform::WM_CHAR);
  mainWindow->PumpOneMessage();
  inputFlags.leftClicked = inputFlags.rightClicked = 0;

  for (int row = 0; row < b.buttonCount; ++row) {
    const int sprite = ButtonSprite(row);
    if (sprite < 0) continue;
    if (ButtonKindOf(row) == ButtonKind::kExtended) hasExtendedSpecs_ = true;
    // A row's sprite is touched only when it is hidden or not on cell 0, so rows already in that
    // state add no dirty area.
    if (sprites[sprite].cell != 0 || !spriteVisible[sprite]) ShowSpriteCell(sprite, 0);
  }
  for (int j = 0; j < textCount_; ++j) {
    DrawSelectItem(j, 0);
    if (!tw.textButtonCommands[j].empty()) hasExtendedSpecs_ = true;
  }
  if (hasExtendedSpecs_) ApplyExtendedButtonSpec(b.buttonDefaultCommand.c_str());
  // One compose covers every sprite reset and the default spec above.
  ComposeAndShowDirty();
  // Drawn first, then left with 0 when skip mode already ends a text-button wait.
  if (SkipEndsTextButtonWait()) return 0;

  for (int row = 0; row < b.buttonCount; ++row) {
    if (ButtonKindOf(row) != ButtonKind::kChoice) continue;
    DrawChoiceButton(row, false);
    choicesOnScreen_ = true;
  }
  // Posts a move at the cursor's current place, so the first pass runs FollowPointer and
  // highlights whatever button is already under the pointer.
  if (!b.noCursorPolling) {
    int x = 0, y = 0;
    platform::GetCursorPos(mainWindow->window, &x, &y);
    platform::PostMessage(mainWindow->window, platform::WM_MOUSEMOVE, 0, platform::MakeLParam(x, y));
  }
  start_ = platform::TimeGetTime();
  return 1;
}

// What the wait checks on the clock between messages: the time-out, the
// persistent save, the auto modes and the animations, whose next change is
// known only once the animation tick has run in this wait.
bool ButtonWait::CountsOnTicks() const {
  const ButtonSet& b = buttonSet;
  // Any one of these makes the idle wait rely on the window's timer rather than on input alone.
  return !animationsRun_ || MsUntilNextAnimation() != kNoAnimationDue || persistentSavePending_ ||
         b.buttonTimeout >= 0 || (TextButtonMode() && (inputFlags.autoMode || inputFlags.autoClickOn));
}

bool ButtonWait::TimedOut() {
  const ButtonSet& b = buttonSet;
  // A negative buttonTimeout means no time-out. The test is strict: with 500, Elapsed 500 goes on
  // and 501 ends.
  if (b.buttonTimeout < 0 || Elapsed() <= static_cast<uint32_t>(b.buttonTimeout)) return false;
  // btntime2 waits for the voice as well.
  return !b.buttonTimeoutWaitsVoice || !IsVoicePlaying();
}

// One pass; true when the wait ends with *result.
bool ButtonWait::Pass(int32_t* result) {
  ButtonSet& b = buttonSet;
  *result = 0;
  // The skip change is checked before the auto change, so when both have changed the result is
  // -60.
  if (b.reportSkipOff) {
    if (inputFlags.skipMode != startSkip_) return *result = -60, true;
    if (inputFlags.autoMode != startAuto_) return *result = -61, true;
  }
  if (SkipEndsTextButtonWait()) return true;
  if (resetRequested || quitNow) return true;
  // The persistent data is saved once per wait, on the first pass after one second.
  if (persistentSavePending_ && Elapsed() > kPersistentSaveAfterMs) {
    persistentSavePending_ = false;
    SavePersistentData();
  }
  if (TimedOut()) {
    SavePersistentData();
    // The timer reads the time-out value itself, not the elapsed time.
    b.buttonTimerValue = b.buttonTimeout;
    *result = b.useWheel ? kButtonResultTimeOutWithWheel : kButtonResultTimeOut;
    return true;
  }
  if (TextButtonMode()) {
    if (inputFlags.autoMode && buttonWaitSeams.autoModeWaitEnded(start_)) return true;
    // With the default seam autoClickMs gives 0, so a text-button wait with autoClickOn ends with
    // 0 on its first pass.
    if (inputFlags.autoClickOn && Elapsed() >= buttonWaitSeams.autoClickMs()) return true;
  }

  platform::NoteWaitingForPlayer();
  if (!mainWindow->PumpOneMessage()) {
    // Rest in the platform's wait until input or the window's 30 ms timer,
    // which also brings the time-out and the auto-mode checks round; with
    // none of those the timer may rest and the wait sleeps until input.
    inputFlags.waitCountsOnTicks = CountsOnTicks();
    platform::WaitMessage();
    inputFlags.waitCountsOnTicks = false;
  } else {
    // The id of the message PumpOneMessage just dispatched.
    const uint32_t dispatched = mainWindow->lastMessage;
    if (dispatched == platform::WM_MOUSEMOVE) {
      // The btnarea limit is checked before any hit test. Crossing it un-highlights nothing but
      // ends the wait with kButtonResultOutsideArea, after one present unless buttonNoWindowErase
      // is set.
      if (OverArea()) {
        if (!b.buttonNoWindowErase) PlayEffect(1, 0, nullptr, nullptr);
        hover_ = kNoHover;
        *result = EndByPointer(kButtonResultOutsideArea);
        return true;
      }
      FollowPointer();
    }
    // Keys are polled only after a message was taken, never on an idle pass.
    if (PollKeys(result)) return true;
    // With buttonDownReport set, holding the left button ends the wait without waiting for the
    // click. kButtonDownOverNothing ends it only over no button, with 0; any other value ends it
    // with the hovered result.
    if (b.buttonDownReport != 0 && HeldAfterMessage(platform::VK_LBUTTON)) {
      if (b.buttonDownReport != kButtonDownOverNothing) return *result = EndByPointer(HoveredResult()), true;
      if (hover_ == kNoHover) return *result = EndByPointer(0), true;
    }
    // The flag is set while the message is handled and cleared here, so it cannot end a later
    // wait.
    if (inputFlags.leftClicked) {
      inputFlags.leftClicked = 0;
      *result = EndByPointer(HoveredResult());
      return true;
    }
    if (b.useWheel && dispatched == platform::WM_MOUSEWHEEL) {
      *result = EndByPointer(mainWindow->lastInputX > 0 ? kButtonResultWheelForward : kButtonResultWheelBackward);
      return true;
    }
    if (inputFlags.rightClicked) {
      inputFlags.rightClicked = 0;
      *result = EndByPointer(kButtonResultRightClick);
      return true;
    }
  }

  // With mouseOverMin above 0, just hovering a button numbered within [mouseOverMin, mouseOverMax]
  // ends the wait, on idle passes as well: with 10..20, hovering button 15 returns 15.
  if (hover_ != kNoHover && b.mouseOverMin > 0) {
    const bool text = hover_ >= b.buttonCount;
    const int32_t number = text ? textWindow.textButtonNumber[hover_ - b.buttonCount] : b.buttonNumber[hover_];
    if (number >= b.mouseOverMin && number <= b.mouseOverMax) {
      *result = HoveredResult();
      return true;
    }
  }
  // Runs on every pass that does not end, idle or not.
  buttonWaitSeams.advanceAnimations();
  animationsRun_ = true;
  return false;
}

bool ButtonWait::OverArea() {
  const int32_t limit = buttonSet.buttonArea;
  const int32_t my = mainWindow->lastInputY;
  // A positive buttonArea ends the wait above that y, and a negative one below its negation: with
  // -400, y 401 ends it. The int64 cast lets INT32_MIN be negated.
  if (limit > 0) return my < limit;
  if (limit < 0) return my > -static_cast<int64_t>(limit);
  return false;
}

// A click, the wheel, a right click or the btnarea limit: choice texts go
// with the page outside the choice-button mode, and the timer reads the time.
int32_t ButtonWait::EndByPointer(int32_t result) {
  if (choicesOnScreen_ && !ChoiceMode()) {
    ClearTextPage();
    CommitTextLogPage();
  }
  // The elapsed milliseconds, cut to int32.
  buttonSet.buttonTimerValue = static_cast<int32_t>(Elapsed());
  return result;
}

int32_t ButtonWait::HoveredResult() {
  const ButtonSet& b = buttonSet;
  if (hover_ == kNoHover) return 0;
  if (hover_ < b.buttonCount) return b.buttonNumber[hover_];
  // Keeps the text button's index for `erasetextbtn`, which redraws it unhighlighted.
  buttonSet.hoveredTextButton = hover_ - b.buttonCount;
  return textWindow.textButtonNumber[hover_ - b.buttonCount];
}

bool ButtonWait::TextButtonHit(int j, int mx, int my) const {
  const TextWindow& tw = textWindow;
  const int sx = tw.textButtonStartX[j], sy = tw.textButtonStartY[j], ex = tw.textButtonEndX[j];
  // The bounds are exclusive. Without a wrap the button is one line high, from sx to ex.
  if (sx <= ex) return sx < mx && mx < ex && sy < my && my < sy + tw.textPitchY;
  // A wrapped button (sx > ex) runs from sx to the line end on its first line, then from textLeft
  // to ex one pitch lower. With textLeft 10, pitchX 20 and 30 columns, the line end is 610.
  const int lineEnd = tw.textLeft + tw.textPitchX * tw.textColumns;
  return (sx < mx && mx < lineEnd && sy < my && my < sy + tw.textPitchY) ||
         (tw.textLeft < mx && mx < ex && sy + tw.textPitchY < my && my < sy + 2 * tw.textPitchY);
}

int ButtonWait::HitTest(int mx, int my) const {
  const ButtonSet& b = buttonSet;
  int found = kNoHover;
  for (int row = 0; row < b.buttonCount; ++row) {
    // Rows numbered at or below buttonMask can never be hovered, and neither can text buttons
    // (below).
    if (b.buttonNumber[row] <= b.buttonMask) continue;
    if (mx < b.buttonX[row] || mx > b.buttonRight[row] || my < b.buttonY[row] || my > b.buttonBottom[row]) continue;
    const ButtonKind kind = ButtonKindOf(row);
    if (kind == ButtonKind::kSprite || kind == ButtonKind::kExtended) {
      const int sprite = ButtonSprite(row);
      if (sprite < 0) continue;
      // The transparency test uses the pointer's offset from the row's corner.
      if (b.transparentButtons && sprites[sprite].IsImageTransparentAt(mx - b.buttonX[row], my - b.buttonY[row]))
        continue;
    } else if (kind == ButtonKind::kChoice && ChoiceText(row) == nullptr) {
      continue;
    }
    // Later rows overwrite `found`, so the last matching row wins; text buttons are tested
    // afterwards and win over rows.
    found = row;
  }
  for (int j = 0; j < textCount_; ++j) {
    if (textWindow.textButtonNumber[j] > b.buttonMask && TextButtonHit(j, mx, my)) found = b.buttonCount + j;
  }
  return found;
}

void ButtonWait::FollowPointer() {
  const int next = HitTest(mainWindow->lastInputX, mainWindow->lastInputY);
  // Redraws happen only when the hovered item changes. The old item is put back before the new one
  // is highlighted.
  if (next == hover_) return;
  if (hover_ != kNoHover) PutBack(hover_, next);
  hover_ = next;
  if (hover_ != kNoHover) Highlight(hover_);
}

void ButtonWait::PutBack(int hover, int next) {
  const ButtonSet& b = buttonSet;
  if (hover >= b.buttonCount) {
    DrawSelectItem(hover - b.buttonCount, 0);
    if (hasExtendedSpecs_) {
      ApplyExtendedButtonSpec(b.buttonDefaultCommand.c_str());
      ComposeAndShowDirty();
    }
    return;
  }
  switch (ButtonKindOf(hover)) {
    case ButtonKind::kExtended:
      ShowSpriteCell(ButtonSprite(hover), 0);
      // The default spec is reapplied here only when the pointer leaves all buttons. Highlight
      // applies it again before an extended row's own spec or a text button's commands.
      if (next == kNoHover) ApplyExtendedButtonSpec(b.buttonDefaultCommand.c_str());
      ComposeAndShowDirty();
      break;
    case ButtonKind::kSprite:
      ShowSpriteCell(ButtonSprite(hover), 0);
      ComposeAndShowDirty();
      break;
    case ButtonKind::kChoice:
      DrawChoiceButton(hover, false);
      break;
    case ButtonKind::kImage:
      // Restores the row's area from newSurface onto displaySurface, then presents it.
      BitBlt(&displaySurface.dib, b.buttonX[hover], b.buttonY[hover], b.buttonW[hover], b.buttonH[hover],
             &newSurface.dib, b.buttonX[hover], b.buttonY[hover]);
      CopyToWindow(b.buttonX[hover], b.buttonY[hover], b.buttonW[hover], b.buttonH[hover]);
      break;
  }
}

void ButtonWait::Highlight(int hover) {
  const ButtonSet& b = buttonSet;
  if (hover >= b.buttonCount) {
    const int j = hover - b.buttonCount;
    DrawSelectItem(j, 1);
    if (!textWindow.textButtonCommands[j].empty()) {
      ApplyExtendedButtonSpec(b.buttonDefaultCommand.c_str());
      // The item's own spec goes on after the default one, so it changes only what it names.
      ApplyExtendedButtonSpec(textWindow.textButtonCommands[j].c_str());
      ComposeAndShowDirty();
    }
    return;
  }
  switch (ButtonKindOf(hover)) {
    case ButtonKind::kExtended: {
      const int sprite = ButtonSprite(hover);
      // Uses cell 1 when the sprite has more than one cell; otherwise it keeps its current cell.
      ShowSpriteCell(sprite, sprites[sprite].cellCount > 1 ? 1 : sprites[sprite].cell);
      ApplyExtendedButtonSpec(b.buttonDefaultCommand.c_str());
      ApplyExtendedButtonSpec(b.buttonCommands[hover].c_str());
      ComposeAndShowDirty();
      break;
    }
    case ButtonKind::kSprite:
      ShowSpriteCell(ButtonSprite(hover), 1);
      ComposeAndShowDirty();
      break;
    case ButtonKind::kChoice:
      DrawChoiceButton(hover, true);
      break;
    case ButtonKind::kImage:
      // Without a btndef image the area is presented unchanged.
      if (b.btndefSurface.HasImage())
        BitBlt(&displaySurface.dib, b.buttonX[hover], b.buttonY[hover], b.buttonW[hover], b.buttonH[hover],
               &b.btndefSurface.dib, b.buttonSrcX[hover], b.buttonSrcY[hover]);
      CopyToWindow(b.buttonX[hover], b.buttonY[hover], b.buttonW[hover], b.buttonH[hover]);
      break;
  }
}

// Where the cursor keys put the pointer on a row: its corner, or with
// `transbtn` the first opaque pixel of its sprite.
void WarpToRow(int row) {
  const ButtonSet& b = buttonSet;
  int x = b.buttonX[row], y = b.buttonY[row];
  const int sprite = ButtonSprite(row);
  if (b.transparentButtons && sprite >= 0) {
    const Sprite& s = sprites[sprite];
    bool found = false;
    // Scans rows of pixels top to bottom and, within each, the first cell's columns left to right.
    // A sprite with no opaque pixel leaves the pointer at the row's corner.
    for (int py = 0; py < s.dib.height && !found; ++py) {
      for (int px = 0; px < s.GetCellWidth() && !found; ++px) {
        if (s.IsImageTransparentAt(px, py)) continue;
        x += px;
        y += py;
        found = true;
      }
    }
  }
  platform::SetCursorPos(mainWindow->window, x, y);
  // The window system reports a warp as a move; so does every backend here.
  platform::PostMessage(mainWindow->window, platform::WM_MOUSEMOVE, 0, platform::MakeLParam(x, y));
}

// Up and Down between the rows (never the text buttons), at most once per
// 125 ms; only rows that exist are visited.
bool ButtonWait::Navigate() {
  const ButtonSet& b = buttonSet;
  if (b.buttonCount == 0) return false;
  // Up wins when both keys are held.
  const bool up = HeldAfterMessage(platform::VK_UP), down = !up && HeldAfterMessage(platform::VK_DOWN);
  if (!up && !down) return false;
  const uint32_t now = platform::TimeGetTime();
  if (!repeat_.Due(now)) return false;
  int target = -1;
  const auto positive = [&](int row) { return b.buttonX[row] > 0 && b.buttonY[row] > 0; };
  if (up) {
    target = hover_ - 1;
    // Up from no hover or from row 0 wraps to the last row (searching down to row 1) whose x and y
    // are both above 0, else to row 0. Up from row 1 goes to row 0 without that test.
    if (hover_ == kNoHover || target < 0) {
      target = 0;
      for (int row = b.buttonCount - 1; row >= 1; --row) {
        if (positive(row)) {
          target = row;
          break;
        }
      }
    }
  } else {
    target = hover_ + 1;
    // Down from no hover gives row 0. Past the last row it wraps to the first row with positive x
    // and y; with none, nothing moves.
    if (target >= b.buttonCount) {
      target = -1;
      for (int row = 0; row < b.buttonCount; ++row) {
        if (positive(row)) {
          target = row;
          break;
        }
      }
    }
  }
  if (target < 0 || target >= b.buttonCount) return false;
  // The repeat interval is armed only when the pointer actually moves.
  repeat_.Arm(now);
  WarpToRow(target);
  return true;
}

struct KeyResult {
  unsigned key;
  int32_t result;
};

bool ButtonWait::PollKeys(int32_t* result) {
  const ButtonSet& b = buttonSet;
  // Navigate runs only when the cursor keys are not reported, and it never ends the wait; its warp
  // comes back as a move message.
  if (!b.reportCursorKeys) Navigate();
  // Reports the key as soon as it is down, then waits at most kIntervalMs for its release.
  const auto released = [&](unsigned key, int32_t code) {
    if (!HeldAfterMessage(key)) return false;
    WaitForRelease(key, KeyRepeat::kIntervalMs);
    *result = code;
    return true;
  };
  // Page Up is reported under either flag, Page Down only under reportPageKeys.
  if ((b.reportPageKeys || b.reportPageUp) && released(platform::VK_PRIOR, -12)) return true;
  if (b.reportPageKeys && released(platform::VK_NEXT, -13)) return true;
  if (b.reportInsert && released(platform::VK_INSERT, -50)) return true;
  if (b.reportZxc) {
    static constexpr KeyResult kZxc[] = {{'Z', -51}, {'X', -52}, {'C', -53}};
    for (const KeyResult& k : kZxc) {
      // Z, X, C are tried in that order; the first one held wins.
      if (released(k.key, k.result)) return true;
    }
  }
  // Only the keys the set reports are read.
  if (inputFlags.reportEnter) {
    const bool enterDown = HeldAfterMessage(platform::VK_RETURN);
    if (!enterDown) enterArmed_ = true;
    if (enterDown && enterArmed_ && released(platform::VK_RETURN, -19)) return true;
  }
  if (b.reportTab && released(platform::VK_TAB, -20)) return true;
  if (inputFlags.reportFunctionKeys) {
    for (unsigned k = 0; k < 12; ++k) {
      // F1 gives -21 and F12 gives -32.
      if (released(platform::VK_F1 + k, -21 - static_cast<int32_t>(k))) return true;
    }
  }
  if (b.reportCursorKeys) {
    static constexpr KeyResult kCursor[] = {
        {platform::VK_UP, -40}, {platform::VK_RIGHT, -41}, {platform::VK_DOWN, -42}, {platform::VK_LEFT, -43}};
    for (const KeyResult& k : kCursor) {
      if (released(k.key, k.result)) return true;
    }
  }
  if (b.useEscSpace) {
    // Space and Esc wait for their release with no limit; specialClickReport turns Space off here.
    if (!b.specialClickReport && HeldAfterMessage(platform::VK_SPACE)) {
      WaitForRelease(platform::VK_SPACE, 0);
      *result = -11;
      return true;
    }
    if (HeldAfterMessage(platform::VK_ESCAPE)) {
      WaitForRelease(platform::VK_ESCAPE, 0);
      // With escOutCursor set and a button hovered, Esc moves the pointer to the escape point and
      // the wait goes on; the posted move lets the next pass update the hover.
      if (b.escOutCursor && hover_ != kNoHover) {
        platform::SetCursorPos(mainWindow->window, b.escOutCursorX, b.escOutCursorY);
        platform::PostMessage(mainWindow->window, platform::WM_MOUSEMOVE, 0,
                              platform::MakeLParam(b.escOutCursorX, b.escOutCursorY));
        return false;
      }
      *result = -10;
      return true;
    }
  }
  return false;
}

void NothingAnimates() {}
const char* NoChoiceText(int) { return ""; }
bool VoiceEnded(uint32_t) { return IsVoicePlaying() == 0; }
uint32_t NoAutoClick() { return 0; }

// Positional, in the struct's field order: advanceAnimations, customChoiceText, selectColor,
// autoModeWaitEnded, autoClickMs.
constexpr ButtonWaitSeams kDefaultButtonWaitSeams = {
    NothingAnimates, NoChoiceText, DefaultSelectColor, VoiceEnded, NoAutoClick,
};

}  // namespace

// Starts with the defaults; owners such as BindChoiceSeams replace entries one by one.
ButtonWaitSeams buttonWaitSeams = kDefaultButtonWaitSeams;

// Every default entry stands in for its owner.
std::vector<const void*> ButtonWaitSeamPlaceholders() { return SeamEntries(kDefaultButtonWaitSeams); }

void DrawSelectItem(int index, int highlight) {
  const TextWindow& tw = textWindow;
  // An index out of range draws nothing, which covers hoveredTextButton -1.
  if (index < 0 || index >= tw.textButtonCount) return;
  const int32_t colour = highlight ? tw.linkColorHover : tw.linkColor;
  const char* label = tw.textButtonLabels[index];
  const int sx = tw.textButtonStartX[index], sy = tw.textButtonStartY[index], ex = tw.textButtonEndX[index];
  if (sx <= ex) {
    int x = -sx, y = -sy;
    DrawTextString(label, &x, &y, colour);
    return;
  }
  // A wrapped label: the tail that fits the second line goes there.
  const int length = static_cast<int>(std::strlen(label));
  // The tail is two bytes per cell the second line reaches. With textLeft 10, pitchX 20 and ex 69,
  // cells is 3 and the tail is 6. A 10-byte label then puts 4 bytes on the first line and 6 from
  // textLeft one pitch lower. A zero pitch keeps the whole label on the first line.
  const int cells = tw.textPitchX != 0 ? (ex - tw.textLeft + 1) / tw.textPitchX : 0;
  int tail = 2 * cells;
  if (tail < 0) tail = 0;
  if (tail > length) tail = length;
  std::string head(label, label + (length - tail));
  int x = -sx, y = -sy;
  DrawTextString(head.c_str(), &x, &y, colour);
  x = -tw.textLeft;
  y = -(sy + tw.textPitchY);
  DrawTextString(label + (length - tail), &x, &y, colour);
}

int32_t WaitForButton() {
  // Each call builds a fresh ButtonWait, so no state carries over between waits.
  ButtonWait wait;
  const int32_t result = wait.Run();
  platform::RecordButtonWaitTranscript(result);
  return result;
}
