// The text engine's byte loop: controls, characters at the text speed, the
// kinsoku look-ahead and wrap, ruby layout, text buttons and the waits.
#include "textwindow/text_engine.h"

#include <algorithm>
#include <cstring>

#include "core/error_captions.h"
#include "core/input_flags.h"
#include "core/main_window.h"
#include "graphics/narrow_position.h"
#include "interpreter/call_stack.h"
#include "interpreter/interpreter_loop.h"
#include "interpreter/labels.h"
#include "interpreter/script_buffer.h"
#include "interpreter/seams.h"
#include "interpreter/subroutine_commands.h"
#include "interpreter/variables.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/messages.h"
#include "textwindow/click_wait.h"
#include "textwindow/glyph_drawing.h"
#include "textwindow/kinsoku.h"
#include "textwindow/ruby_text.h"
#include "textwindow/text_log.h"
#include "textwindow/text_window.h"
#include "textwindow/texts.h"
#include "textwindow/window_operations.h"

namespace {

// Bounds LookAhead to 128 bytes examined. Each step adds at most one pair, so two bytes per step
// fit the pairs buffer.
constexpr int kLookAheadSteps = 128;
// A reading longer than 99 bytes is cut to 99. The buffer keeps one more byte for the terminator.
constexpr int kReadingBytes = 99;
// Values of clickWaitKind while a stop waits for the player; 0 means no wait.
constexpr int kWaitLine = 1;
constexpr int kWaitPage = 2;

// kInBase lasts from '(' to '/', and kInReading from '/' to ')'.
enum RubyState { kNoRuby = 0, kInBase = 1, kInReading = 2 };

// The local state of one DisplayText call.
struct TextRun {
  const char* text;
  int32_t length;
  int32_t i = 0;
  // Positions are wide: a script may set pitches and counts whose products
  // leave 32 bits, and such a position must fail the window check.
  int64_t x = 0, y = 0;
  bool ruby = false;
  int rubyW = 0, rubyH = 0;
  int rubyState = kNoRuby;
  // rubyOpen is the index of the group's '('. readingStart is the first byte after its '/'.
  int32_t rubyOpen = 0, readingStart = 0;
  // extra is the spare space of a ruby group. Half goes before the base and half after it.
  int64_t rubyBaseX = 0, rubyBaseY = 0, extra = 0;
  // atOnce is fixed at the segment's start. restAtOnce is set by a click during a glyph delay and
  // cleared at the next stop. afterPage tells EndSteps not to break the line after a page wait.
  bool atOnce = false, restAtOnce = false, noClickStr = false, afterPage = false, glyphDrawn = false;
  bool inButton = false;
  // The row of tw's button arrays being filled, or -1 when no slot is recorded.
  int32_t buttonRow = -1;
  // The color glyphs are drawn in: the link color inside a text button, the text color otherwise.
  int32_t drawColor = 0;
};

// What a step of the loop leaves to do.
enum class Next { kGoOn, kReturn };

// Packs the channels as 0xRRGGBB; for example R 255, G 128, B 0 gives 0xFF8000.
int32_t TextColor() {
  const TextWindow& tw = textWindow;
  return (tw.textColorR << 16) | (tw.textColorG << 8) | tw.textColorB;
}

void SetTextColor(int32_t rgb, TextRun& run) {
  TextWindow& tw = textWindow;
  tw.textColorR = (rgb >> 16) & 0xFF;
  tw.textColorG = (rgb >> 8) & 0xFF;
  tw.textColorB = rgb & 0xFF;
  // Inside a button the link color is kept; EndTextButton picks the new text color up through
  // TextColor().
  if (!run.inButton) run.drawColor = rgb & 0xFFFFFF;
}

void LogByte(char byte) {
  if (lookbackOn) textLog.Append(byte);
}

// The drawing position of the text cursor; `wrapped` uses the wrap's form of
// the rubyon2 line position.
void PlaceAtCursor(TextRun& run, bool wrapped) {
  const TextWindow& tw = textWindow;
  const int64_t left = tw.textLeft, top = tw.textTop, pitchX = tw.textPitchX, pitchY = tw.textPitchY;
  if (VerticalWriting()) {
    run.x = left + (int64_t{tw.textColumns} - tw.textLine - 1) * pitchX;
    run.y = top + pitchY * tw.textColumn;
    if (run.ruby) run.x += int64_t{tw.fontWidth} - pitchX;
    return;
  }
  run.x = left + pitchX * tw.textColumn;
  run.y = top + pitchY * tw.textLine;
  if (!run.ruby) return;
  if (wrapped && tw.rubyOn[1]) {
    run.y = top + (pitchY + run.rubyH) * tw.textLine + run.rubyH;
    return;
  }
  // Otherwise the glyph sits at the bottom of its pitch, leaving room for the reading above it.
  run.y += pitchY - tw.fontHeight;
  if (!wrapped && tw.rubyOn[1]) run.y += run.rubyH;
}

void WrapLine(TextRun& run) {
  BreakTextLine();
  IndentWrappedLine();
  PlaceAtCursor(run, true);
}

int32_t ReadDecimal(TextRun& run) {
  // `!w%1` keeps its variable for here: the value of the numeric variable.
  if (run.text[run.i] == '%') {
    ++run.i;
    int32_t number = 0;
    while (run.text[run.i] >= '0' && run.text[run.i] <= '9') number = number * 10 + (run.text[run.i++] - '0');
    // A '%' with an index outside the variables yields 0. Plain digits take no sign and wrap in 32
    // bits.
    return number >= 0 && number < kVariableCount ? numVars[number] : 0;
  }
  uint32_t value = 0;
  while (run.text[run.i] >= '0' && run.text[run.i] <= '9') value = value * 10 + (run.text[run.i++] - '0');
  return static_cast<int32_t>(value);
}

int32_t MenuSpeed() {
  const TextWindow& tw = textWindow;
  // The speed index is clamped to 0..2 before the lookup.
  return tw.defaultTextSpeeds[std::clamp(inputFlags.textSpeedIndex, 0, 2)];
}

void InlineBang(TextRun& run) {
  TextWindow& tw = textWindow;
  const char kind = run.text[run.i + 1];
  if (kind == 'w' || kind == 'd') {
    run.i += 2;
    WaitTimed(ReadDecimal(run), kind == 'd');
  } else if (kind == 's' && run.text[run.i + 2] == 'd') {
    run.i += 3;
    // A speed of -1 makes DelayAfterGlyph use MenuSpeed(). run.atOnce is not recomputed, so a
    // change here affects only the per-glyph delay.
    tw.textSpeed = tw.textSpeedMenuOn ? tw.defaultTextSpeeds[0] : -1;
  } else if (kind == 's') {
    run.i += 2;
    tw.textSpeed = ReadDecimal(run);
  } else {
    run.i += 1;  // the '!' alone is dropped
  }
}

bool ScriptAtLineFeed() { return scriptBuffer != nullptr && CurrentScriptByte() == '\n'; }

// The text subroutine takes the wait over: the segment is dropped.
void HandOverToTextGosub(int kind) {
  TextWindow& tw = textWindow;
  tw.textGosubKind = kind;
  tw.textGosubPending = 1;
  // The push needs a free slot; at depth kCallStackCapacity - 1 or more the run ends.
  if (callStackDepth > kCallStackCapacity - 1) ReportError(kCaptionStackError, kTextGosubOverflow);
  callStack[callStackDepth++] = scriptPos;
  // For a line wait, the script position is saved and it is recorded whether the script continues
  // on a new line.
  if (kind == 0) tw.nextIsNewline = ScriptAtLineFeed() ? 1 : 0;
  *interpreterSeams.saveEnabled = 0;
  JumpToLabel(textGosubLabel.c_str());
}

// After a wait: the glyph font again (menus may have changed the settings);
// true when a reset, a load or a subroutine return took the script over.
bool WaitWasInterrupted() {
  TextWindow& tw = textWindow;
  CreateTextGlyphFont();
  // The font is rebuilt before the check, so it is fresh whichever way the wait ended.
  if (tw.returnedFromGosub || resetPending || tw.gameLoaded) {
    tw.gameLoaded = 0;
    return true;
  }
  return false;
}

void PlaceClickCursor(const TextRun& run, int entry) {
  TextWindow& tw = textWindow;
  // Entry 0 is the line cursor and entry 1 the page cursor. A relative entry adds the glyph
  // position: offset 4 with run.x 100 gives 104.
  tw.clickCursorX = NarrowPosition(tw.clickCursorOffsetX[entry] + (tw.clickCursorRelative[entry] ? run.x : 0));
  tw.clickCursorY = NarrowPosition(tw.clickCursorOffsetY[entry] + (tw.clickCursorRelative[entry] ? run.y : 0));
}

// The stop of a line wait (kind 0) or a page wait (kind 1): the text
// subroutine takes it over, or the player is waited for.
Next StopForPlayer(TextRun& run, int kind) {
  TextWindow& tw = textWindow;
  run.restAtOnce = false;
  if (textGosubOn) {
    HandOverToTextGosub(kind);
    return Next::kReturn;
  }
  tw.clickWaitKind = kind == 0 ? kWaitLine : kWaitPage;
  PlaceClickCursor(run, kind);
  tw.clickCursorKind = kind;
  WaitForClickWithCursor();
  tw.clickWaitKind = 0;
  return WaitWasInterrupted() ? Next::kReturn : Next::kGoOn;
}

Next LineWait(TextRun& run) {
  TextWindow& tw = textWindow;
  // While skipping to the page end, line waits pass without even presenting the window.
  if (tw.skipToPageEnd) return Next::kGoOn;
  if (run.atOnce) PresentTextWindowRect();
  // In page mode, or with text mode off, the line wait passes. Text drawn at once has already been
  // presented by then.
  if (inputFlags.pageMode != 0 || tw.textMode == 0) return Next::kGoOn;
  return StopForPlayer(run, 0);
}

Next PageWait(TextRun& run) {
  TextWindow& tw = textWindow;
  // The pending writing direction and the skip flag are updated even when text mode is off.
  tw.tateyoko[0] = tw.tateyoko[1];
  tw.skipToPageEnd = 0;
  if (tw.textMode == 0) return Next::kGoOn;
  if (run.atOnce) PresentTextWindowRect();
  if (StopForPlayer(run, 1) == Next::kReturn) return Next::kReturn;
  // The page goes into the log and is cleared only after an uninterrupted wait.
  CommitTextLogPage();
  ClearTextPage();
  // The next character starts the new page where a new segment would, in
  // the writing direction the page now has.
  PlaceAtCursor(run, false);
  CreateTextGlyphFont();
  run.afterPage = true;
  return Next::kGoOn;
}

void BeginTextButton(TextRun& run) {
  TextWindow& tw = textWindow;
  int32_t k = run.i + 1;
  int32_t number;
  if (run.text[k] >= '0' && run.text[k] <= '9') {
    uint32_t value = 0;
    while (run.text[k] >= '0' && run.text[k] <= '9') value = value * 10 + (run.text[k++] - '0');
    number = static_cast<int32_t>(value);
    tw.nextTextButtonNumber = number;  // the next one without a number shares it
  } else {
    // Unnumbered buttons count up from textButtonStart: with start 1 they get 1, 2, 3.
    number = tw.nextTextButtonNumber == kTextButtonNumberFromStart ? tw.textButtonStart : tw.nextTextButtonNumber;
    tw.nextTextButtonNumber = number + 1;
  }
  run.i = k;
  run.inButton = true;
  run.drawColor = tw.linkColor;
  // Past the hundredth button of a page the label is still drawn as a link.
  run.buttonRow = tw.textButtonCount < kTextButtonCapacity ? tw.textButtonCount : -1;
  if (run.buttonRow < 0) return;
  const int row = run.buttonRow;
  tw.textButtonNumber[row] = number;
  tw.textButtonStartX[row] = NarrowPosition(run.x);
  tw.textButtonStartY[row] = NarrowPosition(run.y);
  char* label = tw.textButtonLabels[row];
  int length = 0;
  // The label is copied in byte pairs from after the number up to '>' or the end of text. It is
  // cut short so the label and its terminator fit kTextButtonLabelSize.
  for (int32_t p = k; run.text[p] != '\0' && run.text[p] != '>'; p += 2) {
    if (length + 2 > kTextButtonLabelSize - 1) break;
    label[length++] = run.text[p];
    if (run.text[p + 1] == '\0') break;
    label[length++] = run.text[p + 1];
  }
  label[length] = '\0';
}

void EndTextButton(TextRun& run) {
  TextWindow& tw = textWindow;
  ++run.i;
  if (!run.inButton) return;
  run.inButton = false;
  run.drawColor = TextColor();
  if (run.buttonRow < 0) return;
  const int row = run.buttonRow;
  // The end is one pixel before the cursor. If that falls left of the text area (the label ended
  // at a wrap), the end is the line's right edge.
  int64_t endX = run.x - 1;
  if (endX < tw.textLeft) endX = tw.textLeft + int64_t{tw.textPitchX} * tw.textColumns - 1;
  tw.textButtonEndX[row] = NarrowPosition(endX);
  tw.textButtonCommands[row].clear();
  // The slot counts only once its '>' arrives; an unclosed button leaves textButtonCount as it
  // was.
  tw.textButtonCount = row + 1;
  run.buttonRow = -1;
}

void BeginRuby(TextRun& run) {
  LogByte('(');
  run.rubyOpen = run.i;
  // The group is measured first. If it does not fit, the line wraps before the base so the group
  // stays on one line.
  const RubyCounts counts = CountRubyGroup(run.text, run.i, run.length);
  const RubyRoom room = MeasureRubyGroup(run.x, counts.base, counts.reading);
  if (room.wrapFirst) WrapLine(run);
  run.extra = room.extra;
  run.rubyBaseX = run.x;
  run.rubyBaseY = run.y;
  if (VerticalWriting()) run.y += run.extra / 2; else run.x += run.extra / 2;
  run.rubyState = kInBase;
  ++run.i;
}

void ReadingStarts(TextRun& run) {
  TextWindow& tw = textWindow;
  LogByte('/');
  // The width comes from the spare space and the base's byte length, which includes the '('.
  tw.rubyBaseWidth = RubyBaseWidth(run.extra, run.i - run.rubyOpen);
  run.rubyState = kInReading;
  ++run.i;
  run.readingStart = run.i;
}

// The reading is drawn at ')' (or where the segment ends without one).
void EndRuby(TextRun& run, int32_t readingEnd) {
  TextWindow& tw = textWindow;
  char reading[kReadingBytes + 1] = {};
  // A group closed without a '/' has an empty reading.
  if (run.rubyState == kInReading) {
    const int32_t length = std::min<int32_t>(readingEnd - run.readingStart, kReadingBytes);
    std::memcpy(reading, run.text + run.readingStart, std::max(length, 0));
  }
  run.rubyState = kNoRuby;
  // The spare space is added to the column in whole pitches: extra 30 with pitch 24 adds 1.
  if (tw.textPitchX != 0) tw.textColumn = NarrowPosition(tw.textColumn + run.extra / tw.textPitchX);
  if (VerticalWriting()) run.y += run.extra / 2; else run.x += run.extra / 2;
  // The reading is drawn over the base's start in the text color, not the link color.
  DrawRubyText(NarrowPosition(run.rubyBaseX), NarrowPosition(run.rubyBaseY), reading, 1, TextColor());
  run.extra = 0;
}

// The double-byte characters after index `from` (at most 128 steps), with
// ruby bases standing for an unbreakable character. Returns their count;
// `waitFirst` tells whether '@' or '\' comes before the first of them.
int LookAhead(const TextRun& run, int32_t from, char* pairs, bool* waitFirst) {
  const TextWindow& tw = textWindow;
  int count = 0;
  int state = run.rubyState;
  *waitFirst = false;
  for (int32_t k = from, steps = 0; run.text[k] != '\0' && steps < kLookAheadSteps; ++steps) {
    const unsigned char c = static_cast<unsigned char>(run.text[k]);
    // Ruby state is tracked only outside English mode, where the brackets are controls.
    if (!tw.englishMode) {
      if (c == '(' && state == kNoRuby) state = kInBase;
      else if (c == '/' && state == kInBase) state = kInReading;
      else if (c == ')' && state != kNoRuby) state = kNoRuby;
    }
    // waitFirst is set only while no pair has been counted yet.
    if (count == 0 && (c == '@' || c == '\\')) *waitFirst = true;
    // A lead byte right before the string's end counts as a single byte and adds no pair.
    if (platform::IsSjisLeadByte(c) && run.text[k + 1] != '\0') {
      if (state == kInBase) {
        pairs[2 * count] = tw.kinsokuEndChars[0];
        pairs[2 * count + 1] = tw.kinsokuEndChars[0] ? tw.kinsokuEndChars[1] : '\0';
        ++count;
      } else if (state != kInReading) {
        pairs[2 * count] = run.text[k];
        pairs[2 * count + 1] = run.text[k + 1];
        ++count;
      }
      k += 2;
    } else {
      k += 1;
    }
  }
  return count;
}

int GlueCount(const char* pairs, int count) {
  const TextWindow& tw = textWindow;
  if (tw.kinsokuOff == 1) return 0;
  int g = 0;
  // Counts the following characters that must stay on this line. Pair g is glued if it may not end
  // a line, or if pair g + 1 may not start one. With fewer than two pairs the count is 0. For
  // example, if the second following character is in kinsokuStartChars, g becomes 1.
  while (g + 1 < count) {
    if (InCharSet(tw.kinsokuEndChars, pairs + 2 * g)) {
      ++g;
    } else if (tw.kinsokuStartChars[0] != '\0' && InCharSet(tw.kinsokuStartChars, pairs + 2 * (g + 1))) {
      ++g;
    } else {
      break;
    }
  }
  return g;
}

void DelayAfterGlyph(TextRun& run, uint32_t start) {
  TextWindow& tw = textWindow;
  if (run.atOnce || tw.skipToPageEnd) return;
  const int32_t speed = tw.textSpeed == -1 ? MenuSpeed() : tw.textSpeed;
  // Tick counts are subtracted as unsigned, so the elapsed time stays right across the counter's
  // wrap.
  while (platform::GetTickCount() - start <= static_cast<uint32_t>(speed) && !run.restAtOnce && !inputFlags.skipMode &&
         !quitNow) {
    const int handled = mainWindow->PumpMessageOrSleep();
    const bool enter = handled && mainWindow->lastMessage == platform::WM_CHAR && mainWindow->lastInputX == 13;
    // A left click, the skip key or Enter (WM_CHAR 13) draws the rest at once. With clickSkipPage
    // the line waits up to the page end are skipped too.
    if ((handled && inputFlags.leftClicked) || IsSkipKeyDown() || enter) {
      run.restAtOnce = true;
      if (tw.clickSkipPage) tw.skipToPageEnd = 1;
    }
  }
}

void CheckDrawable(const TextRun& run) {
  const TextWindow& tw = textWindow;
  if (tw.textMode == 0) ReportError(kCaptionErrorBang, kTextModeOff);
  // Right and bottom edges are exclusive. With fontWidth 24 and screenWidth 640, x 615 passes and
  // x 616 fails.
  if (run.x < 0 || run.y < 0 || run.x + tw.fontWidth >= screenWidth || run.y + tw.fontHeight >= screenHeight ||
      run.x < tw.textWindowLeft || run.y < tw.textWindowTop || run.x + tw.fontWidth >= tw.textWindowRightBottom[0] ||
      run.y + tw.fontHeight >= tw.textWindowRightBottom[1])
    ReportError(kCaptionErrorBang, kOutsideWindow);
}

Next ClickStringWait(TextRun& run, const char* pair, const char* pairs, int count, bool waitFirst) {
  const TextWindow& tw = textWindow;
  if (tw.clickStrChars[0] == '\0' || !InCharSet(tw.clickStrChars, pair)) return Next::kGoOn;
  // No wait if '_' suppressed it, or a '@' or '\' comes before the next character, or that
  // character is itself a clickstr character. A run of them therefore waits once, after the last.
  if (run.noClickStr || waitFirst || (count > 0 && InCharSet(tw.clickStrChars, pairs))) return Next::kGoOn;
  if (textGosubOn) {
    // The interpreter reads the rest of the line again after the subroutine.
    const int32_t resume = SegmentResumeOffset(run.i);
    if (resume >= 0) scriptPos = resume;
  }
  const bool line = tw.textLine < tw.textRows - tw.clickStrLines;
  return line ? LineWait(run) : PageWait(run);
}

// Steps of one character (two bytes at run.i).
Next DrawCharacter(TextRun& run) {
  TextWindow& tw = textWindow;
  const char* pair = run.text + run.i;
  // Reading bytes are only logged here; EndRuby draws the reading as a whole.
  if (run.rubyState == kInReading) {
    LogByte(pair[0]);
    if (pair[1] != '\0') LogByte(pair[1]);
    run.i += pair[1] != '\0' ? 2 : 1;
    return Next::kGoOn;
  }
  // The position is checked even when a lone last byte then ends the segment.
  CheckDrawable(run);
  if (pair[0] == '\0' || pair[1] == '\0') return Next::kReturn;  // a lone last byte ends the segment
  LogByte(pair[0]);
  LogByte(pair[1]);
  tw.shownPageText.append(pair, 2);
  const uint32_t start = platform::GetTickCount();
  DrawGlyph(pair, NarrowPosition(run.x), NarrowPosition(run.y), run.drawColor, !run.atOnce);
  run.glyphDrawn = true;
  DelayAfterGlyph(run, start);
  run.i += 2;

  char pairs[2 * kLookAheadSteps];
  bool waitFirst = false;
  // The look-ahead starts after the drawn pair and runs before the cursor moves.
  const int count = LookAhead(run, run.i, pairs, &waitFirst);
  if (VerticalWriting()) run.y += tw.textPitchY; else run.x += tw.textPitchX;
  tw.textColumn += 1;
  const int g = GlueCount(pairs, count);
  if (VerticalWriting()) {
    // Wraps when the cursor plus the glued characters would pass the last column. With left 0,
    // pitch 24 and 20 columns the last x is 456: after a glyph at 432, x is 456 and g = 1 gives
    // 480, so the line wraps.
    if (run.y + int64_t{g} * tw.textPitchY > tw.textTop + int64_t{tw.textPitchY} * (int64_t{tw.textRows} - 1))
      WrapLine(run);
  } else if (run.x + int64_t{g} * tw.textPitchX > tw.textLeft + int64_t{tw.textPitchX} * (int64_t{tw.textColumns} - 1)) {
    WrapLine(run);
  }
  if (ClickStringWait(run, pair, pairs, count, waitFirst) == Next::kReturn) return Next::kReturn;
  // '_' suppresses the click wait for the next drawn character only.
  run.noClickStr = false;
  run.afterPage = false;
  return Next::kGoOn;
}

// Whether byte c at the loop's position is a control (not the start of a character).
bool IsControl(unsigned char c) {
  // In English mode only '\0', tab, '@', '\' and '_' are controls; the other listed bytes draw as
  // text.
  switch (c) {
    case '\0': case '\t': case '@': case '\\': case '_':
      return true;
    case ' ': case '!': case '#': case '&': case '(': case '/': case ')': case '<': case '>': case '{':
      return !textWindow.englishMode;
    default:
      return false;
  }
}

void EndSteps(TextRun& run) {
  TextWindow& tw = textWindow;
  // A segment ends with a new line, except right after a page wait or at column 0.
  if (!run.afterPage && tw.textColumn > 0) StartNewTextLine();
  if (run.atOnce && run.glyphDrawn) PresentTextWindowRect();
}

Next Control(TextRun& run) {
  TextWindow& tw = textWindow;
  const unsigned char c = static_cast<unsigned char>(run.text[run.i]);
  switch (c) {
    case '\t':
    case ' ':
      ++run.i;
      return Next::kGoOn;
    case '!':
      InlineBang(run);
      return Next::kGoOn;
    case '#':
      SetTextColor(ParseHtmlColor(run.text + run.i + 1), run);
      // The '#' and the six bytes after it are skipped whatever ParseHtmlColor read.
      run.i += 7;
      return Next::kGoOn;
    case '&': {
      ++run.i;
      // The index is clamped into the color table, so any number picks an entry.
      const int32_t n = std::clamp(ReadDecimal(run), 0, kColorTableSize - 1);
      SetTextColor(tw.colorTable[n], run);
      return Next::kGoOn;
    }
    case '(':
      // A '(' inside a ruby group is drawn as a character.
      if (run.rubyState != kNoRuby) return DrawCharacter(run);
      BeginRuby(run);
      return Next::kGoOn;
    case '/':
      if (run.rubyState == kInBase) {
        ReadingStarts(run);
        return Next::kGoOn;
      }
      // Outside a base, '/' must be the segment's last byte. It ends the segment without the new
      // line EndSteps would add.
      if (run.text[run.i + 1] != '\0') ReportError(kCaptionError, kSlashNotLast);
      if (run.atOnce && run.glyphDrawn) PresentTextWindowRect();
      return Next::kReturn;
    case ')':
      // A ')' with no open group is skipped.
      if (run.rubyState != kNoRuby) {
        LogByte(')');
        EndRuby(run, run.i);
      }
      ++run.i;
      return Next::kGoOn;
    case '<':
      BeginTextButton(run);
      return Next::kGoOn;
    case '>':
      EndTextButton(run);
      return Next::kGoOn;
    case '@':
      ++run.i;
      return LineWait(run);
    case '\\':
      ++run.i;
      return PageWait(run);
    case '_': {
      run.noClickStr = true;
      const char following = run.text[run.i + 1];
      if (tw.englishMode) {
        // The byte after '_' is text, drawn with its successor.
        ++run.i;
        if (following == '\0') return Next::kGoOn;
        return DrawCharacter(run);
      }
      // Outside English mode '_' also swallows a directly following '@' or '\', so that wait is
      // not run.
      run.i += (following == '@' || following == '\\') ? 2 : 1;
      return Next::kGoOn;
    }
    case '{':
      // The returned offset is that of the '}', so one more steps past it.
      run.i += ApplyTextBraceAssignments(run.text + run.i) + 1;
      return Next::kGoOn;
    default:
      return Next::kGoOn;
  }
}

bool SegmentHasOpenParen(const char* segment) { return std::strchr(segment, '(') != nullptr; }

}  // namespace

// Unlike BreakTextLine, which wraps use, this also logs the newline and records it in
// shownPageText.
void StartNewTextLine() {
  TextWindow& tw = textWindow;
  LogByte('\n');
  tw.shownPageText.push_back('\n');
  BreakTextLine();
}

void BreakTextLine() {
  TextWindow& tw = textWindow;
  tw.textLine += 1;
  tw.textColumn = 0;
  // In vertical writing lines run across columns, so textColumns limits them.
  const int32_t limit = VerticalWriting() ? tw.textColumns : tw.textRows;
  if (tw.textLine >= limit) ReportError(kCaptionError, kLinesOverflow);
}

void IndentWrappedLine() {
  TextWindow& tw = textWindow;
  if (tw.textIndent <= 0) return;
  LogByte('\n');
  // After a newline, each indent column is logged as a two-byte pair. WrapLine then recomputes the
  // position from the advanced column.
  for (int32_t k = 0; k < tw.textIndent; ++k) LogByte('\x81'), LogByte('\x40');
  tw.textColumn += tw.textIndent;
}

int ApplyTextBraceAssignments(const char* text) {
  // text points at '{', so parsing starts at offset 1. Entries are %N,number or $N,text, separated
  // by commas.
  int k = 1;
  const auto skipBlanks = [&] {
    while (text[k] == ' ' || text[k] == '\t' || text[k] == '\n' || text[k] == '\r') ++k;
  };
  const auto readVariable = [&] {
    ++k;
    int32_t number = 0;
    int digits = 0;
    while (text[k] >= '0' && text[k] <= '9' && digits < 9) number = number * 10 + (text[k++] - '0'), ++digits;
    // A number outside the variables would write past them.
    if (digits == 0 || number >= kVariableCount) ReportError(kCaptionError, kBadBraces);
    skipBlanks();
    if (text[k] != ',') ReportError(kCaptionError, kBadBraces);
    ++k;
    skipBlanks();
    return number;
  };
  for (;;) {
    skipBlanks();
    const char c = text[k];
    if (c == '}') return k;
    if (c == '%') {
      const int32_t number = readVariable();
      const bool negative = text[k] == '-';
      if (negative) ++k;
      uint64_t value = 0;
      // Digits past the eighteenth are skipped, and the low 32 bits are kept: %1,-5 stores -5, and
      // %1,4294967297 stores 1.
      for (int digits = 0; text[k] >= '0' && text[k] <= '9'; ++k, ++digits) {
        if (digits < 18) value = value * 10 + static_cast<uint64_t>(text[k] - '0');
      }
      const uint32_t low = static_cast<uint32_t>(value);
      numVars[number] = static_cast<int32_t>(negative ? 0u - low : low);
    } else if (c == '$') {
      const int32_t number = readVariable();
      const int start = k;
      // Whole double-byte characters are stepped over, so a trail byte equal to ',' or '}' does
      // not end the value.
      while (text[k] != '\0' && text[k] != ',' && text[k] != '}') {
        k += platform::IsSjisLeadByte(static_cast<unsigned char>(text[k])) && text[k + 1] != '\0' ? 2 : 1;
      }
      const std::string value(text + start, static_cast<size_t>(k - start));
      strVars[number].Assign(value.c_str());
    } else {
      ReportError(kCaptionError, kBadBraces);
    }
    skipBlanks();
    if (text[k] == ',') ++k;
  }
}

void DisplayText(const char* segment, int) {
  TextWindow& tw = textWindow;
  // segment must be NUL-terminated; the second parameter is unused.
  TextRun run{segment, static_cast<int32_t>(std::strlen(segment))};
  // rubyon applies to every segment; rubyon2 applies only to segments containing '('.
  run.ruby = !tw.englishMode && (tw.rubyOn[0] || (tw.rubyOn[1] && SegmentHasOpenParen(segment)));
  RubyGlyphSize(&run.rubyW, &run.rubyH);
  // A pending writing direction takes effect only at the top of a page.
  if (tw.textColumn == 0 && tw.textLine == 0) tw.tateyoko[0] = tw.tateyoko[1];
  tw.gameLoaded = 0;
  tw.nextIsNewline = 0;
  // Bytes / 2 stands in for the character count.
  tw.lastTextChars = run.length / 2;
  PlaceAtCursor(run, false);
  InclusiveRect window;
  // With no usable window rect nothing is drawn, but the state reset above has already happened.
  if (!ClampedWindowRect(&window)) return;
  if (!tw.textWindowDrawn) ShowTextWindowForText();
  CreateTextGlyphFont();
  run.drawColor = TextColor();
  run.atOnce = tw.textSpeed == 0 || (tw.textSpeed == -1 && MenuSpeed() == 0);

  for (;;) {
    const unsigned char c = static_cast<unsigned char>(run.text[run.i]);
    if (c == '\0') {
      // A segment ending inside a reading draws it as if ')' had come.
      if (run.rubyState == kInReading) EndRuby(run, run.i);
      EndSteps(run);
      return;
    }
    // Inside a reading only ')' is a control. Elsewhere only bytes up to '{' can be controls, so
    // every higher byte starts a character.
    const bool control = run.rubyState == kInReading ? (c == ')') : (c <= '{' && IsControl(c));
    const Next next = control ? Control(run) : DrawCharacter(run);
    if (next == Next::kReturn) return;
  }
}
