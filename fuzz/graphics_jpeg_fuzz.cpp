// The picture path on arbitrary bytes (BMP, JPEG and GIF by their first
// bytes): a decode either fails or yields a bitmap of the picture's size, or
// of the frame's when it is decoded into one (as `bg` does).
#include <cstddef>
#include <cstdint>

#include "graphics/dib.h"
#include "graphics/picture_decoder.h"

namespace {

// Touches the last byte so that a short bitmap shows up under ASan.
void TouchLast(const Dib& dib) {
  volatile uint8_t last = dib.bits[dib.imageBytes - 1];
  (void)last;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Dib dib;
  if (DecodePicture(data, size, &dib)) TouchLast(dib);
  // A small odd frame, so that most pictures are cut on some side.
  PictureFrame frame{37, 21};
  if (DecodePicture(data, size, &dib, &frame)) TouchLast(dib);
  return 0;
}
