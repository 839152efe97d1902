// The script's state and the one place that installs a new script text.
#include "interpreter/script_buffer.h"

namespace {
// Owns the bytes scriptBuffer points at; the interpreter rewrites 【】 in place.
std::string scriptStorage(1, '\0');
}  // namespace

ScriptState script{.scriptBuffer = scriptStorage.data()};

void InstallScriptText(std::string text) {
  scriptStorage = std::move(text);
  script.scriptLength = static_cast<int32_t>(scriptStorage.size());
  // std::string keeps a NUL behind its bytes, which every reader stops at.
  script.scriptBuffer = scriptStorage.data();
  script.scriptPos = 0;
  ++script.scriptCacheEpoch;
}
