// Where the test plug-ins of this folder are built, and copying one into a
// game folder under the file name a test chooses.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/build_paths.h"

// name: "general_plugin", "extractor_plugin", "effect_plugin", "layer_plugin",
// "drawing_api_plugin", "sound_plugin" or "font_plugin".
inline std::filesystem::path TestPluginFile(const std::string& name) {
  return std::filesystem::path(test_support::BinaryDir()) / "test_plugins" / (name + ".so");
}

// False (with the plug-in missing) when tests/plugins was not built.
inline bool InstallTestPlugin(const std::string& name, const std::filesystem::path& as) {
  std::error_code error;
  if (as.has_parent_path()) std::filesystem::create_directories(as.parent_path(), error);
  return std::filesystem::copy_file(TestPluginFile(name), as, std::filesystem::copy_options::overwrite_existing,
                                    error);
}
