// Feeds arbitrary bytes to the gloval.sav reader at a border chosen by the
// first byte, then writes the variables back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "interpreter/script_buffer.h"
#include "persist/persistent_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  script.globalBorder = 4096 - data[0] * 16;
  DecodeGlobalVariables(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  if (EncodeGlobalVariables().size() < static_cast<size_t>(4096 - script.globalBorder) * 5) __builtin_trap();
  return 0;
}
