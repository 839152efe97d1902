// The full start's choice step, chained behind what other subsystems bound.
#include "core/shell_seams.h"
#include "textwindow/choices.h"

namespace {

void (*previousFullStart)() = nullptr;

void FullStartWithChoices() {
  if (previousFullStart) previousFullStart();
  ApplyChoiceFullStartDefaults();
}

}  // namespace

void BindChoiceSeams() {
  ChainShellStep(shellSeams.applyFullStartDefaults, FullStartWithChoices, &previousFullStart);
}
