// GIF through giflib: the first frame placed on its logical screen over
// black, transparent pixels left black.
#include <algorithm>
#include <cstring>

#include <gif_lib.h>

#include "graphics/dib.h"
#include "graphics/picture_decoder.h"

namespace {

struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t at;
};

int ReadFromMemory(GifFileType* file, GifByteType* buffer, int length) {
  auto* reader = static_cast<MemoryReader*>(file->UserData);
  const size_t n = std::min(static_cast<size_t>(std::max(length, 0)), reader->size - reader->at);
  std::memcpy(buffer, reader->data + reader->at, n);
  reader->at += n;
  return static_cast<int>(n);
}

}  // namespace

bool DecodeGif(const uint8_t* data, size_t size, Dib* out) {
  out->FreeBitmap();
  MemoryReader reader{data, size, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
  if (gif == nullptr) return false;
  bool decoded = false;
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
    const SavedImage& frame = gif->SavedImages[0];
    const GifImageDesc& d = frame.ImageDesc;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    const int width = gif->SWidth > 0 ? gif->SWidth : d.Width;
    const int height = gif->SHeight > 0 ? gif->SHeight : d.Height;
    if (map != nullptr && frame.RasterBits != nullptr && out->CreateEmptyDib(width, height, 24)) {
      GraphicsControlBlock control{};
      control.TransparentColor = NO_TRANSPARENT_COLOR;
      DGifSavedExtensionToGCB(gif, 0, &control);
      for (int y = 0; y < d.Height; ++y) {
        const int ty = d.Top + y;
        if (ty < 0 || ty >= height) continue;
        uint8_t* row = out->RowFromTop(ty);
        for (int x = 0; x < d.Width; ++x) {
          const int tx = d.Left + x;
          if (tx < 0 || tx >= width) continue;
          const int index = frame.RasterBits[static_cast<size_t>(y) * d.Width + x];
          if (index == control.TransparentColor || index >= map->ColorCount) continue;
          const GifColorType& c = map->Colors[index];
          row[tx * 3 + 0] = c.Blue;
          row[tx * 3 + 1] = c.Green;
          row[tx * 3 + 2] = c.Red;
        }
      }
      decoded = true;
    }
  }
  DGifCloseFile(gif, &error);
  return decoded;
}
