// Rows of 24-bit BGR pixels to the 32-bit xRGB words a cairo RGB24 picture
// holds (blue in the low byte, the top byte 0), as the backend presents them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The fastest form the processor has.
void ConvertBgrToXrgb(const uint8_t* bgr, uint32_t* xrgb, size_t pixels);
// The plain form the fast ones are checked against.
void ConvertBgrToXrgbScalar(const uint8_t* bgr, uint32_t* xrgb, size_t pixels);

}  // namespace platform
