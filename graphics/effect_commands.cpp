// The effect commands of the script.
#include "interpreter/command_table.h"

namespace {

const CommandBinding kEffectCommands[] = {
    {"", nullptr},
};

}  // namespace

extern const CommandBindings effectCommands = std::span(kEffectCommands, 0);
