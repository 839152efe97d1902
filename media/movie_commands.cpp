// The movie commands: avi, mpegplay, mpegplay2 and movie.
#include <string>

#include "core/error_captions.h"
#include "core/input_flags.h"
#include "core/main_window.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/filled_text.h"
#include "interpreter/script_buffer.h"
#include "interpreter/texts.h"
#include "interpreter/variable_targets.h"
#include "media/movies.h"
#include "platform/window.h"

namespace {

constexpr const char* kMpegplay2NeedsVar = FilledText<kFirstOperandNumVar, "mpegplay2">;

// The file and the clickable flag that the three plain players take.
int32_t ReadFileAndClickable(std::string& name) {
  // Operands come in script order: the file name string, a comma, then the clickable flag, which
  // is returned while the name comes back through `name`.
  ReadStringExpr(name);
  ExpectComma();
  return EvalNumExpr();
}

void CommandAvi() {
  std::string name;
  const int32_t clickable = ReadFileAndClickable(name);
  PlayAviMci(name, clickable);
}

void CommandMpegplay() {
  std::string name;
  const int32_t clickable = ReadFileAndClickable(name);
  PlayVideoDirectShow(name, clickable);
  // Clears any left click, including one that ended a clickable movie, so it does not carry over
  // into the script's next click check.
  inputFlags.leftClicked = 0;
}

void CommandMpegplay2() {
  // The target comes first, so the form is mpegplay2 variable, file, clickable.
  const int32_t target = ReadNumVarTarget(kCaptionSyntaxError, kMpegplay2NeedsVar);
  ExpectComma();
  std::string name;
  const int32_t clickable = ReadFileAndClickable(name);
  // The stored value is the player's result: 1 when played or skipped, 0 when the file cannot
  // play.
  StoreClamped(target, PlayVideoDirectShow(name, clickable));
}

void CommandMovie() {
  ExecMovieCommand();
  platform::UpdateWindow(mainWindow->window);
  inputFlags.leftClicked = 0;
}

// Script command names bound to their handlers, exported below as movieCommands.
const CommandBinding kMovieCommands[] = {
    {"avi", CommandAvi},
    {"mpegplay", CommandMpegplay},
    {"mpegplay2", CommandMpegplay2},
    {"movie", CommandMovie},
};

}  // namespace

extern const CommandBindings movieCommands = kMovieCommands;
