// General plug-ins: `exec_dll "name.dll/parameters"` calls the library's
// OmbrPlugInMain with the engine's window and the getret results.
#pragma once

#include <cstdint>
#include <string_view>

// Longest DLL-name part exec_dll accepts; a longer one is a bad name.
inline constexpr size_t kMaxPluginNameLength = 255;

// The operand's DLL name (up to the first '/') and parameter text (after it;
// empty without a '/').
struct GeneralPluginCall {
  std::string_view dllName;
  std::string_view parameters;
};
GeneralPluginCall SplitGeneralPluginOperand(std::string_view operand);

// The command logic of exec_dll: a missing library or entry point ends the
// run with "exec_dllへのDLL指定が不正です"; a result of 1 repaints the window.
void RunGeneralPlugin(std::string_view operand);
