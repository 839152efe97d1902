// Pictures recognised by their content and decoded into a bitmap at their
// pixel size: JPEG and GIF as 24-bit (blue, green, red, bottom-up), and BMP
// as the BMP reader reads it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/picture_frame.h"
#include "graphics/texts.h"

class Dib;

// By content: "BM" is BMP, FF D8 FF is JPEG, "GIF8" is GIF. False (and no
// bitmap) otherwise or when the data do not decode. Only JPEG takes a frame.
bool DecodePicture(const uint8_t* data, size_t size, Dib* out, PictureFrame* frame = nullptr);
// Each wraps its one library.
bool DecodeJpeg(const uint8_t* data, size_t size, Dib* out, PictureFrame* frame = nullptr);
// The first frame over black; transparent pixels stay black.
bool DecodeGif(const uint8_t* data, size_t size, Dib* out);
