// The archive commands: oma, om2, om3 (archives on, with their lead bytes),
// omadir and addomadir (archive folders) and arc (extractor rows).
#include <string>

#include "archive/archive_settings.h"
#include "archive/extraction.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"

namespace {

void CommandOma() { SwitchArchivesOn(0); }
void CommandOm2() { SwitchArchivesOn(1); }
void CommandOm3() { SwitchArchivesOn(2); }

void CommandOmadir() {
  std::string folder;
  ReadStringExpr(folder);
  archiveDir = StripTrailingBackslash(folder);
}

void CommandAddomadir() {
  std::string folder;
  ReadStringExpr(folder);
  archiveDir2 = StripTrailingBackslash(folder);
}

void CommandArc() {
  std::string row;
  ReadStringExpr(row);
  AddExtractorRow(row);
}

const CommandBinding kArchiveCommands[] = {
    {"oma", CommandOma},       {"om2", CommandOm2},           {"om3", CommandOm3},
    {"omadir", CommandOmadir}, {"addomadir", CommandAddomadir}, {"arc", CommandArc},
};

}  // namespace

extern const CommandBindings archiveCommands = kArchiveCommands;
