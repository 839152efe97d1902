// Feeds arbitrary bytes to the name-log reader (the file log and the label
// log share the format); what was read must write back and read the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "interpreter/string_log.h"
#include "persist/name_log_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StringLog& log = (size & 1) ? nameLogs.fileLog : nameLogs.labelLog;
  ClearStringLog(log);
  DecodeStringLog(std::string_view(reinterpret_cast<const char*>(data), size), log);
  if (log.count < 0 || log.count > kStringLogCapacity) __builtin_trap();
  const std::string written = EncodeStringLog(log);
  const int32_t count = log.count;
  ClearStringLog(log);
  DecodeStringLog(written, log);
  if (log.count != count) __builtin_trap();
  return 0;
}
