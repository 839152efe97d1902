// The global variables' file "gloval.sav" and SavePersistentData, the one
// writer of everything that outlives a run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "persist/name_log_files.h"

// What SavePersistentData writes beyond the read marks and envdata.
struct PersistentData {
  // Set by `globalon`: the global variables are written.
  int32_t globalOn = 0;
  // The label log's switch and both logs' files (the save folder moves them).
  NameLogFiles nameLogs;
};
extern PersistentData persistentData;

// The file's bytes for variables globalBorder..4095.
std::string EncodeGlobalVariables();
// Variables globalBorder..4095 from such bytes; a short file gives 0 and "".
void DecodeGlobalVariables(std::string_view bytes);
// At every script start (the path in the save folder recorded by envdata).
void ReadGlobalVariables(const char* path);

// Read marks, global variables (with `globalon`), envdata, then the name logs
// the script asked for. A file that cannot be written keeps its old version.
void SavePersistentData();
