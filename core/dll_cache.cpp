// DllCache: slots filled from 0 upward, the first slot without a name ending
// the used part; a slot whose load failed keeps its name and a null module.
#include "core/dll_cache.h"


DllCache::~DllCache() {
  for (int i = 0; i < kDllCacheSlots && names[i]; ++i) {
    platform::FreePluginLibrary(modules[i]);
    modules[i] = nullptr;
  }
}

void* DllCache::GetPluginProc(const char* dllName, const char* procName) {
  if (dllName == nullptr) return nullptr;
  for (int i = 0; i < kDllCacheSlots; ++i) {
    if (!names[i]) {
      modules[i] = platform::LoadPluginLibrary(dllName);
      names[i] = dllName;
      return platform::FindPluginSymbol(modules[i], procName);
    }
    if (*names[i] == dllName) return platform::FindPluginSymbol(modules[i], procName);
  }
  return nullptr;
}
