// Dib bitmaps and the BMP reader and writer. The reader is length-aware:
// headers that do not fit or lie about their sizes are refused, and so are
// files too short for the pixel rows they claim.
#include "graphics/dib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "platform/files.h"
#include "platform/game_files.h"

namespace {

constexpr size_t kFileHeaderBytes = sizeof(BitmapFileHeader);
constexpr uint32_t kCoreInfoBytes = sizeof(BitmapInfoHeader);
constexpr uint32_t kMaxPaletteEntries = 256;

int PaletteCountFor(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

bool IsKnownDepth(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1: case 4: case 8: case 16: case 24: case 32: return true;
    default: return false;
  }
}

uint32_t ReadU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// Position of the lowest set bit and the number of bits of a channel mask.
void MaskShape(uint32_t mask, int* shift, int* bitCount) {
  *shift = 0;
  *bitCount = 0;
  if (mask == 0) return;
  while (!(mask & 1)) {
    mask >>= 1;
    ++*shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++*bitCount;
  }
}

uint8_t ExtractChannel(uint32_t pixel, uint32_t mask, int shift, int bitCount) {
  if (bitCount == 0) return 0;
  const uint32_t value = (pixel & mask) >> shift;
  const uint32_t maxValue = (bitCount >= 32) ? 0xFFFFFFFFu : ((1u << bitCount) - 1);
  return static_cast<uint8_t>(static_cast<uint64_t>(value) * 255 / maxValue);
}

}  // namespace

void Dib::FreeBitmap() {
  bitmap.reset();
  info.reset();
  bits = nullptr;
  palette = nullptr;
  PixelsChanged();
}

void Dib::TakeBitmap(Dib& other) {
  FreeBitmap();
  fileHeader = other.fileHeader;
  infoHeader = other.infoHeader;
  info = std::move(other.info);
  bitmap = std::move(other.bitmap);
  palette = std::exchange(other.palette, nullptr);
  bits = std::exchange(other.bits, nullptr);
  width = other.width;
  height = other.height;
  imageBytes = other.imageBytes;
  paletteCount = other.paletteCount;
}

void Dib::AllocateBitmap() {
  const size_t infoBytes = kCoreInfoBytes + static_cast<size_t>(paletteCount) * sizeof(RgbQuad);
  info = std::make_unique<uint8_t[]>(infoBytes);
  std::memcpy(info.get(), &infoHeader, kCoreInfoBytes);
  palette = reinterpret_cast<RgbQuad*>(info.get() + kCoreInfoBytes);
  // Zero-filled: new surfaces start black, never with stale memory. Four
  // spare bytes let vector kernels read a whole word at the last pixel.
  bitmap.reset(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(imageBytes) + 4, 1)));
  if (bitmap == nullptr) throw std::bad_alloc();
  bits = bitmap.get();
}

int Dib::CreateEmptyDib(int newWidth, int newHeight, int bitsPerPixel) {
  FreeBitmap();
  if (!IsKnownDepth(bitsPerPixel) || !DibSizeAllowed(newWidth, newHeight, bitsPerPixel)) {
    width = height = imageBytes = 0;
    return 0;
  }
  width = newWidth;
  height = newHeight;
  paletteCount = PaletteCountFor(bitsPerPixel);
  imageBytes = static_cast<int32_t>(DibStride(bitsPerPixel, width) * height);
  infoHeader = {};
  infoHeader.biSize = kCoreInfoBytes;
  infoHeader.biWidth = width;
  infoHeader.biHeight = height;
  infoHeader.biPlanes = 1;
  infoHeader.biBitCount = static_cast<uint16_t>(bitsPerPixel);
  infoHeader.biCompression = BI_RGB;
  infoHeader.biSizeImage = static_cast<uint32_t>(imageBytes);
  AllocateBitmap();
  return 1;
}

int Dib::LoadBmpFile(std::string_view path) {
  FreeBitmap();
  const std::optional<std::string> bytes = platform::ReadGameFile(path, platform::GameFileKind::kPicture);
  if (!bytes) return 0;
  return LoadBmpFromMemory(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
}

int Dib::LoadBmpFromMemory(const uint8_t* data, size_t size) {
  FreeBitmap();
  if (size < kFileHeaderBytes + 4) return 0;
  BitmapFileHeader file;
  std::memcpy(&file, data, kFileHeaderBytes);
  const uint32_t headerBytes = ReadU32(data + kFileHeaderBytes);
  // The 40-byte info header and its V2..V5 extensions; the 12-byte core form is not read.
  if (headerBytes < kCoreInfoBytes || headerBytes > 124 || size < kFileHeaderBytes + headerBytes) return 0;
  BitmapInfoHeader header;
  std::memcpy(&header, data + kFileHeaderBytes, kCoreInfoBytes);

  const int bitsPerPixel = header.biBitCount;
  if (!IsKnownDepth(bitsPerPixel)) return 0;
  const bool bitFields = header.biCompression == BI_BITFIELDS && (bitsPerPixel == 16 || bitsPerPixel == 32);
  if (header.biCompression != BI_RGB && !bitFields) return 0;
  const int64_t fileWidth = header.biWidth;
  int64_t fileHeight = header.biHeight;
  const bool topDown = fileHeight < 0;
  if (topDown) fileHeight = -fileHeight;
  const int outBits = bitFields ? 24 : bitsPerPixel;
  if (!DibSizeAllowed(fileWidth, fileHeight, bitsPerPixel) || !DibSizeAllowed(fileWidth, fileHeight, outBits))
    return 0;
  if (header.biClrUsed > kMaxPaletteEntries) return 0;

  // Channel masks follow a 40-byte header and lie inside the longer ones.
  size_t paletteAt = kFileHeaderBytes + headerBytes;
  uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (bitsPerPixel == 32) masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
  if (bitFields) {
    const size_t masksAt = kFileHeaderBytes + kCoreInfoBytes;
    if (size < masksAt + 12) return 0;
    for (int i = 0; i < 3; ++i) masks[i] = ReadU32(data + masksAt + 4 * i);
    if (headerBytes == kCoreInfoBytes) paletteAt += 12;
  }

  const int storedPalette = PaletteCountFor(bitsPerPixel);
  const uint32_t entriesInFile = header.biClrUsed != 0 ? header.biClrUsed : static_cast<uint32_t>(storedPalette);
  // A 40-byte header puts the pixels right after the palette, as stored files
  // expect; the longer headers are written by tools that set bfOffBits.
  size_t pixelsAt = paletteAt + static_cast<size_t>(entriesInFile) * sizeof(RgbQuad);
  if (headerBytes != kCoreInfoBytes) pixelsAt = file.bfOffBits;

  const int64_t fileStride = DibStride(bitsPerPixel, fileWidth);
  const int64_t fileImageBytes = fileStride * fileHeight;
  // Every row must be in the file (the last one may lack its padding, as some
  // writers leave it out): a small file never claims a large bitmap.
  const int64_t lastRowPadding = fileStride - (bitsPerPixel * fileWidth + 7) / 8;
  if (pixelsAt > size || static_cast<int64_t>(size - pixelsAt) < fileImageBytes - lastRowPadding) return 0;

  fileHeader = file;
  infoHeader = header;
  infoHeader.biSize = kCoreInfoBytes;
  infoHeader.biHeight = static_cast<int32_t>(fileHeight);
  width = static_cast<int32_t>(fileWidth);
  height = static_cast<int32_t>(fileHeight);
  if (bitFields) {
    infoHeader.biBitCount = 24;
    infoHeader.biCompression = BI_RGB;
  }
  if (static_cast<int>(header.biClrUsed) > storedPalette || outBits != bitsPerPixel) infoHeader.biClrUsed = 0;
  paletteCount = storedPalette;
  imageBytes = static_cast<int32_t>(DibStride(outBits, width) * height);
  infoHeader.biSizeImage = 0;
  AllocateBitmap();

  const size_t paletteCopy = std::min<size_t>(std::min<uint32_t>(entriesInFile, storedPalette) * sizeof(RgbQuad),
                                              paletteAt < size ? size - paletteAt : 0);
  if (paletteCopy) std::memcpy(palette, data + paletteAt, paletteCopy);

  int shifts[3], counts[3];
  for (int i = 0; i < 3; ++i) MaskShape(masks[i], &shifts[i], &counts[i]);
  const uint8_t* pixels = pixelsAt < size ? data + pixelsAt : nullptr;
  const int64_t available = pixels ? std::min<int64_t>(static_cast<int64_t>(size - pixelsAt), fileImageBytes) : 0;
  // Rows are stored bottom-up; a top-down file is turned over while copying.
  for (int64_t row = 0; row < fileHeight; ++row) {
    const int64_t rowStart = row * fileStride;
    if (rowStart >= available) break;
    const int64_t rowBytes = std::min(fileStride, available - rowStart);
    const int64_t bottomUpRow = topDown ? fileHeight - 1 - row : row;
    uint8_t* out = bits + bottomUpRow * Stride();
    const uint8_t* in = pixels + rowStart;
    if (!bitFields) {
      std::memcpy(out, in, static_cast<size_t>(rowBytes));
      continue;
    }
    const int pixelBytes = bitsPerPixel / 8;
    const int64_t wholePixels = rowBytes / pixelBytes;
    for (int64_t x = 0; x < wholePixels && x < width; ++x) {
      const uint8_t* p = in + x * pixelBytes;
      const uint32_t value = pixelBytes == 2 ? (p[0] | (p[1] << 8)) : ReadU32(p);
      out[x * 3 + 0] = ExtractChannel(value, masks[2], shifts[2], counts[2]);
      out[x * 3 + 1] = ExtractChannel(value, masks[1], shifts[1], counts[1]);
      out[x * 3 + 2] = ExtractChannel(value, masks[0], shifts[0], counts[0]);
    }
  }
  return 1;
}

std::string Dib::EncodeBmp() {
  std::string out;
  if (!HasBitmap()) return out;
  const int bitsPerPixel = infoHeader.biBitCount;
  const uint32_t pixelBytes = static_cast<uint32_t>(DibStride(bitsPerPixel, width) * height);
  uint32_t paletteEntries = 0;
  if (paletteCount > 0) {
    paletteEntries = infoHeader.biClrUsed != 0 ? infoHeader.biClrUsed : 256;
    paletteEntries = std::min<uint32_t>(paletteEntries, static_cast<uint32_t>(paletteCount));
  }
  fileHeader.bfType = kBmpSignature;
  fileHeader.bfReserved1 = fileHeader.bfReserved2 = 0;
  fileHeader.bfOffBits = static_cast<uint32_t>(kFileHeaderBytes + kCoreInfoBytes + paletteEntries * sizeof(RgbQuad));
  fileHeader.bfSize = pixelBytes + fileHeader.bfOffBits;
  infoHeader.biSize = kCoreInfoBytes;
  infoHeader.biWidth = width;
  infoHeader.biHeight = height;
  infoHeader.biPlanes = 1;
  infoHeader.biCompression = BI_RGB;
  infoHeader.biSizeImage = 0;
  infoHeader.biXPelsPerMeter = infoHeader.biYPelsPerMeter = 0;
  infoHeader.biClrImportant = 0;
  if (bitsPerPixel == 24) infoHeader.biClrUsed = 0;

  out.reserve(fileHeader.bfSize);
  out.append(reinterpret_cast<const char*>(&fileHeader), kFileHeaderBytes);
  out.append(reinterpret_cast<const char*>(&infoHeader), kCoreInfoBytes);
  out.append(reinterpret_cast<const char*>(palette), paletteEntries * sizeof(RgbQuad));
  out.append(reinterpret_cast<const char*>(bits), pixelBytes);
  return out;
}

bool Dib::SaveBmpFile(std::string_view path) {
  if (!HasBitmap()) return false;
  // Written beside the old file and renamed over it, so a failed write never
  // destroys a good save image.
  return platform::WriteFileAtomic(path, EncodeBmp());
}
