// Saving a full state: the save point (4096 variables with strings, 20
// sprites), the slot file with 50 lookback pages, and reading it back. A
// save point runs at every page start and a save on a click, so each must
// stay well inside one 60 Hz frame (16.7 ms).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/save_state_seams.h"
#include "graphics/layer_state.h"
#include "graphics/overlay_save.h"
#include "interpreter/script_buffer.h"
#include "interpreter/variables.h"
#include "persist/load_game.h"
#include "persist/save_points.h"
#include "platform/files.h"
#include "textwindow/text_log.h"
#include "textwindow/text_window_save.h"

namespace {

void FillFullState() {
  static const bool inTempFolder = [] {
    char pattern[] = "/tmp/ombrel-save-bench-XXXXXX";
    return mkdtemp(pattern) != nullptr && chdir(pattern) == 0;
  }();
  benchmark::DoNotOptimize(inTempFolder);
  InstallScriptText(std::string(20000, ' ') + "\n");
  script.globalBorder = 4096;
  for (int i = 0; i < kVariableCount; ++i) {
    variables.numVars[i] = i;
    variables.strVars[i].Assign(("string variable " + std::to_string(i)).c_str());
  }
  for (int n = 0; n < 20; ++n) {
    std::snprintf(layerState.spriteNames[n * 7], kSpriteNameSize, ":a/4,100,0;sprite%02d.bmp", n);
    layerState.spriteVisible[n * 7] = 1;
  }
  // The engine's own text window, lookback and overlay hooks, with 50 pages
  // in the lookback store.
  BindTextWindowSaveHooks();
  ClearTextLog();
  const std::string page(400, 'p');
  for (int n = 0; n < 50; ++n) {
    textLog.pages.Push(page.c_str());
    textLog.tags.Push("tag");
  }
}

void BM_CaptureSaveState(benchmark::State& state) {
  FillFullState();
  // The full save point (a pass that only computes would just record it).
  for (auto _ : state) TakeSavePoint(0);
  state.counters["bytes"] = static_cast<double>(savePoints.saveStream.Size());
}
BENCHMARK(BM_CaptureSaveState)->Unit(benchmark::kMicrosecond);

void BM_WriteSaveFile(benchmark::State& state) {
  FillFullState();
  for (auto _ : state) {
    TakeSavePoint(0);
    WriteSaveFile(1);
  }
  state.counters["bytes"] = static_cast<double>(savePoints.saveStream.Size());
}
BENCHMARK(BM_WriteSaveFile)->Unit(benchmark::kMicrosecond);

void BM_DecodeSaveFile(benchmark::State& state) {
  FillFullState();
  TakeSavePoint(0);
  WriteSaveFile(1);
  const SaveBlockShape shape = CurrentBlockShape();
  const std::string bytes = *platform::ReadFileBinary("save1.dat", LargestSaveFile(shape));
  for (auto _ : state) {
    LoadedSave loaded;
    benchmark::DoNotOptimize(DecodeSaveFile(bytes, shape, script.scriptLength, loaded));
  }
  ResetSaveStateSeams();
}
BENCHMARK(BM_DecodeSaveFile)->Unit(benchmark::kMicrosecond);

}  // namespace
