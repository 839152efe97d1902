// Feeds arbitrary bytes to the LZSS decoder as a member's stored data, with
// an output buffer sized from the first byte, which must never be overrun.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/lzss_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t capacity = static_cast<size_t>(data[0]) * 16;
  std::vector<uint8_t> out(capacity);
  size_t written = DecodeLzssBytes(data + 1, size - 1, out.data(), out.size());
  if (written > capacity) __builtin_trap();
  LzssSizesPlausible(static_cast<int32_t>(size), static_cast<int32_t>(written));
  return 0;
}
