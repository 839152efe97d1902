// Settings the image loader reads: the default transparency mode, the image
// plug-in rows of `spi`, and the flags that quieten missing images.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "interpreter/string_queue.h"

constexpr int kMaxImagePlugins = 50;

struct ImageLoadSettings {
  // `transmode`; 0 after every script load.
  int32_t defaultTransMode = 0;
  // `spi` rows "dll|ext" (extension compared in lower case); reset at every script load.
  String imagePlugins[kMaxImagePlugins];
  int32_t imagePluginCount = 0;
  // `jpegmode`: missing images are skipped and .bmp names retried as .jpg.
  int32_t jpegMode = 0;
  // `noloaderror`: some missing-image errors are skipped.
  int32_t noLoadError = 0;
  // Set while the click-wait cursors load: missing images become 2 x 2 blanks.
  int32_t imageLoadQuiet = 0;
  // Archive JPEG members decode from memory until that fails once.
  int32_t jpegInMemory = 1;
  // Every file name loaded is added to fileLog while this is set (file logs).
  int32_t fileLogOn = 0;
};

extern ImageLoadSettings imageLoadSettings;

// Empties the `spi` rows (every script load).
void ClearImagePlugins();

// The DLL name of the first plug-in row for the extension (any case).
std::optional<std::string> FindImagePlugin(std::string_view extension);
