// GIF through giflib: the first frame placed on its logical screen over
// black, transparent pixels left black; no frame or screen beyond a bitmap's
// bounds is read.
#include <algorithm>
#include <cstring>
#include <vector>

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

// The records up to the first image, whose size is checked before its pixels
// are read (giflib's own whole-file read takes memory for every frame's
// claimed size first). The control block before the image gives its
// transparent colour.
bool ReadFirstFrame(GifFileType* gif, std::vector<GifByteType>* raster, GraphicsControlBlock* control) {
  GifRecordType type = UNDEFINED_RECORD_TYPE;
  while (type != TERMINATE_RECORD_TYPE) {
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return false;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
      if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4)
        DGifExtensionToGCB(block[0], block + 1, control);
      while (block != nullptr)
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR) return false;
      const GifImageDesc& d = gif->Image;
      if (!DibSizeAllowed(d.Width, d.Height, 8)) return false;
      raster->assign(static_cast<size_t>(d.Width) * d.Height, 0);
      // Interlaced rows come in four passes: every 8th from 0, every 8th from
      // 4, every 4th from 2, every 2nd from 1.
      constexpr int kPassStart[] = {0, 4, 2, 1}, kPassStep[] = {8, 8, 4, 2};
      for (int pass = 0; pass < (d.Interlace ? 4 : 1); ++pass) {
        const int start = d.Interlace ? kPassStart[pass] : 0, step = d.Interlace ? kPassStep[pass] : 1;
        for (int y = start; y < d.Height; y += step)
          if (DGifGetLine(gif, raster->data() + static_cast<size_t>(y) * d.Width, d.Width) == GIF_ERROR) return false;
      }
      return true;
    }
  }
  return false;
}

}  // namespace

bool DecodeGif(const uint8_t* data, size_t size, Dib* out) {
  out->FreeBitmap();
  MemoryReader reader{data, size, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
  if (gif == nullptr) return false;
  bool decoded = false;
  std::vector<GifByteType> raster;
  GraphicsControlBlock control{};
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  if (ReadFirstFrame(gif, &raster, &control)) {
    const GifImageDesc& d = gif->Image;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    const int width = gif->SWidth > 0 ? gif->SWidth : d.Width;
    const int height = gif->SHeight > 0 ? gif->SHeight : d.Height;
    if (map != nullptr && out->CreateEmptyDib(width, height, 24)) {
      for (int y = 0; y < d.Height; ++y) {
        const int ty = d.Top + y;
        if (ty < 0 || ty >= height) continue;
        uint8_t* row = out->RowFromTop(ty);
        for (int x = 0; x < d.Width; ++x) {
          const int tx = d.Left + x;
          if (tx < 0 || tx >= width) continue;
          const int index = raster[static_cast<size_t>(y) * d.Width + x];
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
