// The image loader's settings and the lookup of image plug-in rows.
#include "graphics/image_load_settings.h"

#include <cstring>
#include <string>

#include "archive/archive_settings.h"

int32_t defaultTransMode = 0;
int32_t imagePluginCount = 0;
int32_t jpegMode = 0;
int32_t noLoadError = 0;
int32_t imageLoadQuiet = 0;
int32_t jpegInMemory = 1;
int32_t fileLogOn = 0;

std::optional<std::string> FindImagePlugin(std::string_view extension) {
  const std::string wanted = LowerAsciiLetters(extension);
  for (int i = 0; i < imagePluginCount && i < kMaxImagePlugins; ++i) {
    const std::string row = imagePlugins[i].c_str();
    const size_t bar = row.find('|');
    if (bar == std::string::npos) continue;
    if (LowerAsciiLetters(row.c_str() + bar + 1) == wanted) {
      return row.substr(0, bar);
    }
  }
  return std::nullopt;
}

void ClearImagePlugins() {
  for (String& row : imagePlugins) row.Assign(nullptr);
  imagePluginCount = 0;
}
