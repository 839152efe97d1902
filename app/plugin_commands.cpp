// The plug-in and launch commands: exec_dll, getret, shell and winexec.
#include <string>

#include "app/plugin_exec.h"
#include "app/plugin_launch.h"
#include "core/error_captions.h"
#include "core/plugin_results.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/operands.h"
#include "interpreter/script_buffer.h"
#include "interpreter/variables.h"

namespace {

// getretの第一引数は数字／文字変数／配列です。
constexpr const char* kBadGetretTarget =
    "getret\x82\xcc\x91\xe6\x88\xea\x88\xf8\x90\x94\x82\xcd\x90\x94\x8e\x9a\x81\x5e\x95\xb6\x8e\x9a\x95\xcf\x90\x94"
    "\x81\x5e\x94\x7a\x97\xf1\x82\xc5\x82\xb7\x81\x42";

void CommandExecDll() {
  std::string operand;
  ReadStringExpr(operand);
  RunGeneralPlugin(operand);
}

void CommandGetret() {
  int c = SkipBlanks();
  if (c != '%' && c != '?' && c != '$') ReportError(kCaptionSyntaxError, kBadGetretTarget);
  ++scriptPos;
  if (c == '?') {
    int32_t number;
    ArrayIndexList indices;
    ParseArrayRef(&number, &indices, kArrayRefElement);
    SetArrayElement(number, indices, getretValue);
    return;
  }
  int32_t number = CheckVariableNumber(ParseNumberArg());
  SkipBlanks();
  if (c == '$') {
    strVars[number].Assign(getretString);
    return;
  }
  numVars[number] = getretValue;
  ClampAllNumVars();
}

void CommandShell() {
  std::string target;
  ReadStringExpr(target);
  OpenWithShell(target);
}

void CommandWinexec() {
  std::string commandLine;
  ReadStringExpr(commandLine);
  ExpectComma();
  int32_t wait = EvalNumExpr();
  RunProgram(commandLine, wait);
}

const CommandBinding kPluginCommands[] = {
    {"exec_dll", CommandExecDll},
    {"getret", CommandGetret},
    {"shell", CommandShell},
    {"winexec", CommandWinexec},
};

}  // namespace

extern const CommandBindings pluginCommands = kPluginCommands;
