// exec_dll with a test plug-in: the name/parameter split, the getret
// results written (or kept), the repaint request and the bad-name error.
#include "app/plugin_exec.h"

#include <gtest/gtest.h>

#include <string>

#include "core/dll_cache.h"
#include "core/main_window.h"
#include "core/plugin_results.h"
#include "tests/interpreter/interpreter_host.h"
#include "tests/plugins/test_plugins.h"

namespace {

using interpreter_test::InterpreterHost;
using interpreter_test::Sjis;

TEST(PluginExec, OperandSplitsAtTheFirstSlash) {
  struct Case {
    const char* operand;
    const char* name;
    const char* parameters;
  };
  const Case cases[] = {{"plug.dll/a/b", "plug.dll", "a/b"},
                        {"plug.dll", "plug.dll", ""},
                        {"plug.dll/", "plug.dll", ""},
                        {"/x", "", "x"}};
  for (const Case& c : cases) {
    GeneralPluginCall call = SplitGeneralPluginOperand(c.operand);
    EXPECT_EQ(call.dllName, c.name) << c.operand;
    EXPECT_EQ(call.parameters, c.parameters) << c.operand;
  }
}

TEST(PluginExec, CallsThePluginWithTheGetretResults) {
  InterpreterHost host;
  ASSERT_TRUE(InstallTestPlugin("general_plugin", "exectest.so")) << "build the test plug-ins in tests/plugins";
  using Text = const char* (*)();
  auto lastParameters = reinterpret_cast<Text>(GetPluginProc("exectest.dll", "TestLastParameters"));
  ASSERT_NE(lastParameters, nullptr);

  ASSERT_TRUE(host.Try([] { RunGeneralPlugin("exectest.dll/2:42:hello"); }));
  EXPECT_EQ(std::string(lastParameters()), "2:42:hello");
  EXPECT_EQ(getretValue, 42);
  EXPECT_EQ(std::string(getretString), "hello");
  EXPECT_EQ(pluginPaintBusy, 0);

  // Without a slash the parameter text is empty, and a plug-in that writes
  // nothing leaves the previous results.
  ASSERT_TRUE(host.Try([] { RunGeneralPlugin("exectest.dll"); }));
  EXPECT_EQ(std::string(lastParameters()), "");
  EXPECT_EQ(getretValue, 42);
  EXPECT_EQ(std::string(getretString), "hello");
}

TEST(PluginExec, MissingLibraryEntryOrOverlongNameIsAnError) {
  InterpreterHost host;
  ASSERT_TRUE(InstallTestPlugin("extractor_plugin", "noentry.so"));
  const std::string longName = std::string(300, 'a') + ".dll/x";
  for (const std::string& operand : {std::string("absent.dll/x"), std::string("noentry.dll"), longName}) {
    EXPECT_FALSE(host.Try([&] { RunGeneralPlugin(operand); })) << operand.substr(0, 20);
    EXPECT_EQ(host.ErrorMessage(), Sjis("exec_dllへのDLL指定が不正です"));
    EXPECT_EQ(host.ErrorCaption(), Sjis("エラー"));
  }
  processExitStatus = 0;  // the reported errors set the failure exit status
}

}  // namespace
