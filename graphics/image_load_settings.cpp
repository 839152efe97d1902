// The image loader's settings and the lookup of image plug-in rows.
#include "graphics/image_load_settings.h"

#include <cstring>
#include <string>

int32_t defaultTransMode = 0;
String imagePlugins[kMaxImagePlugins];
int32_t imagePluginCount = 0;
int32_t jpegMode = 0;
int32_t noLoadError = 0;
int32_t imageLoadQuiet = 0;
int32_t jpegInMemory = 1;
int32_t fileLogOn = 0;

namespace {
std::string Lower(const char* text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}
}  // namespace

const char* FindImagePlugin(const char* extension) {
  static std::string found;
  const std::string wanted = Lower(extension);
  for (int i = 0; i < imagePluginCount && i < kMaxImagePlugins; ++i) {
    const std::string row = imagePlugins[i].c_str();
    const size_t bar = row.find('|');
    if (bar == std::string::npos) continue;
    if (Lower(row.c_str() + bar + 1) == wanted) {
      found = row.substr(0, bar);
      return found.c_str();
    }
  }
  return nullptr;
}
