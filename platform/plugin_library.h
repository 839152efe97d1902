// Plug-in libraries as the engine names them ("effect.dll", "plug\\font.dll"):
// shared objects inside the game folder, opened by path and never searched for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct PluginLibrary;  // opaque; lives until FreePluginLibrary

// The host path ("./plug/font.so") a plug-in name maps to, or nothing. Only
// relative names inside the game folder are accepted (sub-folders allowed):
// absolute names, drive letters, ".." components and empty names are refused.
// A final ".dll" (any case) becomes ".so", a name without an extension gets
// ".so", and each component is matched without regard to ASCII case.
std::optional<std::string> PluginHostPath(std::string_view dllName);

// Loads the plug-in with every symbol bound now (RTLD_NOW, RTLD_LOCAL); null
// when the name is refused, missing or does not load. A name registered as
// built-in is served from the process itself.
PluginLibrary* LoadPluginLibrary(std::string_view dllName);
// Address of an exported symbol, or null (also for a null library).
void* FindPluginSymbol(PluginLibrary* library, const char* symbol);
// Null is allowed and ignored.
void FreePluginLibrary(PluginLibrary* library);

// A module supplied in-process under a plug-in name: LoadPluginLibrary of
// that exact name (ASCII case ignored) gets it instead of a file. For tests
// and engine-provided stand-ins; false when the table is full.
using BuiltinSymbolLookup = void* (*)(const char* symbol);
bool RegisterBuiltinPlugin(std::string_view dllName, BuiltinSymbolLookup lookup);

}  // namespace platform
