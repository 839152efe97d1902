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
#include "interpreter/texts.h"
#include "interpreter/variables.h"
#include "platform/encoding.h"

namespace {

// Text passed to displayText to show a click wait again (cursor kind 0) or a page wait (kind 1)
// once a gosub returns; see ResumeInterruptedWait.
constexpr const char* kResumeClickWait = "@";
constexpr const char* kResumePageWait = "\\";

// Default cells that returnResumeCells points at. They stay 0 unless something writes through
// those pointers, so by default a return shows no wait again.
int32_t noReturnedFromGosub = 0;
int32_t noClickCursorKind = 0;

// A loop frame ends in its negated body offset; every other frame ends in a
// script offset, which is positive.
bool LoopFrameOnTop() { return callStack[callStackDepth - 1] <= 0; }

// The return offset is pushed inside the callback given to JumpToLabelOperand. CheckGosubRoom runs
// first, so a full stack ends the run before anything is pushed.
void CommandGosub() {
  CheckGosubRoom();
  JumpToLabelOperand([] { callStack[callStackDepth++] = scriptPos; });
}

// Acts only when the returned flag is set. It clears the flag so a later return does not repeat
// the wait, then shows "@" for cursor kind 0 or "\" for kind 1. Any other kind shows nothing.
void ResumeInterruptedWait() {
  int32_t& returned = *returnResumeCells.returnedFromGosub;
  if (!returned) return;
  returned = 0;
  int32_t kind = *returnResumeCells.clickCursorKind;
  if (kind == 0) interpreterSeams.displayText(kResumeClickWait, 0);
  if (kind == 1) interpreterSeams.displayText(kResumePageWait, 0);
}

void CommandReturn() {
  // ReportError ends the run, so LoopFrameOnTop never reads callStack[-1].
  if (callStackDepth == 0) ReportError(kCaptionStackError, kReturnWithoutGosub);
  // Both forms refuse a loop frame: dropping one entry of it would leave
  // the other three behind as a corrupt frame.
  if (LoopFrameOnTop()) ReportError(kCaptionStackError, kReturnFromFor);
  // Anything other than a statement end after return is a label. The frame is dropped and
  // execution jumps to that label instead of the saved offset, and no interrupted wait is shown
  // again.
  int c = SkipBlanks();
  if (c != '\n' && c != ':' && c != ';' && c != '\0') {
    --callStackDepth;
    char label[256];
    ParseLabelArg(label);
    JumpToLabel(label);
    return;
  }
  // A plain return pops the caller's offset and continues from there.
  scriptPos = callStack[--callStackDepth];
  ResumeInterruptedWait();
}

void CommandNoreturn() {
  // Drops the top caller frame without jumping, so execution goes on after noreturn. Loop frames
  // are refused, as in return.
  if (callStackDepth == 0 || LoopFrameOnTop()) ReportError(kCaptionStackError, kNoreturnWithoutGosub);
  --callStackDepth;
}

void CommandDefsub() {
  char name[256];
  ReadCommandName(name);
  // Names that start with '_' are refused; any other name is added to defsubList.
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
  // Returned as a reference so that getparam and gettag can move the caller's saved offset past
  // what they consume.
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
  // For i% and s%, the caller must write a variable, and the variable's number, not its value,
  // goes into numVars[target]; a caller $12 stores 12. A string argument that starts with '*' is
  // kept as a label with its '*', e.g. "*start".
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
  // Walks its own targets and the caller's arguments in step, swapping scriptPos between ownPos
  // and callerPos around each read.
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
    // Stops at the first target with no comma after it. For each further target, a comma is also
    // read at the caller's position.
    if (SkipBlanks() != ',') break;
    ExpectComma();
    ownPos = scriptPos;
    scriptPos = callerPos;
    ExpectComma();
    callerPos = scriptPos;
    scriptPos = ownPos;
  }
  // The saved offset now points past the consumed arguments, so a plain return resumes after them.
  frame = callerPos;
}

bool EndsTagText(unsigned char c) { return c == '/' || c == ']' || c == '\0' || c == '\n'; }

void SkipBlanksAt(int32_t& pos) {
  while (ScriptByte(pos) == ' ' || ScriptByte(pos) == '\t') ++pos;
}

void CommandGettag() {
  // The text hook pushed this frame at the '[' of a tag, or at a line start for the pre-text hook.
  // In the second case every target gets "" or 0 and the frame is left as it was.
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
          // A Shift JIS lead byte is copied with its trail byte, so a trail byte equal to '/' or
          // ']' does not end the field.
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
      // Blanks and one separator byte are skipped before the next target. Example: for "[Alice/3]"
      // with gettag $1,%2, $1 gets "Alice", pos steps over '/', and %2 gets 3.
      unsigned char c = ScriptByte(pos);
      if (c == ']' || c == '\0' || c == '\n') {
        inTag = false;  // the remaining targets get empty texts and zeros
      } else {
        ++pos;
        SkipBlanksAt(pos);
      }
    }
  }
  // For a tag, the closing brackets are skipped and the frame is moved there, so return resumes
  // after the tag.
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
  // depth > capacity - 1 means depth >= capacity, so one free slot is needed.
  if (callStackDepth > kCallStackCapacity - 1) ReportError(kCaptionStackError, kGosubStackOverflow);
}

String textGosubLabel;
ReturnResumeCells returnResumeCells = {&noReturnedFromGosub, &noClickCursorKind};

extern const CommandBindings subroutineCommands = kSubroutineCommands;
