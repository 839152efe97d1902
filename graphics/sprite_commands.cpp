// The sprite commands of the script.
#include "interpreter/command_table.h"

namespace {

const CommandBinding kSpriteCommands[] = {
    {"", nullptr},
};

}  // namespace

extern const CommandBindings spriteCommands = std::span(kSpriteCommands, 0);
