// The image spec parser on arbitrary text: every spec parses to a result or
// an error, never a crash or a read past the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/image_spec.h"
#include "graphics/sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so a read past the end is caught.
  const std::string spec(reinterpret_cast<const char*>(data), size);
  const ParsedImageSpec parsed = ParseImageSpec(spec);
  if (parsed.error != ImageSpecError::kNone) return 0;  // the loader reports these before using anything
  // The table marker comes with a table of one duration per cell, and a
  // table only with the marker (an explicit duration never reads one).
  const bool marked = parsed.hasCells && parsed.cellMs == kPerCellMs;
  if (marked && static_cast<int32_t>(parsed.cellMsTable.size()) != parsed.cellCount) __builtin_trap();
  if (!marked && parsed.hasCells && parsed.animMode != 3 && !parsed.cellMsTable.empty()) __builtin_trap();
  if (parsed.textColours.size() > kMaxTextSpriteColours) __builtin_trap();
  if (parsed.hasCells && parsed.cellCount < 1) __builtin_trap();
  return 0;
}
