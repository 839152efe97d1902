// gloval.sav through a memory-mode SaveStream that grows as needed, and the
// fixed order in which SavePersistentData writes the persistent files.
#include "persist/persistent_data.h"

#include <algorithm>
#include <cstring>

#include "core/save_state_seams.h"
#include "graphics/image_load_settings.h"
#include "interpreter/script_buffer.h"
#include "interpreter/string_log.h"
#include "interpreter/variables.h"
#include "persist/name_log_files.h"
#include "persist/read_marks.h"
#include "persist/save_points.h"
#include "persist/save_stream.h"
#include "platform/files.h"

int32_t globalOn = 0;

namespace {

constexpr const char* kGlobalVariablesFile = "gloval.sav";

int32_t FirstGlobal() { return std::clamp<int32_t>(globalBorder, 0, kVariableCount); }

// Each global is an integer and a string of which the reader keeps at most a
// field's worth; bytes past that much of a file cannot be any global's.
size_t LargestGlobalVariablesFile() {
  return static_cast<size_t>(kVariableCount - FirstGlobal()) * (sizeof(int32_t) + kStringVariableCapacity);
}

}  // namespace

std::string EncodeGlobalVariables() {
  SaveStream stream;
  for (int32_t i = FirstGlobal(); i < kVariableCount; ++i) {
    stream.WriteInt(numVars[i]);
    stream.WriteString(std::string_view(strVars[i].c_str(), strnlen(strVars[i].c_str(), kStringVariableCapacity - 1)));
  }
  return std::string(stream.Image());
}

void DecodeGlobalVariables(std::string_view bytes) {
  SaveStream stream = SaveStream::ForReading(std::string(bytes));
  for (int32_t i = FirstGlobal(); i < kVariableCount; ++i) {
    numVars[i] = stream.ReadInt();
    strVars[i].Assign(stream.ReadString(kStringVariableCapacity).c_str());
  }
}

void ReadGlobalVariables(const char* path) {
  // An unreadable file counts as a missing one: the globals stay cleared.
  if (std::optional<std::string> bytes = platform::ReadFileBinary(path, LargestGlobalVariablesFile()))
    DecodeGlobalVariables(*bytes);
}

void SavePersistentData() {
  SaveReadFlags();
  if (globalOn) platform::WriteFileAtomic(SaveFolderPath(kGlobalVariablesFile), EncodeGlobalVariables());
  saveStateSeams.settings.saveEnvData();
  if (fileLogOn) WriteStringLogFile(fileLog, nameLogFiles.fileLogFile);
  if (nameLogFiles.labelLogOn) WriteStringLogFile(labelLog, nameLogFiles.labelLogFile);
}
