// The picture path on arbitrary bytes (BMP, JPEG and GIF by their first
// bytes): a decode either fails or yields a bitmap of the picture's size.
#include <cstddef>
#include <cstdint>

#include "graphics/dib.h"
#include "graphics/picture_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Dib dib;
  if (DecodePicture(data, size, &dib)) {
    // Touch the last byte so that a short bitmap shows up under ASan.
    volatile uint8_t last = dib.bits[dib.imageBytes - 1];
    (void)last;
  }
  return 0;
}
