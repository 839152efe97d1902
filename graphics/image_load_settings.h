// Settings the image loader reads: the default transparency mode, the image
// plug-in rows of `spi`, and the flags that quieten missing images.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "interpreter/string_queue.h"

constexpr int kMaxImagePlugins = 50;

// `transmode`; 0 after every script load.
extern int32_t defaultTransMode;
// `spi` rows "dll|ext" (extension compared in lower case); reset at every script load.
extern String imagePlugins[kMaxImagePlugins];
extern int32_t imagePluginCount;
// `jpegmode`: missing images are skipped and .bmp names retried as .jpg.
extern int32_t jpegMode;
// `noloaderror`: some missing-image errors are skipped.
extern int32_t noLoadError;
// Set while the click-wait cursors load: missing images become 2 x 2 blanks.
extern int32_t imageLoadQuiet;
// Archive JPEG members decode from memory until that fails once.
extern int32_t jpegInMemory;
// Every file name loaded is added to fileLog while this is set (file logs).
extern int32_t fileLogOn;

// Empties the `spi` rows (every script load).
void ClearImagePlugins();

// The DLL name of the first plug-in row for the extension (any case).
std::optional<std::string> FindImagePlugin(std::string_view extension);
