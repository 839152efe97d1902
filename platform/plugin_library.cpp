// Loading plug-ins with dlopen by an explicit path inside the game folder,
// so a name from a script or a save file can never reach a system library.
#include "platform/plugin_library.h"

#include <dlfcn.h>

#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/encoding.h"

namespace platform {

// Fixed tables: trivially destructible, so they outlive every static object
// (the plug-in cache frees its libraries after main returns).
struct PluginLibrary {
  void* handle;
  BuiltinSymbolLookup builtin;
  bool used;
};

namespace {

constexpr size_t kMaxLibraries = 1024;
constexpr size_t kMaxBuiltins = 64;
constexpr size_t kMaxBuiltinName = 256;

PluginLibrary libraries[kMaxLibraries];

struct BuiltinPlugin {
  char name[kMaxBuiltinName];
  BuiltinSymbolLookup lookup;
};
BuiltinPlugin builtins[kMaxBuiltins];

PluginLibrary* NewRecord(void* handle, BuiltinSymbolLookup builtin) {
  for (PluginLibrary& record : libraries) {
    if (!record.used) {
      record = {handle, builtin, true};
      return &record;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> PluginHostPath(std::string_view dllName) {
  // Plug-ins are stricter still: no ".." at all, even one that stays inside.
  std::optional<ScriptPathParts> split = ConfineScriptPath(dllName);
  if (!split || split->endsWithSeparator || split->climbed) return std::nullopt;
  std::vector<std::string>& parts = split->components;
  std::string& file = parts.back();
  if (file.size() > 4 && EqualsIgnoringAsciiCase(std::string_view(file).substr(file.size() - 4), ".dll")) {
    file.replace(file.size() - 4, 4, ".so");
  } else if (file.find('.') == std::string::npos) {
    file += ".so";
  }
  std::string mapped;
  for (const std::string& part : parts) {
    if (!mapped.empty()) mapped += '/';
    mapped += part;
  }
  std::optional<std::string> host = ResolveExistingFile(mapped);
  if (!host) return std::nullopt;
  // dlopen searches the system paths for a name without a slash.
  if ((*host)[0] != '/') host->insert(0, "./");
  return host;
}

PluginLibrary* LoadPluginLibrary(std::string_view dllName) {
  for (const BuiltinPlugin& builtin : builtins)
    if (builtin.lookup != nullptr && EqualsIgnoringAsciiCase(builtin.name, dllName))
      return NewRecord(nullptr, builtin.lookup);
  std::optional<std::string> path = PluginHostPath(dllName);
  if (!path) return nullptr;
  void* handle = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  PluginLibrary* record = NewRecord(handle, nullptr);
  if (record == nullptr) ::dlclose(handle);
  return record;
}

void* FindPluginSymbol(PluginLibrary* library, const char* symbol) {
  if (library == nullptr || symbol == nullptr) return nullptr;
  if (library->builtin != nullptr) return library->builtin(symbol);
  return ::dlsym(library->handle, symbol);
}

void FreePluginLibrary(PluginLibrary* library) {
  if (library == nullptr || !library->used) return;
  if (library->handle != nullptr) ::dlclose(library->handle);
  *library = {nullptr, nullptr, false};
}

bool RegisterBuiltinPlugin(std::string_view dllName, BuiltinSymbolLookup lookup) {
  if (dllName.empty() || dllName.size() >= kMaxBuiltinName || lookup == nullptr) return false;
  for (BuiltinPlugin& builtin : builtins) {
    if (builtin.lookup == nullptr) {
      std::memcpy(builtin.name, dllName.data(), dllName.size());
      builtin.name[dllName.size()] = '\0';
      builtin.lookup = lookup;
      return true;
    }
  }
  return false;
}

}  // namespace platform
