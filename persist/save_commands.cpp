// The save commands of scripts: savegame, savegame2, getsavestr, savetime,
// savetime2, savefileexist, saveon, saveoff, loadgame, loadgosub, globalon,
// kidokuskip, kidokumode, filelog, labellog and savedir.
#include <string>

#include "core/error_captions.h"
#include "core/plugin_results.h"
#include "graphics/image_load_settings.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/filled_text.h"
#include "interpreter/operands.h"
#include "interpreter/script_buffer.h"
#include "interpreter/texts.h"
#include "interpreter/variable_targets.h"
#include "interpreter/variables.h"
#include "persist/load_game.h"
#include "persist/name_log_files.h"
#include "persist/persistent_data.h"
#include "persist/read_marks.h"
#include "persist/save_points.h"
#include "platform/files.h"

namespace {

// Ordinals for operands 1 to 6, indexed by operand minus 1, so NumVarMessage accepts only operand
// numbers in that range; savetime2 asks for operand 6 at most.
constexpr const char* kOperandOrdinals[] = {kOrdinalOne, kOrdinalTwo, kOrdinalThree, kOrdinalFour, kOrdinalFive, kOrdinalSix};
constexpr const char* kGetsavestrNeedsStrVar = FilledText<kFirstOperandStrVar, "getsavestr">;

std::string NumVarMessage(const char* command, int operand) {
  return FillText(kNthOperandNumVar, {command, kOperandOrdinals[operand - 1]});
}

// Reads the numeric variable that receives a result; the message built for the command and operand
// goes to ReadNumVarTarget for use when the operand is not such a variable.
int32_t ReadNumVarOperand(const char* caption, const char* command, int operand) {
  return ReadNumVarTarget(caption, NumVarMessage(command, operand).c_str());
}

void CommandSavegame() { WriteSaveFile(EvalNumExpr()); }

// The text is stored after the slot's memory image as `"text"*`, which getsavestr reads back.
void CommandSavegame2() {
  const int32_t slot = EvalNumExpr();
  ExpectComma();
  std::string text;
  ReadStringExpr(text);
  SaveGameWithText(slot, text);
}

// The text savegame2 appended: after the last '"' before the closing `"*`.
void CommandGetsavestr() {
  // The target variable is read before the slot, matching the operand order `getsavestr
  // $var,slot`.
  const int32_t number = ReadStrVarTarget(kCaptionSyntaxError, kGetsavestrNeedsStrVar);
  ExpectComma();
  const int32_t slot = EvalNumExpr();
  // Failure is assumed (getretValue 1, an empty string) until the text is found, so every early
  // return leaves those values.
  getretValue = 1;
  strVars[number].Assign("");
  std::optional<std::string> bytes = platform::ReadFileBinary(SaveSlotPath(slot, "dat"), LargestSaveFile(CurrentBlockShape()));
  // At least 3 bytes ending in '*' are needed for the smallest suffix `""*`.
  if (!bytes || bytes->size() < 3 || bytes->back() != '*') return;
  // Searching back from size minus 3 skips the closing quote and '*'; for a file ending `"abc"*`
  // of size n it finds the quote at n-6, and the next quote at n-2 bounds the 3 bytes "abc".
  const size_t open = bytes->rfind('"', bytes->size() - 3);
  if (open == std::string::npos) return;
  const size_t close = bytes->find('"', open + 1);
  strVars[number].Assign(bytes->substr(open + 1, close - open - 1).c_str());
  getretValue = 0;
}

// savetime (month, day, hour, minute) and savetime2 (the year first).
void ReadSaveTime(const char* command, bool withYear) {
  // Operands 2 to 5 (or 2 to 6 with the year) are the numeric variables, read before the file's
  // time is looked up.
  const int32_t slot = EvalNumExpr();
  int32_t targets[5];
  const int count = withYear ? 5 : 4;
  for (int i = 0; i < count; ++i) {
    ExpectComma();
    targets[i] = ReadNumVarOperand(kCaptionSyntaxError, command, i + 2);
  }
  const int32_t* fields = withYear ? targets + 1 : targets;  // month, day, hour, minute
  std::optional<platform::LocalDateTime> time = platform::FileModifiedLocalTime(SaveSlotPath(slot, "dat"));
  // Without a slot file only the month variable is set to 0; the others keep their values.
  if (!time) {
    numVars[fields[0]] = 0;
    return;
  }
  // The year is stored as years since 1900.
  if (withYear) numVars[targets[0]] = time->year - 1900;
  numVars[fields[0]] = time->month;
  numVars[fields[1]] = time->day;
  numVars[fields[2]] = time->hour;
  numVars[fields[3]] = time->minute;
}

void CommandSavetime() { ReadSaveTime("savedate", false); }
void CommandSavetime2() { ReadSaveTime("savedate2", true); }

void CommandSavefileexist() {
  const int32_t number = ReadNumVarOperand(kCaptionError, "savefileexist", 1);
  ExpectComma();
  // The slot expression is evaluated after the target variable is read, as the operands appear.
  numVars[number] = platform::FileExists(SaveSlotPath(EvalNumExpr(), "dat")) ? 1 : 0;
}

void CommandSaveon() { savePoints.saveEnabled = 1; }
void CommandSaveoff() { savePoints.saveEnabled = 0; }

void CommandLoadgame() {
  // gameLoaded is set only when LoadGame reports success; a failed load leaves it unchanged.
  if (LoadGame(EvalNumExpr())) gameLoaded = 1;
}

void CommandLoadgosub() {
  char label[256];
  ParseLabelArg(label);
  loadGosub.loadGosubLabel = label;
  loadGosub.loadGosubOn = 1;
}

void CommandGlobalon() { globalOn = 1; }
// InitReadFlags writes the current marks first, then makes a zeroed block sized by scriptLength
// and fills it from the file.
void CommandKidokuskip() { InitReadFlags(scriptLength); }
// Any nonzero value turns read-only skipping on as 1.
void CommandKidokumode() { skipReadOnly = EvalNumExpr() != 0 ? 1 : 0; }
void CommandFilelog() { fileLogOn = 1; }
void CommandLabellog() { nameLogFiles.labelLogOn = 1; }

void CommandSavedir() {
  std::string folder;
  ReadStringExpr(folder);
  SetSaveFolder(folder);
}

// Name-to-handler table, exported below as saveCommands for the dispatcher.
const CommandBinding kSaveCommands[] = {
    {"savegame", CommandSavegame},       {"savegame2", CommandSavegame2},   {"getsavestr", CommandGetsavestr},
    {"savetime", CommandSavetime},       {"savetime2", CommandSavetime2},   {"savefileexist", CommandSavefileexist},
    {"saveon", CommandSaveon},           {"saveoff", CommandSaveoff},       {"loadgame", CommandLoadgame},
    {"loadgosub", CommandLoadgosub},     {"globalon", CommandGlobalon},     {"kidokuskip", CommandKidokuskip},
    {"kidokumode", CommandKidokumode},   {"filelog", CommandFilelog},       {"labellog", CommandLabellog},
    {"savedir", CommandSavedir},
};

}  // namespace

extern const CommandBindings saveCommands = kSaveCommands;
