// The start-up check of the seam tables: each table's entries against the
// placeholders its defaults are made of.
#include "core/seam_check.h"

#include <cstdio>
#include <cstdlib>

#include "core/report_error.h"
#include "core/save_state_seams.h"
#include "graphics/compositor_seams.h"
#include "graphics/loader_seams.h"
#include "interpreter/seams.h"
#include "platform/process.h"
#include "textwindow/button_wait_seams.h"
#include "textwindow/wait_modes.h"

namespace {

// In release builds the check runs when this variable is set, whatever its value.
constexpr const char* kCheckVariable = "OMBREL_CHECK_SEAMS";

// Debug builds always check.
bool CheckWanted() {
#ifndef NDEBUG
  return true;
#else
  return std::getenv(kCheckVariable) != nullptr;
#endif
}

}  // namespace

// Gathers, table by table in a fixed order, the entries still equal to their placeholders, each
// tagged with the table name.
std::vector<std::string> UnboundSeams() {
  std::vector<std::string> unbound;
  AddPlaceholderEntries(unbound, "interpreterSeams", interpreterSeams, InterpreterSeamPlaceholders());
  AddPlaceholderEntries(unbound, "errorReportSeams", errorReportSeams, ErrorReportSeamPlaceholders());
  AddPlaceholderEntries(unbound, "compositorSeams", compositorSeams, CompositorSeamPlaceholders());
  AddPlaceholderEntries(unbound, "loaderSeams", loaderSeams, LoaderSeamPlaceholders());
  AddPlaceholderEntries(unbound, "saveStateSeams", saveStateSeams, SaveStateSeamPlaceholders());
  AddPlaceholderEntries(unbound, "buttonWaitSeams", buttonWaitSeams, ButtonWaitSeamPlaceholders());
  AddPlaceholderEntries(unbound, "clickWaitSeams", clickWaitSeams, ClickWaitSeamPlaceholders());
  return unbound;
}

// Prints every unbound entry to stderr, then exits with status 1; it only gives a useful answer
// after the binding functions have run.
void CheckSeamsBound() {
  if (!CheckWanted()) return;
  const std::vector<std::string> unbound = UnboundSeams();
  if (unbound.empty()) return;
  for (const std::string& entry : unbound) std::fprintf(stderr, "ombrel: seam not bound: %s\n", entry.c_str());
  platform::ExitProcess(1);
}
