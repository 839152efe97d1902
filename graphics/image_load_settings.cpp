// The image loader's settings and the lookup of image plug-in rows.
#include "graphics/image_load_settings.h"

#include <cstring>
#include <string>

#include "archive/archive_settings.h"

// Rows are "dll|ext", and the first row whose extension matches in lower case wins. "fx.dll|PNG"
// matches "png" and returns "fx.dll". Rows without '|' are skipped.
std::optional<std::string> FindImagePlugin(std::string_view extension) {
  const std::string wanted = LowerAsciiLetters(extension);
  // The scan is bounded by both the count and the array size, so a count above 50 cannot run past
  // the rows.
  for (int i = 0; i < imageLoadSettings.imagePluginCount && i < kMaxImagePlugins; ++i) {
    const std::string row = imageLoadSettings.imagePlugins[i].c_str();
    const size_t bar = row.find('|');
    if (bar == std::string::npos) continue;
    if (LowerAsciiLetters(row.c_str() + bar + 1) == wanted) {
      return row.substr(0, bar);
    }
  }
  return std::nullopt;
}

void ClearImagePlugins() {
  // Every row is emptied, not just the counted ones.
  for (String& row : imageLoadSettings.imagePlugins) row.Assign(nullptr);
  imageLoadSettings.imagePluginCount = 0;
}
