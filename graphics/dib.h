// A device-independent bitmap: headers, palette and a pixel block that
// stays put while it lives, plus reading and writing uncompressed BMP files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "graphics/bitmap_format.h"
#include "platform/types.h"

// Largest width or height a bitmap may have; larger headers are refused.
constexpr int kMaxDibDimension = 16384;

// Largest pixel block a bitmap may have (256 MiB): with the side limit, what
// any decoded picture may claim before memory is taken for it.
constexpr int64_t kMaxDibBytes = int64_t{1} << 28;

// Bytes of one row: bits per pixel times width, padded to four bytes.
constexpr int64_t DibStride(int64_t bitsPerPixel, int64_t width) { return ((bitsPerPixel * width + 31) / 32) * 4; }

// Both sides in 1..kMaxDibDimension and the pixel block within kMaxDibBytes.
constexpr bool DibSizeAllowed(int64_t width, int64_t height, int64_t bitsPerPixel) {
  return width >= 1 && height >= 1 && width <= kMaxDibDimension && height <= kMaxDibDimension &&
         DibStride(bitsPerPixel, width) * height <= kMaxDibBytes;
}

// Pixel blocks come from calloc: a large one is fresh pages from the system,
// already zero, so a surface costs nothing until it is drawn on.
struct FreePixelBlock {
  void operator()(uint8_t* block) const { std::free(block); }
};

class Dib {
 public:
  Dib() = default;
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;

  BitmapFileHeader fileHeader{};
  BitmapInfoHeader infoHeader{};
  // A copy of infoHeader followed by room for paletteCount entries.
  std::unique_ptr<uint8_t[]> info;
  RgbQuad* palette = nullptr;
  uint8_t* bits = nullptr;
  // The pixel block; bits points into it, and it goes with the bitmap.
  std::unique_ptr<uint8_t[], FreePixelBlock> bitmap;
  int32_t width = 0;
  int32_t height = 0;
  int32_t imageBytes = 0;
  int32_t paletteCount = 0;
  // Moves on at every FreeBitmap (which each new or taken block passes
  // through) and every PixelsChanged, so that a form kept from the pixels
  // can tell they are still the ones it was made from.
  uint32_t pixelsVersion = 0;

  // A zero-filled bitmap; 0 (and no bitmap) for a size DibSizeAllowed refuses
  // or a depth other than 1, 4, 8, 16, 24, 32.
  int CreateEmptyDib(int newWidth, int newHeight, int bitsPerPixel);
  // 1 on success; 0 when the file is missing, is not a BMP this engine reads,
  // or is too short for the pixels its header claims (the Dib is then left
  // without a bitmap).
  int LoadBmpFile(std::string_view path);
  int LoadBmpFromMemory(const uint8_t* data, size_t size);
  // Writes the bitmap as a BMP file, atomically; false when nothing was written.
  bool SaveBmpFile(std::string_view path);
  // Serialised BMP file of the bitmap (what SaveBmpFile writes).
  std::string EncodeBmp();

  // Image plug-ins: a file by name, or byteCount bytes at an open file's
  // position handed over in memory; 1 or 0.
  int LoadDibWithPlugin(std::string_view fileName, const char* dllName);
  int LoadDibWithPluginFromHandle(FILE* file, int32_t byteCount, const char* dllName);

  void FreeBitmap();
  // Moves another Dib's bitmap (headers, palette, pixels) into this one.
  void TakeBitmap(Dib& other);
  bool HasBitmap() const { return bits != nullptr; }
  // Code that writes into `bits` of a bitmap already drawn calls this (the
  // decoders fill a new block before anything sees it and need not).
  void PixelsChanged() { ++pixelsVersion; }
  int BitCount() const { return infoHeader.biBitCount; }
  int Stride() const { return static_cast<int>(DibStride(infoHeader.biBitCount, width)); }
  // Byte offset of row y counted from the top.
  int GetDibRowOffset(int y) const { return Stride() * (height - 1 - y); }
  uint8_t* RowFromTop(int y) const { return bits + GetDibRowOffset(y); }
  // The pixels as a 24-bit view (meaningful for 24-bit bitmaps only).
  platform::ImageView View() const { return {bits, width, height}; }

 private:
  // Allocates header copy, palette room and a zeroed pixel block for infoHeader.
  void AllocateBitmap();
};
