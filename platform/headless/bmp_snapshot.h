// Writes a window picture as a 24-bit BMP file (the headless screenshot).
#pragma once

#include <string>

#include "platform/types.h"

namespace platform::headless {

bool WriteBmpSnapshot(const std::string& hostPath, const ImageView& image);

}  // namespace platform::headless
