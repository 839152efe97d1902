// Decoder of SPB, the engine's own true-colour image format: three planes of
// delta-coded bytes walked in serpentine order, into a 24-bit bottom-up buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

// Pictures with no pixels or more than this many are refused, so a damaged
// header never makes the decoder allocate gigabytes.
inline constexpr int64_t kMaxSpbPixels = 4096 * 4096;

// Asked once with the picture's size; returns the pixels to fill (BGR, rows
// bottom-up, stride padded to four), or a view with null bits to refuse. The
// graphics layer passes one that creates its Sprite's section.
using SpbAllocator = std::function<platform::ImageView(int width, int height)>;

// Each returns false when the picture was refused or its file cannot be
// opened; a stream that ends early decodes on with 1-bits, as the format
// prescribes.
// From archiveFiles.input at its current position (the caller closes it).
bool DecodeSpbFromArchive(const SpbAllocator& allocate);
// From a loose file named as scripts name files.
bool DecodeSpbFromFile(const std::string& path, const SpbAllocator& allocate);
bool DecodeSpbBytes(const uint8_t* data, size_t size, const SpbAllocator& allocate);

// A decoded picture that owns its pixels, for callers with no surface of
// their own (tools, tests).
struct SpbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bits;
  platform::ImageView View() { return {bits.data(), width, height}; }
};
std::optional<SpbImage> DecodeSpbImage(const uint8_t* data, size_t size);
