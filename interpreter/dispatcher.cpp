// The dispatcher: reset first, then the debug trace, user commands, the
// built-in table (define-only names hidden in the game) and the fallbacks.
#include "interpreter/dispatcher.h"

#include <cstring>
#include <string>

#include "core/error_captions.h"
#include "interpreter/call_stack.h"
#include "interpreter/command_table.h"
#include "interpreter/interpreter_loop.h"
#include "interpreter/labels.h"
#include "interpreter/script_buffer.h"
#include "interpreter/seams.h"
#include "interpreter/texts.h"

namespace {

bool CallUserCommand(const char* name) {
  for (StringQueue::Node* node = defsubList.head; node != defsubList.tail; node = node->next.get()) {
    if (node->item.Compare(name) != 0) continue;
    if (callStackDepth > kCallStackCapacity - 1) ReportError(kCaptionStackError, kDefsubStackOverflow);
    callStack[callStackDepth++] = scriptPos;
    JumpToLabel(name);
    return true;
  }
  return false;
}

// An unknown word that starts with v, dv or mv names a voice file.
bool PlayVoiceShorthand(const char* name) {
  std::string path = "voice\\";
  if (name[0] == 'v') {
    interpreterSeams.playVoiceWave((path + (name + 1) + ".wav").c_str());
    return true;
  }
  if (name[0] == 'd' && name[1] == 'v') {
    interpreterSeams.playVoiceDwave((path + (name + 2) + ".wav").c_str());
    return true;
  }
  if (name[0] == 'm' && name[1] == 'v') {
    interpreterSeams.playVoiceMp3((path + (name + 2) + ".mp3").c_str());
    return true;
  }
  return false;
}

// `builtIn` is FindCommand(name) when `resolved`, found here otherwise.
void Dispatch(const char* name, const CommandEntry* builtIn, bool resolved, int defineMode) {
  if (resetPending) {
    interpreterSeams.resetEngine();
    return;
  }
  if (*interpreterSeams.debugMode) interpreterSeams.traceCommand(name);
  if (name[0] == '_') {
    ++name;  // reaches the built-in even when a user command shares the name
  } else if (defsubList.count > 0 && CallUserCommand(name)) {
    return;
  }

  const CommandEntry* entry = resolved ? builtIn : FindCommand(name);
  if (entry != nullptr && (defineMode || !entry->defineOnly)) {
    if (entry->handler == nullptr) ReportErrorFormat(kCaptionCommandError, kCommandNotBuilt, name);
    runningCommand = entry->name;
    entry->handler();
    return;
  }
  if (PlayVoiceShorthand(name)) return;
  ReportErrorFormat(kCaptionSyntaxError, kUnknownCommand, name);
}

// Built-in words by script position: direct-mapped, a later word at a
// colliding position takes the slot over.
struct CommandSite {
  int32_t at = -1;
  int32_t behind = 0;  // the cursor after the word and its blanks
  uint32_t epoch = 0;
  const CommandEntry* entry = nullptr;
};
constexpr int32_t kCommandSites = 4096;
CommandSite commandSites[kCommandSites];

}  // namespace

const char* runningCommand = "";

void DispatchCommand(const char* name, int defineMode) { Dispatch(name, nullptr, false, defineMode); }

namespace {

// The first pass at a position: reads the word and learns its row. Out of
// line, so that the cached path below needs no stack frame of its own.
[[gnu::noinline]] void DispatchCommandWord(CommandSite& site, int32_t at, int defineMode) {
  char name[256];
  ReadCommandName(name);
  // Words with '_' keep the plain path, since their trace shows the '_'.
  const CommandEntry* entry = name[0] == '_' ? nullptr : FindCommand(name);
  if (entry != nullptr) site = {at, scriptPos, scriptCacheEpoch, entry};
  Dispatch(name, entry, name[0] != '_', defineMode);
}

}  // namespace

void DispatchCommandAtCursor(int defineMode) {
  SkipBlanks();
  const int32_t at = scriptPos;
  CommandSite& site = commandSites[at & (kCommandSites - 1)];
  if (site.at != at || site.epoch != scriptCacheEpoch) {
    DispatchCommandWord(site, at, defineMode);
    return;
  }
  scriptPos = site.behind;
  const CommandEntry* entry = site.entry;
  // What Dispatch would do when nothing stands between the word and its handler.
  if (!resetPending && !*interpreterSeams.debugMode && defsubList.count == 0 && entry->handler != nullptr &&
      (defineMode || !entry->defineOnly)) {
    runningCommand = entry->name;
    entry->handler();
    return;
  }
  Dispatch(entry->name, entry, true, defineMode);
}
