// The one cache of loaded plug-in libraries: each name is loaded once per
// process, a failed load is remembered, and nothing is unloaded before exit.
#pragma once

#include <optional>
#include <string>

#include "platform/plugin_library.h"

inline constexpr int kDllCacheSlots = 256;

class DllCache {
 public:
  DllCache() = default;  // every slot without a name
  ~DllCache();           // frees every named slot's library
  DllCache(const DllCache&) = delete;
  DllCache& operator=(const DllCache&) = delete;

  // The procedure's address in that library, loading it into the first free
  // slot on first use; null when the procedure or the library is missing, or
  // when all slots hold other names. Names are compared byte for byte, so
  // names differing in letter case take two slots.
  void* GetPluginProc(const char* dllName, const char* procName);

  platform::PluginLibrary* modules[kDllCacheSlots] = {};
  std::optional<std::string> names[kDllCacheSlots];
};

extern DllCache dllCache;

// dllCache.GetPluginProc, for the many callers.
inline void* GetPluginProc(const char* dllName, const char* procName) {
  return dllCache.GetPluginProc(dllName, procName);
}
