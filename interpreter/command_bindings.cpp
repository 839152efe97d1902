// The one list of the subsystems' command bindings: a subsystem that lands
// adds the name of its list here (see interpreter/command_table.h).
#include "interpreter/command_table.h"

extern const CommandBindings errorCommands;  // interpreter/error_commands.cpp
extern const CommandBindings shellCommands;  // shell/shell_commands.cpp

namespace {

const CommandBindings* const kSubsystemCommands[] = {
    &errorCommands,
    &shellCommands,
};

}  // namespace

void ApplyCommandBindings() {
  for (const CommandBindings* list : kSubsystemCommands) {
    for (const CommandBinding& binding : *list) BindCommandHandler(binding.name, binding.handler);
  }
}
