// Chooses the picture decoder by the first bytes of the data.
#include "graphics/picture_decoder.h"

#include <cstring>

#include "graphics/dib.h"

bool DecodePicture(const uint8_t* data, size_t size, Dib* out) {
  out->FreeBitmap();
  if (data == nullptr || size < 4) return false;
  if (data[0] == 0xFF && data[1] == 0xD8) return DecodeJpeg(data, size, out);
  if (std::memcmp(data, "GIF8", 4) == 0) return DecodeGif(data, size, out);
  return false;
}
