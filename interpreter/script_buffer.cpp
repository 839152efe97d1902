// The script's globals and the one place that installs a new script text.
#include "interpreter/script_buffer.h"

namespace {
// Owns the bytes scriptBuffer points at; the interpreter rewrites 【】 in place.
std::string scriptStorage(1, '\0');
}  // namespace

char* scriptBuffer = scriptStorage.data();
int32_t scriptLength = 0;
int32_t scriptPos = 0;
int32_t scriptFileEnd[100] = {};
int32_t scriptFromTextFiles = 0;
int32_t globalBorder = 200;
const char* scriptSingleFileName = nullptr;
uint32_t scriptCacheEpoch = 1;

void InstallScriptText(std::string text) {
  scriptStorage = std::move(text);
  scriptLength = static_cast<int32_t>(scriptStorage.size());
  // std::string keeps a NUL behind its bytes, which every reader stops at.
  scriptBuffer = scriptStorage.data();
  scriptPos = 0;
  ++scriptCacheEpoch;
}
