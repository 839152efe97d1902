// The built-in command vocabulary: all 444 names, each with its define-only
// flag, the subsystem that owns it and the handler that runs it.
//
// Binding: a subsystem never edits this table. It lists its handlers in its
// own `<folder>/<x>_commands.cpp` as
//     const CommandBinding kSoundCommands[] = {{"bgm", CommandBgm}, ...};
//     extern const CommandBindings soundCommands = kSoundCommands;
// and adds one line naming `soundCommands` to interpreter/command_bindings.cpp.
// The bindings are applied when the table is first used. A command reads its
// own operands at the script cursor, so a handler takes no arguments. A name
// whose handler is not bound yet reports that it is not built.
#pragma once

#include <cstdint>
#include <span>

using CommandHandler = void (*)();

enum class Subsystem : uint8_t {
  kInterpreter = 1,
  kShell = 2,
  kArchive = 3,
  kGraphics = 4,
  kTextWindow = 5,
  kPersist = 6,
  kMedia = 7,
};

struct CommandEntry {
  const char* name;
  bool defineOnly;  // visible only while the define block runs
  Subsystem owner;
  CommandHandler handler;  // null until the owner binds it
};

struct CommandBinding {
  const char* name;
  CommandHandler handler;
};
using CommandBindings = std::span<const CommandBinding>;

inline constexpr int kCommandCount = 444;
extern CommandEntry commandTable[kCommandCount];

// The entry of that exact name (define-only entries included), or null.
const CommandEntry* FindCommand(const char* name);
// Binds one handler; false when the name is not in the table.
bool BindCommandHandler(const char* name, CommandHandler handler);
// Drops every binding and applies the subsystems' lists again.
void RebindAllCommands();
