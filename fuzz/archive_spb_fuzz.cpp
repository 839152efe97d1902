// Feeds arbitrary bytes to the SPB decoder; pictures are decoded into a
// buffer of exactly their size, so any stray write is caught.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/spb_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> pixels;
  DecodeSpbBytes(data, size, [&pixels](int width, int height) {
    // Keep each run quick: large pictures are refused here as a surface
    // allocation failure would refuse them.
    if (static_cast<int64_t>(width) * height > 1 << 12) return platform::ImageView{};
    pixels.assign(static_cast<size_t>(platform::ImageView::StrideFor(width)) * height, 0);
    return platform::ImageView{pixels.data(), width, height};
  });
  return 0;
}
