// The scene commands of the script.
#include "interpreter/command_table.h"

namespace {

const CommandBinding kSceneCommands[] = {
    {"", nullptr},
};

}  // namespace

extern const CommandBindings sceneCommands = std::span(kSceneCommands, 0);
