// exec_dll and getret as a script uses them: the results reach a numeric
// variable (clamped), a string variable or an array element.
#include <gtest/gtest.h>

#include "core/main_window.h"
#include "core/plugin_results.h"
#include "tests/interpreter/interpreter_host.h"
#include "tests/plugins/test_plugins.h"

extern const CommandBindings pluginCommands;

namespace {

using interpreter_test::InterpreterHost;
using interpreter_test::Sjis;

class PluginCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const CommandBinding& b : pluginCommands) BindCommandHandler(b.name, b.handler);
    BindCommandHandler("end", [] { quitRequested = 1; });
  }
  // A reported error leaves the failure exit status behind for later tests.
  void TearDown() override { processExitStatus = 0; }
  bool RunGame(const std::string& body) {
    EXPECT_TRUE(host.SetScript("*start\n" + body + "\nend\n")) << host.ErrorMessage();
    quitRequested = 0;
    return host.Run(0);
  }
  InterpreterHost host;
};

TEST_F(PluginCommands, GetretAfterExecDll) {
  ASSERT_TRUE(InstallTestPlugin("general_plugin", "cmdplug.so")) << "build the test plug-ins in tests/plugins";
  ArrayIndexList maxima;
  maxima.count = 1;
  maxima.values[0] = 3;
  DeclareArray(7, maxima);
  SetIntLimit(2, 0, 10);
  ASSERT_TRUE(RunGame("exec_dll \"cmdplug.dll/0:77:\"+\"text\"\ngetret %1\ngetret %2\ngetret $3\ngetret ?7[2]"))
      << host.ErrorMessage();
  EXPECT_EQ(numVars[1], 77);
  EXPECT_EQ(numVars[2], 10) << "intlimit applies";
  EXPECT_STREQ(strVars[3].c_str(), "text");
  ArrayIndexList at;
  at.count = 1;
  at.values[0] = 2;
  EXPECT_EQ(ReadArrayElement(7, at), 77);
}

TEST_F(PluginCommands, GetretNeedsAVariableTarget) {
  EXPECT_FALSE(RunGame("getret 5"));
  EXPECT_EQ(host.ErrorCaption(), Sjis("構文エラー"));
  EXPECT_EQ(host.ErrorMessage(), Sjis("getretの第一引数は数字／文字変数／配列です。"));
}

}  // namespace
