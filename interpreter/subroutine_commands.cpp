// gosub, return and noreturn, user commands (defsub, getparam), the text
// hooks (textgosub, pretextgosub) and gettag, which reads a hooked tag.
#include "interpreter/subroutine_commands.h"

#include <cstring>
#include <string>

#include "core/error_captions.h"
#include "interpreter/call_stack.h"
#include "interpreter/command_table.h"
#include "interpreter/dispatcher.h"
#include "interpreter/expressions.h"
#include "interpreter/interpreter_loop.h"
#include "interpreter/labels.h"
#include "interpreter/operands.h"
#include "interpreter/script_buffer.h"
#include "interpreter/seams.h"
#include "interpreter/variables.h"
#include "platform/encoding.h"

namespace {

constexpr const char* kGosubStackOverflow =
    "gosub\x95\xB6\x82\xCC\x82\xB9\x82\xA2\x82\xC5\x83X\x83^\x83" "b\x83N\x82\xAA\x88\xEC\x82\xEA\x82\xDC\x82\xB5\x82"
    "\xBD\x81" "B";  // gosub文のせいでスタックが溢れました。
constexpr const char* kReturnWithoutGosub =
    "return\x82\xC6gosub\x95\xB6\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x91\xCE\x89\x9E\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82"
    "\xB9\x82\xF1\x81" "B";  // returnとgosub文が正しく対応していません。
constexpr const char* kReturnFromFor =
    "\x82\xA8\x82\xBB\x82\xE7\x82\xAD" "for\x95\xB6\x92\x86\x82\xA9\x82\xE7return\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82"
    "\xB7\x81" "Bfor\x95\xB6\x92\x86\x82\xA9\x82\xE7return\x82\xC5\x83\x8B\x81[\x83v\x82\xCC\x8AO\x82\xC9\x8Fo\x82\xC8"
    "\x82\xA2\x82\xE6\x82\xA4\x82\xC9\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81"
    "B";  // おそらくfor文中からreturnしています。for文中からreturnでループの外に出ないようにしてください。
constexpr const char* kNoreturnWithoutGosub =
    "noreturn\x82\xC6gosub\x95\xB6\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x91\xCE\x89\x9E\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82"
    "\xB9\x82\xF1\x81" "B";  // noreturnとgosub文が正しく対応していません。
constexpr const char* kDefsubUnderscore =
    "defsub\x83T\x83u\x83\x8B\x81[\x83`\x83\x93\x82\xCC\x88\xEA\x95\xB6\x8E\x9A\x96\xDA\x82\xC9_\x82\xCD\x8Eg\x82\xA6"
    "\x82\xDC\x82\xB9\x82\xF1\x81" "B";  // defsubサブルーチンの一文字目に_は使えません。
constexpr const char* kNumVarExpected =
    "\x90\x94\x8E\x9A\x95\xCF\x90\x94\x82\xAA\x82\xA0\x82\xE9\x82\xD7\x82\xAB\x82\xC6\x82\xB1\x82\xEB\x82\xC5\x90\x94"
    "\x8E\x9A\x95\xCF\x90\x94\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";  // 数字変数があるべきところで数字変数がありません
constexpr const char* kStrVarExpected =
    "\x95\xB6\x8E\x9A\x95\xCF\x90\x94\x82\xAA\x82\xA0\x82\xE9\x82\xD7\x82\xAB\x82\xC6\x82\xB1\x82\xEB\x82\xC5\x90\x94"
    "\x8E\x9A\x95\xCF\x90\x94\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";  // 文字変数があるべきところで数字変数がありません
constexpr const char* kBadGetparamTarget =
    "getparam\x8Ew\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "B";  // getparam指定が間違っています。
constexpr const char* kBadGettagTarget =
    "gettag\x8Ew\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "B";  // gettag指定が間違っています。
constexpr const char* kGetparamOutsideCall =
    "getparam\x82\xC6" "defsub\x96\xBD\x97\xDF\x82\xCC\x8C\xC4\x82\xD1\x8Fo\x82\xB5\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x91"
    "\xCE\x89\x9E\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81" "B";  // getparamとdefsub命令の呼び出しが正しく対応していません。
constexpr const char* kGettagOutsideHook =
    "gettag\x82\xC6pretextgosub\x82\xCC\x8C\xC4\x82\xD1\x8Fo\x82\xB5\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x91\xCE\x89\x9E"
    "\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81" "B";  // gettagとpretextgosubの呼び出しが正しく対応していません。

constexpr const char* kResumeClickWait = "@";
constexpr const char* kResumePageWait = "\\";

int32_t noReturnedFromGosub = 0;
int32_t noClickCursorKind = 0;

// A loop frame ends in its negated body offset; every other frame ends in a
// script offset, which is positive.
bool LoopFrameOnTop() { return callStack[callStackDepth - 1] <= 0; }

void CommandGosub() {
  CheckGosubRoom();
  JumpToLabelOperand([] { callStack[callStackDepth++] = scriptPos; });
}

void ResumeInterruptedWait() {
  int32_t& returned = *returnResumeCells.returnedFromGosub;
  if (!returned) return;
  returned = 0;
  int32_t kind = *returnResumeCells.clickCursorKind;
  if (kind == 0) interpreterSeams.displayText(kResumeClickWait, 0);
  if (kind == 1) interpreterSeams.displayText(kResumePageWait, 0);
}

void CommandReturn() {
  if (callStackDepth == 0) ReportError(kCaptionStackError, kReturnWithoutGosub);
  // Both forms refuse a loop frame: dropping one entry of it would leave
  // the other three behind as a corrupt frame.
  if (LoopFrameOnTop()) ReportError(kCaptionStackError, kReturnFromFor);
  int c = SkipBlanks();
  if (c != '\n' && c != ':' && c != ';' && c != '\0') {
    --callStackDepth;
    char label[256];
    ParseLabelArg(label);
    JumpToLabel(label);
    return;
  }
  scriptPos = callStack[--callStackDepth];
  ResumeInterruptedWait();
}

void CommandNoreturn() {
  if (callStackDepth == 0 || LoopFrameOnTop()) ReportError(kCaptionStackError, kNoreturnWithoutGosub);
  --callStackDepth;
}

void CommandDefsub() {
  char name[256];
  ReadCommandName(name);
  if (name[0] == '_') ReportError(kCaptionError, kDefsubUnderscore);
  defsubList.Push(name);
}

void CommandTextgosub() {
  char label[256];
  ParseLabelArg(label);
  textGosubLabel.Assign(label);
  textGosubOn = 1;
}

void CommandPretextgosub() {
  char label[256];
  ParseLabelArg(label);
  preTextGosubLabel.Assign(label);
  preTextGosubOn = 1;
}

// The position a caller frame holds; a loop frame or none at all is refused.
int32_t& CallerFrame(const char* message) {
  if (callStackDepth == 0 || LoopFrameOnTop()) ReportError(kCaptionStackError, message);
  return callStack[callStackDepth - 1];
}

enum class ParamKind { kNumber, kString, kNumVarRef, kStrVarRef };

ParamKind ReadGetparamKind() {
  unsigned char c = static_cast<unsigned char>(SkipBlanks());
  if (c == 'I' || c == 'S') c = static_cast<unsigned char>(c - 'A' + 'a');
  if (c == '%') return ParamKind::kNumber;
  if (c == '$') return ParamKind::kString;
  if ((c == 'i' || c == 's') && ScriptByte(scriptPos + 1) == '%') {
    ++scriptPos;
    return c == 'i' ? ParamKind::kNumVarRef : ParamKind::kStrVarRef;
  }
  ReportError(kCaptionError, kBadGetparamTarget);
}

// Reads one argument at the caller's position into variable `target`.
void ReadCallerArgument(ParamKind kind, int32_t target) {
  switch (kind) {
    case ParamKind::kNumber:
      numVars[target] = EvalNumExpr();
      return;
    case ParamKind::kString: {
      std::string value;
      if (SkipBlanks() == '*') {
        char label[256];
        ParseLabelArg(label);
        value = std::string("*") + label;
      } else {
        ReadStringExpr(value);
      }
      strVars[target].Assign(value.c_str());
      return;
    }
    case ParamKind::kNumVarRef:
    case ParamKind::kStrVarRef: {
      bool number = kind == ParamKind::kNumVarRef;
      if (SkipBlanks() != (number ? '%' : '$')) ReportError(kCaptionError, number ? kNumVarExpected : kStrVarExpected);
      ++scriptPos;
      numVars[target] = CheckVariableNumber(ParseNumberArg());
      return;
    }
  }
}

void CommandGetparam() {
  int32_t& frame = CallerFrame(kGetparamOutsideCall);
  int32_t callerPos = frame;
  for (;;) {
    ParamKind kind = ReadGetparamKind();
    ++scriptPos;  // the '%' or '$' of the target
    int32_t target = CheckVariableNumber(ParseNumberArg());
    int32_t ownPos = scriptPos;
    scriptPos = callerPos;
    ReadCallerArgument(kind, target);
    callerPos = scriptPos;
    scriptPos = ownPos;
    if (SkipBlanks() != ',') break;
    ExpectComma();
    ownPos = scriptPos;
    scriptPos = callerPos;
    ExpectComma();
    callerPos = scriptPos;
    scriptPos = ownPos;
  }
  frame = callerPos;
}

bool EndsTagText(unsigned char c) { return c == '/' || c == ']' || c == '\0' || c == '\n'; }

void SkipBlanksAt(int32_t& pos) {
  while (ScriptByte(pos) == ' ' || ScriptByte(pos) == '\t') ++pos;
}

void CommandGettag() {
  int32_t& frame = CallerFrame(kGettagOutsideHook);
  int32_t pos = frame;
  bool inTag = ScriptByte(pos) == '[';
  if (inTag) ++pos;
  for (;;) {
    unsigned char kind = static_cast<unsigned char>(SkipBlanks());
    if (kind != '$' && kind != '%') ReportError(kCaptionError, kBadGettagTarget);
    ++scriptPos;
    int32_t target = CheckVariableNumber(ParseNumberArg());
    if (kind == '$') {
      std::string text;
      if (inTag) {
        SkipBlanksAt(pos);
        while (!EndsTagText(ScriptByte(pos))) {
          bool pair = platform::IsSjisLeadByte(ScriptByte(pos)) && ScriptByte(pos + 1) != '\0' &&
                      ScriptByte(pos + 1) != '\n';
          text.append(scriptBuffer + pos, pair ? 2 : 1);
          pos += pair ? 2 : 1;
        }
      }
      strVars[target].Assign(text.c_str());
    } else if (inTag) {
      int32_t ownPos = scriptPos;
      scriptPos = pos;
      numVars[target] = ParseNumberArg();
      pos = scriptPos;
      scriptPos = ownPos;
    } else {
      numVars[target] = 0;
    }
    if (SkipBlanks() != ',') break;
    ExpectComma();
    if (inTag) {
      SkipBlanksAt(pos);
      unsigned char c = ScriptByte(pos);
      if (c == ']' || c == '\0' || c == '\n') {
        inTag = false;  // the remaining targets get empty texts and zeros
      } else {
        ++pos;
        SkipBlanksAt(pos);
      }
    }
  }
  if (ScriptByte(frame) == '[') {
    while (ScriptByte(pos) == ']') ++pos;
    frame = pos;
  }
}

const CommandBinding kSubroutineCommands[] = {
    {"gosub", CommandGosub},       {"return", CommandReturn},       {"noreturn", CommandNoreturn},
    {"defsub", CommandDefsub},     {"getparam", CommandGetparam},   {"gettag", CommandGettag},
    {"textgosub", CommandTextgosub}, {"pretextgosub", CommandPretextgosub},
};

}  // namespace

void CheckGosubRoom() {
  if (callStackDepth > kCallStackCapacity - 1) ReportError(kCaptionStackError, kGosubStackOverflow);
}

String textGosubLabel;
ReturnResumeCells returnResumeCells = {&noReturnedFromGosub, &noClickCursorKind};

extern const CommandBindings subroutineCommands = kSubroutineCommands;
