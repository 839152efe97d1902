// Random extended-button specs (the text of `exbtn`, `exbtn_d`, `textexbtn`
// and `spstr`) run on a sprite table with a few images: every spec must end
// normally or in its reported error, never touch a sprite or channel outside
// the tables, and never run away on a huge range.
#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/layer_state.h"
#include "graphics/shared_surfaces.h"
#include "tests/interpreter/interpreter_host.h"
#include "textwindow/button_set.h"

namespace {

void PrepareSprites() {
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  for (int n = 0; n < 8; ++n) {
    sharedSurfaces.sprites[n].CreateSurface(8 + n, 6, 24);
    sharedSurfaces.sprites[n].cellCount = 1 + n % 3;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace interpreter_test;
  PrepareSprites();
  hostRecord = HostRecord{};
  InstallRecorders();
  const std::string spec(reinterpret_cast<const char*>(data), size);
  try {
    ApplyExtendedButtonSpec(spec.c_str());
  } catch (const ErrorUnwind&) {
  }
  return 0;
}
