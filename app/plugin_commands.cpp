// The plug-in and launch commands: exec_dll, getret, shell and winexec.
#include <string>

#include "app/plugin_exec.h"
#include "app/plugin_launch.h"
#include "app/texts.h"
#include "core/error_captions.h"
#include "core/plugin_results.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/operands.h"
#include "interpreter/script_buffer.h"
#include "interpreter/variables.h"

namespace {

// The operand is passed whole; the name/parameter split happens in RunGeneralPlugin.
void CommandExecDll() {
  std::string operand;
  ReadStringExpr(operand);
  RunGeneralPlugin(operand);
}

// The target is %n (number), $n (string) or ?array element; any other lead character is a syntax
// error.
void CommandGetret() {
  int c = SkipBlanks();
  if (c != '%' && c != '?' && c != '$') ReportError(kCaptionSyntaxError, kBadGetretTarget);
  // Steps past the sigil so the number or array reference can be parsed.
  ++scriptPos;
  if (c == '?') {
    int32_t number;
    ArrayIndexList indices;
    ParseArrayRef(&number, &indices, kArrayRefElement);
    // An array element takes only the numeric result.
    SetArrayElement(number, indices, getretValue);
    return;
  }
  // The variable number is validated before it indexes strVars or numVars.
  int32_t number = CheckVariableNumber(ParseNumberArg());
  SkipBlanks();
  if (c == '$') {
    strVars[number].Assign(getretString);
    return;
  }
  numVars[number] = getretValue;
  // The new value is brought into the number variables' range.
  ClampAllNumVars();
}

void CommandShell() {
  std::string target;
  ReadStringExpr(target);
  OpenWithShell(target);
}

// Operands are command line, then wait; a non-zero wait blocks until the program reports.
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
