// Random scripts run with the message window's commands and the text engine
// bound: every display text, inline control, brace group, ruby group and
// window setting must end normally or in a reported script error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "core/input_flags.h"
#include "core/main_window.h"
#include "graphics/shared_surfaces.h"
#include "tests/interpreter/interpreter_host.h"
#include "tests/support/hidden_main_window.h"
#include "textwindow/text_window.h"
#include "textwindow/text_window_seams.h"

extern const CommandBindings controlFlowCommands;
extern const CommandBindings variableCommands;
extern const CommandBindings stringCommands;
extern const CommandBindings textWindowCommands;
extern const CommandBindings textEngineCommands;

namespace {

constexpr int64_t kPassLimit = 5000;
constexpr int kScreenWidth = 160;
constexpr int kScreenHeight = 120;

// One game folder and one hidden main window for the whole run.
void PrepareEngine() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  char pattern[] = "/tmp/ombrel_text_fuzz_XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  std::filesystem::current_path(pattern);
  test_support::OpenHiddenMainWindow(kScreenWidth, kScreenHeight);
  for (Sprite* s : {&displaySurface, &newSurface, &backgroundSurface, &tempSurface})
    s->CreateSurface(kScreenWidth, kScreenHeight, 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace interpreter_test;
  PrepareEngine();
  hostRecord = HostRecord{};
  ResetInterpreterState();
  InstallRecorders();
  hostRecord.passLimit = kPassLimit;
  BindTextWindowSeams();
  ApplyTextFullStartDefaults();
  RebuildTextLayer();
  ResetTextWindow();
  // Skip mode ends every wait at once, so no input is waited for.
  inputFlags.skipMode = 1;
  BindOnly({&controlFlowCommands, &variableCommands, &stringCommands, &textWindowCommands, &textEngineCommands});
  RunFuzzScript(data, size);
  return 0;
}
