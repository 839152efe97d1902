// DispatchCommand: user commands first, the underscore bypass, define-only
// names, commands not built yet, the voice shorthand and unknown names.
#include "core/report_error.h"
#include "interpreter/dispatcher.h"

#include <gtest/gtest.h>

#include "tests/interpreter/interpreter_host.h"

namespace interpreter_test {
namespace {

bool Dispatch(InterpreterHost& host, const char* name, int defineMode) {
  return host.Try([&] { DispatchCommand(name, defineMode); });
}

TEST(DispatcherTest, AUserCommandWinsAndAnUnderscoreReachesTheBuiltIn) {
  InterpreterHost host;
  ASSERT_TRUE(host.SetScript("print 1\n*print\n"));
  defsubList.Push("print");
  scriptPos = 5;  // behind the name
  ASSERT_TRUE(Dispatch(host, "print", 0));
  EXPECT_EQ(callStackDepth, 1);
  EXPECT_EQ(callStack[0], 5);
  EXPECT_EQ(scriptPos, 15);

  BindCommandHandler("print", nullptr);
  EXPECT_FALSE(Dispatch(host, "_print", 0));
  EXPECT_EQ(host.ErrorCaption(), Sjis("命令エラー"));
  EXPECT_EQ(host.ErrorMessage(), Sjis("print命令はまだ実装されていません。"));
}

TEST(DispatcherTest, AUserCommandWithAFullStackIsAStackError) {
  InterpreterHost host;
  ASSERT_TRUE(host.SetScript("*mine\n"));
  defsubList.Push("mine");
  callStackDepth = 1000;
  EXPECT_FALSE(Dispatch(host, "mine", 0));
  EXPECT_EQ(host.ErrorCaption(), Sjis("スタックエラー"));
  EXPECT_EQ(host.ErrorMessage(), Sjis("defsub文のせいでスタックが溢れました。"));
}

TEST(DispatcherTest, BuiltInsRunAndDefineOnlyNamesAreUnknownInTheGame) {
  InterpreterHost host;
  ASSERT_TRUE(Dispatch(host, "errorsave", 1));
  EXPECT_EQ(errorSave, 1);
  EXPECT_FALSE(Dispatch(host, "errorsave", 0));
  EXPECT_EQ(host.ErrorCaption(), Sjis("構文エラー"));
  EXPECT_EQ(host.ErrorMessage(), Sjis("不正な命令\"errorsave\"です。"));
  EXPECT_FALSE(Dispatch(host, "game", 0));
  EXPECT_EQ(host.ErrorMessage(), Sjis("不正な命令\"game\"です。"));
}

TEST(DispatcherTest, NamesNotBuiltYetNeverFallIntoTheVoiceShorthand) {
  InterpreterHost host;
  BindCommandHandler("vsp", nullptr);
  BindCommandHandler("versionstr", nullptr);
  EXPECT_FALSE(Dispatch(host, "vsp", 0));
  EXPECT_EQ(host.ErrorCaption(), Sjis("命令エラー"));
  EXPECT_EQ(host.ErrorMessage(), Sjis("vsp命令はまだ実装されていません。"));
  EXPECT_FALSE(Dispatch(host, "versionstr", 1));
  EXPECT_EQ(host.ErrorMessage(), Sjis("versionstr命令はまだ実装されていません。"));
  EXPECT_TRUE(hostRecord.voices.empty());
}

TEST(DispatcherTest, UnknownWordsStartingWithAVoicePrefixPlayAVoice) {
  InterpreterHost host;
  ASSERT_TRUE(Dispatch(host, "v001", 0));
  ASSERT_TRUE(Dispatch(host, "dvab_1", 0));
  ASSERT_TRUE(Dispatch(host, "mvx", 0));
  ASSERT_TRUE(Dispatch(host, "versionstr", 0));  // define-only, so unknown in the game
  ASSERT_TRUE(Dispatch(host, "_v2", 0));
  EXPECT_EQ(hostRecord.voices,
            (std::vector<std::string>{"wave:voice\\001.wav", "dwave:voice\\ab_1.wav", "mp3:voice\\x.mp3",
                                      "wave:voice\\ersionstr.wav", "wave:voice\\2.wav"}));
  EXPECT_FALSE(Dispatch(host, "zzz", 0));
  EXPECT_EQ(host.ErrorMessage(), Sjis("不正な命令\"zzz\"です。"));
}

TEST(DispatcherTest, APendingResetReplacesTheCommand) {
  InterpreterHost host;
  resetPending = 1;
  ASSERT_TRUE(Dispatch(host, "zzz", 0));
  EXPECT_EQ(hostRecord.resets, 1);
}

TEST(DispatcherTest, TheDebugWindowSeesEachCommand) {
  InterpreterHost host;
  *interpreterSeams.debugMode = 1;
  ASSERT_TRUE(Dispatch(host, "errorsave", 1));
  EXPECT_EQ(hostRecord.traces, (std::vector<std::string>{"errorsave"}));
}

// A word read before at the same place runs as the first time: a user
// command defined since wins, the debug window sees it, define-only names
// stay hidden in the game, and a new script's word is read anew.
TEST(DispatcherTest, AWordReadBeforeDispatchesAsTheFirstTime) {
  InterpreterHost host;
  auto dispatch = [&host](int defineMode) {
    scriptPos = 0;
    return host.Try([defineMode] { DispatchCommandAtCursor(defineMode); });
  };
  ASSERT_TRUE(host.SetScript("add %1,2\n*add\n"));
  ASSERT_TRUE(dispatch(0));
  ASSERT_TRUE(dispatch(0));
  EXPECT_EQ(numVars[1], 4);
  *interpreterSeams.debugMode = 1;
  ASSERT_TRUE(dispatch(0));
  EXPECT_EQ(hostRecord.traces, (std::vector<std::string>{"add"}));
  *interpreterSeams.debugMode = 0;
  defsubList.Push("add");
  ASSERT_TRUE(dispatch(0));
  EXPECT_EQ(callStackDepth, 1);
  EXPECT_EQ(numVars[1], 6);

  ASSERT_TRUE(host.SetScript("errorsave\n"));
  ASSERT_TRUE(dispatch(1));
  EXPECT_FALSE(dispatch(0));
  EXPECT_EQ(host.ErrorMessage(), Sjis("不正な命令\"errorsave\"です。"));
  ASSERT_TRUE(host.SetScript("sub %1,1\n"));
  ASSERT_TRUE(dispatch(0));
  EXPECT_EQ(numVars[1], 5);
}

// Statements whose operands are kept by position (a lone numeric condition,
// `%n,operand`) read their variables anew on every run, show their accesses
// once the debug window opens, and a new script's statement at the same
// place is read anew.
TEST(DispatcherTest, AStatementReadBeforeRunsAsTheFirstTime) {
  InterpreterHost host;
  auto run = [&host] {
    scriptPos = 0;
    return host.Try([] { DispatchCommandAtCursor(0); });
  };
  ASSERT_TRUE(host.SetScript("if %0 < 2 add %1,%0\n"));
  for (int32_t value : {0, 1, 1, 2}) {
    numVars[0] = value;
    ASSERT_TRUE(run());
    if (value < 2) {
      ASSERT_TRUE(host.Try([] { DispatchCommandAtCursor(0); }));
    }
  }
  EXPECT_EQ(numVars[1], 2);
  EXPECT_EQ(scriptPos, 20) << "a failed condition skips its line";
  *interpreterSeams.debugMode = 1;
  ASSERT_TRUE(run());
  EXPECT_EQ(hostRecord.debugLines, (std::vector<std::string>{Sjis("数字変数%0へアクセス：値2")}));
  *interpreterSeams.debugMode = 0;

  ASSERT_TRUE(host.SetScript("if %0 > 2 sub %2,%0\n"));
  numVars[0] = 3;
  ASSERT_TRUE(run());
  ASSERT_TRUE(host.Try([] { DispatchCommandAtCursor(0); }));
  EXPECT_EQ(numVars[1], 2);
  EXPECT_EQ(numVars[2], -3);
  ASSERT_TRUE(host.SetScript("if %0 > 2 & %0 < 3 sub %1,%0\n"));
  ASSERT_TRUE(run());
  ASSERT_TRUE(run());
  EXPECT_EQ(scriptPos, 29) << "a chain that fails skips the line every time";
}

}  // namespace
}  // namespace interpreter_test
