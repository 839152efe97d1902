// Chooses the picture decoder by the first bytes of the data: BMP, JPEG or GIF.
#include "graphics/picture_decoder.h"

#include <cstring>

#include "graphics/dib.h"

bool DecodePicture(const uint8_t* data, size_t size, Dib* out, PictureFrame* frame) {
  out->FreeBitmap();
  if (data == nullptr || size < 4) return false;
  // The content decides, whatever the file's name says.
  if (data[0] == 'B' && data[1] == 'M') return out->LoadBmpFromMemory(data, size) != 0;
  if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return DecodeJpeg(data, size, out, frame);
  if (std::memcmp(data, "GIF8", 4) == 0) return DecodeGif(data, size, out);
  return false;
}
