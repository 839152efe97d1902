// Fuzzes the parser of the headless runner's events file: any bytes give the
// events or an error naming the line, never a crash; each event counts the
// "next" lines above it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/headless/headless_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto events = platform::headless::ParseEvents(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (!events) {
    if (error.rfind("events line ", 0) != 0) std::abort();
    return 0;
  }
  int nextLines = 0;
  for (const auto& e : *events) {
    if (e.nextLinesBefore != nextLines) std::abort();
    nextLines += e.next;
  }
  return 0;
}
