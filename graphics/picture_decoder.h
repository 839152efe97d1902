// Pictures recognised by their content and decoded into a bitmap at their
// pixel size: JPEG and GIF as 24-bit (blue, green, red, bottom-up), and BMP
// as the BMP reader reads it.
#pragma once

#include <cstddef>
#include <cstdint>

class Dib;

// Reported when a picture the loader was given does not decode.
inline constexpr const char* kPictureDecodeFailed =
    "JPEG\x82\xAA\x83\x8D\x81[\x83h\x8Fo\x97\x88\x82\xDC\x82\xB9\x82\xF1\x81" "BOLE\x82\xAA\x8Eg\x82\xA6\x82\xDC\x82\xB9\x82\xF1";  // JPEGがロード出来ません。OLEが使えません

// By content: "BM" is BMP, FF D8 FF is JPEG, "GIF8" is GIF. False (and no
// bitmap) otherwise or when the data do not decode.
bool DecodePicture(const uint8_t* data, size_t size, Dib* out);
// Each wraps its one library.
bool DecodeJpeg(const uint8_t* data, size_t size, Dib* out);
// The first frame over black; transparent pixels stay black.
bool DecodeGif(const uint8_t* data, size_t size, Dib* out);
