// errorsave: in the define block, asks every later error to write save slot
// 999 before it is shown.
#include "core/report_error.h"
#include "interpreter/command_table.h"
#include "interpreter/error_text.h"

namespace {

void CommandErrorSave() { errorSave = 1; }

const CommandBinding kErrorCommands[] = {
    {"errorsave", CommandErrorSave},
};

}  // namespace

extern const CommandBindings errorCommands = kErrorCommands;
