// RunInterpreter: the first-byte dispatch, the display-text path with its
// expansions and hooks, traps, and the define block. The few commands the
// scripts need (end, game, return) are bound to small stand-ins here.
#include "core/input_flags.h"
#include "core/report_error.h"
#include "interpreter/interpreter_loop.h"

#include <gtest/gtest.h>

#include "core/main_window.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "tests/interpreter/interpreter_host.h"

namespace interpreter_test {
namespace {

class LoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test binds fresh handlers: "end" raises quitRequested, "game" raises defineEnded to
    // close the define block, and "return" pops the top of callStack back into scriptPos.
    BindCommandHandler("end", [] { quitRequested = 1; });
    BindCommandHandler("game", [] { defineEnded = 1; });
    BindCommandHandler("return", [] { scriptPos = callStack[--callStackDepth]; });
  }
  // Runs the game from the script's start.
  bool RunGame(const std::string& script) {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only return from functions
    // returning void.
    EXPECT_TRUE(host.SetScript(script)) << host.ErrorMessage();
    // Cleared on each call because the "end" handler leaves it at 1, and several tests run two or
    // three games in one fixture.
    quitRequested = 0;
    // Argument 0 starts at the script's first byte; the define-mode tests call Run(1), which needs
    // a *define label.
    return host.Run(0);
  }
  std::vector<std::string>& Displayed() { return hostRecord.displayed; }
  InterpreterHost host;
};

// Lines opening with '*', ';' or ':' show nothing, while a Shift-JIS line and one opening with a
// digit are both display text; passing *start records it in labelLog.
TEST_F(LoopTest, FirstByteDecidesTheStatement) {
  ASSERT_TRUE(RunGame("*start ;label then comment\n; comment\n:~ \t\n" + Sjis("こんにちは") + "\n1st line\nend\n"));
  EXPECT_EQ(Displayed(), (std::vector<std::string>{Sjis("こんにちは"), "1st line"}));
  EXPECT_EQ(HasStringLogEntry(labelLog, "start"), 1);
}

TEST_F(LoopTest, RunningPastTheLastStatementIsAnError) {
  // With no end statement, the loop runs off the last line and the run fails with the script-error
  // caption.
  EXPECT_FALSE(RunGame(Sjis("テキスト") + "\n"));
  EXPECT_EQ(host.ErrorCaption(), Sjis("スクリプトエラー"));
  EXPECT_EQ(host.ErrorMessage(), Sjis("ファイルの終端に達しました。"));
}

TEST_F(LoopTest, DefineModeNeedsTheDefineLabelAndEndsAtGame) {
  ASSERT_TRUE(host.SetScript("*start\nend\n"));
  EXPECT_FALSE(host.Run(1));
  EXPECT_EQ(host.ErrorCaption(), Sjis("ラベルエラー"));
  EXPECT_EQ(host.ErrorMessage(), Sjis("ラベル*defineは存在しません"));

  // The "game" handler sets defineEnded, so the run returns before reaching "after". errorsave
  // still runs inside the block, and nothing is displayed.
  ASSERT_TRUE(host.SetScript("*define\nerrorsave\ngame\nafter\n"));
  ASSERT_TRUE(host.Run(1));
  EXPECT_EQ(errorSave, 1);
  EXPECT_TRUE(Displayed().empty());
}

TEST_F(LoopTest, DisplayTextInTheDefineBlockIsAnError) {
  ASSERT_TRUE(host.SetScript("*define\n" + Sjis("こんにちは") + "\n"));
  EXPECT_FALSE(host.Run(1));
  EXPECT_EQ(host.ErrorCaption(), Sjis("定義ブロックエラー"));
  EXPECT_EQ(host.ErrorMessage(), Sjis("*defineブロックには、表示文はおけません。"));
}

struct TextCase {
  const char* line;       // UTF-8, one display line
  const char* displayed;  // UTF-8
};

class TextExpansionTest : public LoopTest, public ::testing::WithParamInterface<TextCase> {};

// In the cases below, %n and $n expand (%0 = -1234 becomes full-width digits with a full-width
// minus). The %2 after !w stays as written, as does the text inside braces, while the %1 after the
// closing brace still expands.
TEST_P(TextExpansionTest, ExpandsVariablesIntoTheSegment) {
  numVars[0] = -1234;
  numVars[1] = 0;
  numVars[2] = 1000;
  strVars[0].Assign(Sjis("太郎").c_str());
  ASSERT_TRUE(RunGame(Sjis(GetParam().line) + "\nend\n"));
  ASSERT_EQ(Displayed().size(), 1u);
  EXPECT_EQ(Displayed()[0], Sjis(GetParam().displayed));
}

INSTANTIATE_TEST_SUITE_P(Cases, TextExpansionTest,
                         ::testing::Values(TextCase{"値は%0です", "値は－１２３４です"},
                                           TextCase{"%1と%2", "０と１０００"},
                                           TextCase{"待つ!w%2ね", "待つ!w%2ね"},
                                           TextCase{"$0さん", "太郎さん"},
                                           TextCase{"{%0と$0}%1", "{%0と$0}０"},
                                           TextCase{"表ソ%1", "表ソ０"},  // trail bytes 0x5C and 0x5C stay text
                                           TextCase{"1@2\\3", "1@2\\3"}));

// With 20 columns, "あいう" fills 3, so 17 two-byte padding characters bring it to a full row. The
// next line, ending in '\', is then joined into the same segment.
TEST_F(LoopTest, PageTagPadsEachLineToFullRowsAndJoinsLines) {
  *interpreterSeams.pageTag = 1;
  *interpreterSeams.textColumns = 20;
  ASSERT_TRUE(RunGame(Sjis("あいう\nえ\\") + "\nend\n"));
  std::string padding;
  for (int i = 0; i < 17; ++i) padding += "\x81\x40";
  ASSERT_FALSE(Displayed().empty());
  EXPECT_EQ(Displayed()[0], Sjis("あいう") + padding + Sjis("え") + "\\");
}

TEST_F(LoopTest, LinePageSuffixesFollowTheTextWindowRows) {
  *interpreterSeams.linePage = 1;
  // With linePage alone, the line gets '\' as its suffix.
  ASSERT_TRUE(RunGame("1\nend\n"));
  *interpreterSeams.linePage = 0;
  *interpreterSeams.linePage2 = 1;
  *interpreterSeams.textRows = 10;
  *interpreterSeams.clickStrLines = 2;
  *interpreterSeams.textLine = 3;
  ASSERT_TRUE(RunGame("2\nend\n"));
  *interpreterSeams.textLine = 8;
  ASSERT_TRUE(RunGame("3\nend\n"));
  EXPECT_EQ(Displayed(), (std::vector<std::string>{"1\\", "2@", "3\\"}));
}

TEST_F(LoopTest, TextGosubEndsTheSegmentAtAWaitMark) {
  textGosubOn = 1;
  // textGosubOn cuts the segment right after '@', so "1@" and "2" arrive as two displays.
  ASSERT_TRUE(RunGame("1@2\nend\n"));
  EXPECT_EQ(Displayed(), (std::vector<std::string>{"1@", "2"}));
}

TEST_F(LoopTest, LongSegmentsArriveWholeInPiecesCutAtCharacters) {
  std::string line;
  // 600 two-byte characters make a 1200-byte segment. It must arrive split into pieces under 500
  // bytes each, of even length, that join back to the original.
  for (int i = 0; i < 600; ++i) line += "\x82\xA0";  // あ
  ASSERT_TRUE(RunGame(line + "\nend\n"));
  ASSERT_GT(Displayed().size(), 1u);
  std::string joined;
  for (const std::string& piece : Displayed()) {
    EXPECT_LT(piece.size(), 500u);
    EXPECT_EQ(piece.size() % 2, 0u) << "cut inside a character";
    joined += piece;
  }
  EXPECT_EQ(joined, line);
}

TEST_F(LoopTest, EnglishLinesArePaddedToPairs) {
  *interpreterSeams.englishMode = 1;
  // The leading '>' and '[' are dropped and %0 is not expanded. "Hello" has 5 bytes, so a space
  // goes in before '@'; "Hi %0" has 5 bytes and gets a trailing space, making 6.
  ASSERT_TRUE(RunGame(">Hello@\n[Hi %0\nend\n"));
  EXPECT_EQ(Displayed(), (std::vector<std::string>{"Hello @", "Hi %0 "}));
}

TEST_F(LoopTest, TheTextHookRunsOncePerLineAndTheLineIsShownAfterItReturns) {
  preTextGosubOn = 1;
  preTextGosubLabel.Assign("hook");
  *interpreterSeams.saveEnabled = 1;
  // The hook returns, so each line is shown after its hook call. The recorded tags are empty,
  // saveEnabled is cleared, and the call stack ends empty.
  ASSERT_TRUE(RunGame("*start\n1st\n2nd\nend\n*hook\nreturn\n"));
  EXPECT_EQ(Displayed(), (std::vector<std::string>{"1st", "2nd"}));
  EXPECT_EQ(hostRecord.tags, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(*interpreterSeams.saveEnabled, 0);
  EXPECT_EQ(callStackDepth, 0);
}

TEST_F(LoopTest, ABracketTagCallsTheHookWithTheTag) {
  preTextGosubOn = 1;
  preTextGosubLabel.Assign("hook");
  // The hook ends in "end" without returning, so the pushed return address stays on the stack:
  // offset 0, the '[' starting the line.
  const std::string script = "[Name]text\n*hook\nend\n";
  ASSERT_TRUE(RunGame(script));
  EXPECT_EQ(hostRecord.tags, (std::vector<std::string>{"Name"}));
  ASSERT_EQ(callStackDepth, 1);
  EXPECT_EQ(callStack[0], 0);
}

TEST_F(LoopTest, FullWidthBracketsBecomeADoubleBracketTag) {
  preTextGosubOn = 1;
  preTextGosubLabel.Assign("hook");
  *interpreterSeams.fullWidthBrackets = 1;
  // 【 and 】 are two bytes each, as are "[[" and "]]", so the rewrite into the buffer keeps the
  // line's length: 2 + 4 + 2 = 8 bytes.
  ASSERT_TRUE(RunGame(Sjis("【名前】「やあ」") + "\n*hook\nend\n"));
  EXPECT_EQ(hostRecord.tags, (std::vector<std::string>{Sjis("名前")}));
  EXPECT_EQ(std::string(scriptBuffer, 8), "[[" + Sjis("名前") + "]]");
  EXPECT_EQ(callStack[0], 1);  // the second '['
}

TEST_F(LoopTest, LongTagsAreKeptToTheLookbackLimit) {
  preTextGosubOn = 1;
  preTextGosubLabel.Assign("hook");
  std::string tag = "a";
  // 1 + 200 × 2 = 401 bytes. The kept 255 bytes are 'a' plus 127 whole characters.
  for (int i = 0; i < 200; ++i) tag += "\x82\xA0";
  ASSERT_TRUE(RunGame("[" + tag + "]\n*hook\nend\n"));
  ASSERT_EQ(hostRecord.tags.size(), 1u);
  EXPECT_EQ(hostRecord.tags[0], tag.substr(0, 255));
}

TEST_F(LoopTest, ClickTrapJumpsOnceAndAStoppedTrapOnlyRecordsTheClick) {
  trapLabel.Assign("caught");
  inputFlags.leftClicked = 1;
  // The click jumps to *caught before "0" is shown. The trap label is emptied, so it fires only
  // once, and the click flag is consumed.
  ASSERT_TRUE(RunGame("0\n*caught\nend\n"));
  EXPECT_TRUE(Displayed().empty());
  EXPECT_TRUE(trapLabel.empty());
  EXPECT_EQ(inputFlags.leftClicked, 0);

  trapLabel.Assign("caught");
  // In state 1 the trap only records the click: the state becomes 2, the right click (counted
  // through trapRightClick) is cleared, and "1" is shown with no jump.
  clickTrapState = 1;
  inputFlags.rightClicked = 1;
  trapRightClick = 1;
  ASSERT_TRUE(RunGame("1\nend\n*caught\nend\n"));
  EXPECT_EQ(Displayed(), (std::vector<std::string>{"1"}));
  EXPECT_EQ(clickTrapState, 2);
  EXPECT_EQ(inputFlags.rightClicked, 0);
}

TEST_F(LoopTest, AQueuedButtonReleaseFiresTheClickTrapWithoutPumping) {
  MainWindow window;
  platform::WindowSpec spec;
  spec.procedure = platform::DefWindowProc;
  window.window = platform::CreateWindow(spec);
  mainWindow = &window;
  platform::PostMessage(window.window, platform::WM_LBUTTONUP, 0, 0);
  trapLabel.Assign("caught");
  inputFlags.rightClicked = 1;  // left as it was: the queued release fired the trap
  // The result is kept and asserted only after cleanup, so a failing ASSERT cannot return early
  // and leave mainWindow pointing at the destroyed local window.
  bool ran = RunGame("0\n*caught\nend\n");
  mainWindow = nullptr;
  platform::DestroyWindow(window.window);
  ASSERT_TRUE(ran);
  EXPECT_TRUE(Displayed().empty());
  EXPECT_EQ(inputFlags.rightClicked, 1);
  platform::Message message;
  // The trap took the queued WM_LBUTTONUP out of the queue.
  EXPECT_FALSE(platform::PeekMessage(&message, nullptr, platform::WM_LBUTTONUP, platform::WM_LBUTTONUP,
                                     platform::PM_REMOVE));
}

TEST_F(LoopTest, TheTextHookChecksTheCallStack) {
  preTextGosubOn = 1;
  preTextGosubLabel.Assign("hook");
  ASSERT_TRUE(host.SetScript("1\n*hook\nend\n"));
  // The stack is already full, so the hook's push overflows and reports the stack error.
  callStackDepth = kCallStackCapacity;
  EXPECT_FALSE(host.Run(0));
  EXPECT_EQ(host.ErrorCaption(), Sjis("スタックエラー"));
  EXPECT_EQ(host.ErrorMessage(), Sjis("テキストフックのせいでスタックが溢れました。"));
}

TEST_F(LoopTest, TheTimerTrapFiresAcrossTheClockWrapAndHidesTheClickTrap) {
  trapIsTimer = 1;
  timerTrapLabel.Assign("due");
  timerTrapDue = platform::TimeGetTime() - 0x70000000u;  // long past, even when the clock is young
  trapLabel.Assign("click");
  inputFlags.leftClicked = 1;
  // The timer trap jumps to *due and is emptied. The pending click trap neither fires nor is
  // cleared, and only "due" reaches labelLog.
  ASSERT_TRUE(RunGame("0\n*due\nend\n*click\nend\n"));
  EXPECT_TRUE(timerTrapLabel.empty());
  EXPECT_FALSE(trapLabel.empty());
  EXPECT_EQ(HasStringLogEntry(labelLog, "due"), 1);
  EXPECT_EQ(HasStringLogEntry(labelLog, "click"), 0);

  timerTrapLabel.Assign("due");
  // The due time is about 1000 seconds ahead, so the timer trap does not fire, and "1" is shown.
  timerTrapDue = platform::TimeGetTime() + 1000000u;
  ASSERT_TRUE(RunGame("1\nend\n*due\nend\n*click\nend\n"));
  EXPECT_EQ(Displayed(), (std::vector<std::string>{"1"}));
}

TEST_F(LoopTest, SavePointsAreTakenInTheGameAtAFreshPageOnly) {
  *interpreterSeams.saveEnabled = 1;
  ASSERT_TRUE(RunGame("1\nend\n"));
  EXPECT_GT(hostRecord.saveCaptures, 0);
  hostRecord.saveCaptures = 0;
  *interpreterSeams.textColumn = 3;
  ASSERT_TRUE(RunGame("1\nend\n"));
  EXPECT_EQ(hostRecord.saveCaptures, 0);
}

TEST_F(LoopTest, AResetRequestRunsTheEngineResetOnce) {
  resetRequested = 1;
  // The reset runs once and the request flag is cleared.
  ASSERT_TRUE(RunGame("end\n"));
  EXPECT_EQ(hostRecord.resets, 1);
  EXPECT_EQ(resetRequested, 0);
}

}  // namespace
}  // namespace interpreter_test
