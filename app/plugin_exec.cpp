// exec_dll: the entry point is found through the plug-in cache and called on
// the window thread with painting from the display surface held off.
#include "app/plugin_exec.h"

#include <string>

#include "app/texts.h"
#include "core/dll_cache.h"
#include "core/error_captions.h"
#include "core/main_window.h"
#include "core/plugin_results.h"
#include "platform/ombrel_plugin_abi.h"

namespace {

// The exported symbol each plug-in library must provide.
constexpr const char* kEntryPointName = "OmbrPlugInMain";

}  // namespace

// Splits at the first '/': "a.dll/x/y" gives "a.dll" and "x/y"; "a.dll" alone gives empty
// parameters. Both views point into the operand.
GeneralPluginCall SplitGeneralPluginOperand(std::string_view operand) {
  size_t slash = operand.find('/');
  if (slash == std::string_view::npos) return {operand, {}};
  return {operand.substr(0, slash), operand.substr(slash + 1)};
}

void RunGeneralPlugin(std::string_view operand) {
  GeneralPluginCall call = SplitGeneralPluginOperand(operand);
  // A name over 255 characters is reported before any library is loaded.
  if (call.dllName.size() > kMaxPluginNameLength) ReportError(kCaptionError, kBadPluginName);
  std::string name(call.dllName);
  auto entry = reinterpret_cast<OmbrPlugInMainProc>(GetPluginProc(name.c_str(), kEntryPointName));
  if (entry == nullptr) ReportError(kCaptionError, kBadPluginName);
  // Copied so the plug-in gets a NUL-terminated string.
  std::string parameters(call.parameters);
  // Null handles are passed when there is no main window.
  auto* instance = reinterpret_cast<OmbrelHINSTANCE>(mainWindow ? mainWindow->instance : nullptr);
  auto* window = reinterpret_cast<OmbrelHWND>(mainWindow ? mainWindow->window : nullptr);
  // Set just around the call, so painting from the display surface is held off only while the
  // plug-in runs.
  pluginPaintBusy = 1;
  // The plug-in writes getretValue and getretString in place; getret reads them afterwards.
  int result = entry(instance, window, parameters.c_str(), &getretValue, getretString);
  pluginPaintBusy = 0;
  // Only a result of exactly 1 repaints the whole window.
  if (result == 1 && mainWindow != nullptr) mainWindow->InvalidateMainWindow(nullptr, 0);
}
