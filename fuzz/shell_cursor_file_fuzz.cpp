// Fuzzes the cursor-file parser: any bytes give a picture of a sane size or
// nothing, never a crash or an overread.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/cursor_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto picture = ParseCursorFile(std::string_view(reinterpret_cast<const char*>(data), size));
  if (picture && picture->bgra.size() != static_cast<size_t>(picture->width) * picture->height) std::abort();
  return 0;
}
