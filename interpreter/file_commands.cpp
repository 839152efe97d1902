// The file commands of scripts: the CSV file (csvopen, csvread, csveof,
// csvwrite, csvclose), readfile, filecreate, fileremove, fileexist, getreg, getini.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "archive/archive_lookup.h"
#include "archive/archive_settings.h"
#include "archive/extraction.h"
#include "archive/temp_copy.h"
#include "core/error_captions.h"
#include "core/plugin_results.h"
#include "interpreter/command_table.h"
#include "interpreter/csv_file.h"
#include "interpreter/expressions.h"
#include "interpreter/filled_text.h"
#include "interpreter/operands.h"
#include "interpreter/profile_reader.h"
#include "interpreter/script_buffer.h"
#include "interpreter/texts.h"
#include "interpreter/variable_targets.h"
#include "interpreter/variables.h"
#include "platform/files.h"

namespace {

// Messages built at compile time from table patterns, with the command's name filled in.
constexpr const char* kCsveofNeedsNumVar = FilledText<kFirstOperandNumVar, "csveof">;
constexpr const char* kReadfileNeedsStrVar = FilledText<kFirstOperandStrVar, "readfile">;
constexpr const char* kFileexistNeedsNumVar = FilledText<kFirstOperandNumVar, "fileexist">;
constexpr const char* kGetregNeedsStrVar = FilledText<kFirstOperandStrVar, "getreg">;
constexpr const char* kGetiniNeedsStrVar = FilledText<kFirstOperandStrVar, "getini">;

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// A `%` or `$` target: the variable number after the sigil, or an error.
bool NextOperandFollows() {
  // Takes one comma after blanks. csvread and csvwrite loop on this, so their operand lists end at
  // the first byte that is not a comma.
  if (SkipBlanks() != ',') return false;
  ++scriptPos;
  return true;
}

void CommandCsvopen() {
  std::string name, mode;
  ReadStringExpr(name);
  ExpectComma();
  ReadStringExpr(mode);
  OpenCsvFile(name, mode);
}

void CommandCsvclose() { CloseCsvFile(); }

void CommandCsvread() {
  RequireCsvFile();
  getretValue = 0;
  do {
    int c = SkipBlanks();
    // The sigil picks the variable kind and also tells ReadCsvField whether a number field is
    // wanted.
    if (c != '$' && c != '%') ReportError(kCaptionError, kBadCsvReadTarget);
    ++scriptPos;
    int32_t number = CheckVariableNumber(ParseNumberArg());
    std::string field = ReadCsvField(c == '%');
    if (c == '$') {
      strVars[number].Assign(field.c_str());
    } else {
      // An empty field gives 0. Otherwise atoi reads the leading digits, so "12abc" gives 12 and
      // "abc" gives 0.
      numVars[number] = field.empty() ? 0 : std::atoi(field.c_str());
    }
  } while (NextOperandFollows());
  // Clamps once, after every target has been assigned.
  ClampAllNumVars();
}

void CommandCsveof() {
  // The target is read before the file is checked, so a bad operand is reported even with no file
  // open.
  int32_t number = ReadNumVarTarget(kCaptionSyntaxError, kCsveofNeedsNumVar);
  RequireCsvFile();
  numVars[number] = CsvAtEnd();
  ClampAllNumVars();
}

void CommandCsvwrite() {
  RequireCsvFile();
  BeginCsvLine();
  bool first = true;
  do {
    // A separator goes before each operand but the first.
    if (!first) WriteCsvSeparator();
    first = false;
    int c = SkipBlanks();
    // The first byte picks the operand kind. '%', a sign or a digit gives a numeric expression
    // written in decimal. '"' or '$' gives a string expression.
    if (c == '%' || c == '+' || c == '-' || IsDigit(c)) {
      WriteCsvText(std::to_string(EvalNumExpr()));
    } else if (c == '"' || c == '$') {
      std::string text;
      ReadStringExpr(text);
      WriteCsvText(text);
    } else {
      char name[256];
      ReadCommandName(name);
      // A bare name is tried as a string alias first, then as a numeric alias. An empty name skips
      // both lookups and reaches the error.
      if (const String* text = name[0] ? FindStrAlias(name) : nullptr) {
        WriteCsvText(text->c_str());
      } else if (const int32_t* value = name[0] ? FindNumAlias(name) : nullptr) {
        WriteCsvText(std::to_string(*value));
      } else {
        ReportError(kCaptionError, kBadCsvWriteOperand);
      }
    }
  } while (NextOperandFollows());
}

void CommandReadfile() {
  int32_t number = ReadStrVarTarget(kCaptionSyntaxError, kReadfileNeedsStrVar);
  ExpectComma();
  std::string name;
  ReadStringExpr(name);
  std::optional<std::string> bytes;
  // A file on disk is read directly. Any other name is extracted to a temporary copy, which is
  // read whole and then removed.
  if (platform::FileExists(name)) {
    // One byte past the longest value tells a file too long for it.
    bytes = platform::ReadFileBinary(name, kMaxStringValueBytes + 1);
  } else {
    std::string copy = name;
    if (!ExtractToTempFile(copy)) return;  // no copy: the variable keeps its text
    std::ifstream in(copy, std::ios::binary);
    if (in) bytes.emplace(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    RemoveTempCopy(copy);
  }
  // The text ends at the file's first zero byte.
  if (bytes) CheckStringValueLength(std::strlen(bytes->c_str()));
  // With no bytes read, the variable becomes empty rather than keeping its text.
  strVars[number].Assign(bytes ? bytes->c_str() : "");
}

void CommandFilecreate() {
  std::string name;
  ReadStringExpr(name);
  // Mode "w" empties an existing file. The handle is closed at once, and a failure to open is
  // silent.
  if (FILE* file = platform::OpenFile(name, "w")) std::fclose(file);
}

void CommandFileremove() {
  std::string name;
  ReadStringExpr(name);
  // The result of the removal is not checked.
  platform::RemoveFile(name);
}

void CommandFileexist() {
  int32_t number = ReadNumVarTarget(kCaptionError, kFileexistNeedsNumVar);
  ExpectComma();
  std::string name;
  ReadStringExpr(name);
  ArchiveEntryLocation at;
  // The disk is checked first. The archives are searched only while archivesOn is set, and an
  // entry counts as found for any index of 0 or more.
  bool found = platform::FileExists(name) || (archivesOn && FindArchiveEntry(name, &at) >= 0);
  numVars[number] = found ? 1 : 0;
}

void CommandGetreg() {
  int32_t number = ReadStrVarTargetExpr(kCaptionSyntaxError, kGetregNeedsStrVar);
  ExpectComma();
  std::string keyPath, valueName;
  ReadStringExpr(keyPath);
  ExpectComma();
  ReadStringExpr(valueName);
  // The variable takes whatever string the lookup returns for the key path and value name.
  strVars[number].Assign(ReadUserRegistryString(keyPath, valueName).c_str());
}

void CommandGetini() {
  int32_t number = ReadStrVarTarget(kCaptionSyntaxError, kGetiniNeedsStrVar);
  ExpectComma();
  std::string file, section, key;
  ReadStringExpr(file);
  ExpectComma();
  ReadStringExpr(section);
  ExpectComma();
  ReadStringExpr(key);
  // Operands come in the order file, section, key.
  strVars[number].Assign(ReadProfileString(file, section, key).c_str());
}

// Binds each script command name to its handler. The table is exported as fileCommands below.
const CommandBinding kFileCommands[] = {
    {"csvopen", CommandCsvopen},     {"csvclose", CommandCsvclose},     {"csvread", CommandCsvread},
    {"csveof", CommandCsveof},       {"csvwrite", CommandCsvwrite},     {"readfile", CommandReadfile},
    {"filecreate", CommandFilecreate}, {"fileremove", CommandFileremove}, {"fileexist", CommandFileexist},
    {"getreg", CommandGetreg},       {"getini", CommandGetini},
};

}  // namespace

extern const CommandBindings fileCommands = kFileCommands;
