// Random scripts run with the picture commands bound (sprites, scenes,
// effects, overlays, drawing) next to the interpreter's own: every input must end normally or in
// a reported script error, whatever numbers, names and effects it gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/main_window.h"
#include "fuzz/private_folder.h"
#include "graphics/layer_state.h"
#include "graphics/multiply_table.h"
#include "graphics/shared_surfaces.h"
#include "platform/headless/headless_config.h"
#include "platform/window.h"
#include "tests/graphics/bmp_fixture.h"
#include "tests/interpreter/interpreter_host.h"
#include "tests/support/hidden_main_window.h"

extern const CommandBindings controlFlowCommands;
extern const CommandBindings loopCommands;
extern const CommandBindings conditionCommands;
extern const CommandBindings variableCommands;
extern const CommandBindings mathCommands;
extern const CommandBindings spriteCommands;
extern const CommandBindings sceneCommands;
extern const CommandBindings effectCommands;
extern const CommandBindings overlayCommands;
extern const CommandBindings drawingCommands;

namespace {

constexpr int64_t kPassLimit = 5000;
// A small screen keeps each effect step cheap.
constexpr int kScreenWidth = 64;
constexpr int kScreenHeight = 48;


// A w x h 24-bit BMP of stripes, so keys, masks and cells all have something to do.
void WriteStripes(const char* name, int width, int height) {
  const std::string bytes = bmp_fixture::Bmp(width, height, [](int x, int y) {
    const uint32_t v = static_cast<uint32_t>((x * 37 + y * 11) & 255);
    return (x & 1 ? 0xFF0000u : 0u) | (255 - v) << 8 | v;
  });
  FILE* file = std::fopen(name, "wb");
  if (!file) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// One game folder and one hidden main window for the whole run.
void PrepareEngine() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  // Effects sleep on the virtual clock, which keeps running across inputs:
  // the hidden window's clock has no time limit.
  test_support::OpenHiddenMainWindow(kScreenWidth, kScreenHeight);
  fuzz_support::EnterPrivateFolder();
  WriteStripes("a.bmp", 8, 6);
  WriteStripes("b.bmp", 70, 50);
  WriteStripes("m.bmp", 4, 4);
}

void ResetPictures() {
  for (Sprite* s : {&displaySurface, &newSurface, &backgroundSurface, &tempSurface})
    if (!s->HasImage()) s->CreateSurface(kScreenWidth, kScreenHeight, 24);
  for (Sprite& s : sprites) s.ResetSprite();
  for (Sprite& s : standingSurfaces) s.ResetSprite();
  for (Sprite2& s : sprites2) s.sprite.ResetSprite();
  ResetLayerState();
  ApplyScriptLoadLayerDefaults();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace interpreter_test;
  PrepareEngine();
  hostRecord = HostRecord{};
  ResetInterpreterState();
  InstallRecorders();
  hostRecord.passLimit = kPassLimit;
  ResetPictures();
  BindOnly({&controlFlowCommands, &loopCommands, &conditionCommands, &variableCommands, &mathCommands,
            &spriteCommands, &sceneCommands, &effectCommands, &overlayCommands, &drawingCommands});
  RunFuzzScript(data, size);
  return 0;
}
