// Reading and writing the name-log files by length: every scrambled byte is
// written as it is (a name holding the byte that scrambles to NUL survives),
// and a damaged file yields the names before the damage.
#include "persist/name_log_files.h"

#include <cstdlib>

#include "core/engine_settings.h"
#include "core/startup_settings.h"
#include "graphics/image_load_settings.h"
#include "graphics/sprite.h"
#include "platform/encoding.h"
#include "platform/files.h"

NameLogFiles nameLogFiles;

namespace {

constexpr uint8_t kLogKey = engine_settings::kScriptDatKey;
constexpr const char* kFileLogName = "Ombrflog.dat";
constexpr const char* kLabelLogName = "Ombrllog.dat";
// The count line, then every entry the log can hold in its quotes, each as
// long as an image spec (a file name comes from one; labels are shorter).
constexpr size_t kLargestLogFile = 16 + 1 + static_cast<size_t>(kStringLogCapacity) * (kSpriteSpecSize + 2);

}  // namespace

std::string EncodeStringLog(const StringLog& log) {
  std::string out = std::to_string(log.count) + "\n";
  for (int32_t i = 0; i < log.count; ++i) {
    out += '"';
    for (const char* p = log.names[i].c_str(); *p != '\0'; ++p) out += static_cast<char>(*p ^ kLogKey);
    out += '"';
  }
  return out;
}

void DecodeStringLog(std::string_view bytes, StringLog& log) {
  size_t pos = 0;
  while (pos < bytes.size() && pos < 16 && bytes[pos] >= '0' && bytes[pos] <= '9') ++pos;
  if (pos == 0 || pos >= bytes.size() || bytes[pos] != '\n') return;
  const long stated = std::strtol(std::string(bytes.substr(0, pos)).c_str(), nullptr, 10);
  const int32_t wanted = static_cast<int32_t>(std::min<long>(stated, kStringLogCapacity));
  ++pos;
  int32_t read = 0;
  std::string name;
  while (read < wanted && pos < bytes.size() && bytes[pos] == '"') {
    const size_t close = bytes.find('"', pos + 1);
    if (close == std::string_view::npos) break;
    name.clear();
    for (size_t i = pos + 1; i < close; ++i) name += static_cast<char>(bytes[i] ^ kLogKey);
    // A name that unscrambles to a NUL cannot be held by the log.
    if (name.find('\0') != std::string::npos) break;
    log.names[read++].Assign(name.c_str());
    pos = close + 1;
  }
  log.count = read;
  log.index.Clear();
  log.indexedCount = 0;
}

void LoadStringLog(StringLog& log, const std::string& path) {
  std::optional<std::string> bytes = platform::ReadFileBinary(path, kLargestLogFile);
  if (bytes) DecodeStringLog(*bytes, log);
}

void WriteStringLogFile(const StringLog& log, const std::string& path) {
  platform::WriteFileAtomic(path, EncodeStringLog(log));
}

void SetSaveFolder(std::string_view folder) {
  if (!folder.empty() && folder.back() == '\\') folder.remove_suffix(1);
  platform::CopySjisBounded(saveDir, sizeof saveDir, folder);
  nameLogFiles.fileLogFile = std::string(saveDir) + "\\" + kFileLogName;
  nameLogFiles.labelLogFile = std::string(saveDir) + "\\" + kLabelLogName;
  ClearStringLog(fileLog);
  ClearStringLog(labelLog);
}

void LoadNameLogs() {
  if (fileLogOn) LoadStringLog(fileLog, nameLogFiles.fileLogFile);
  if (nameLogFiles.labelLogOn) LoadStringLog(labelLog, nameLogFiles.labelLogFile);
}
