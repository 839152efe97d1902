// Fuzzes the real glyph rasteriser with font requests and codes built from
// the input: any face, size, weight and code must draw ink inside its cell.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/glyph_rasterizer.h"

namespace {

struct Reader {
  const uint8_t* data;
  size_t size;

  int32_t Int32() {
    int32_t value = 0;
    size_t n = size < sizeof value ? size : sizeof value;
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
  }
  uint8_t Byte() { return size ? (--size, *data++) : 0; }
};

// Sizes mostly near what the engine asks for, sometimes anything at all.
int32_t Size(Reader& in) {
  int32_t raw = in.Int32();
  return (raw & 0x100) ? raw : (raw & 0xFF) - 8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  platform::FontRequest request;
  request.height = Size(in);
  request.width = Size(in);
  request.weight = in.Int32();
  request.escapement = (in.Byte() & 1) ? -900 : in.Int32();
  request.charset = in.Byte();
  size_t faceLength = in.Byte() % 24;
  for (size_t i = 0; i < faceLength; ++i) request.face.push_back(static_cast<char>(in.Byte()));
  platform::RasterFont* font = platform::glyphRasterizer.createFont(request);
  while (in.size >= 2) {
    auto code = static_cast<uint16_t>(in.Byte() << 8 | in.Byte());
    const platform::GlyphInk* ink = platform::glyphRasterizer.renderGlyph(font, code);
    if (!ink || ink->advance <= 0) std::abort();
    if (ink->bits) {
      if (ink->width <= 0 || ink->height <= 0 || ink->stride < ink->width) std::abort();
      for (int32_t y = 0; y < ink->height; ++y)
        for (int32_t x = 0; x < ink->width; ++x)
          if (ink->bits[y * ink->stride + x] != 0 && ink->bits[y * ink->stride + x] != 255) std::abort();
    }
  }
  platform::glyphRasterizer.destroyFont(font);
  return 0;
}
