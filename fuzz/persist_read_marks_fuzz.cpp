// Feeds arbitrary bytes as kidoku.dat to a read-mark block of a script
// length chosen by the first two bytes, then tests and marks offsets.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/input_flags.h"
#include "persist/read_marks.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool inTempFolder = [] {
    char pattern[] = "/tmp/ombrel-kidoku-fuzz-XXXXXX";
    return mkdtemp(pattern) != nullptr && chdir(pattern) == 0;
  }();
  if (!inTempFolder || size < 2) return 0;
  const int32_t scriptLength = (data[0] | data[1] << 8) - 100;
  platform::WriteFileAtomic("kidoku.dat", std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));
  readFlags.bits.clear();  // nothing written over the input
  InitReadFlags(scriptLength);
  skipReadOnly = 1;
  for (size_t i = 2; i < size && i < 64; ++i) {
    const int32_t offset = static_cast<int32_t>(data[i]) * 37 - 200;
    const int before = TestReadFlag(offset);
    MarkScriptRead(offset);
    if (before && TestReadFlag(offset) != 1) __builtin_trap();
  }
  inputFlags.skipMode = 0;
  readFlags.bits.clear();
  return 0;
}
