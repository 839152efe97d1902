// JPEG through libjpeg-turbo, decoded row by row straight into the bitmap in
// blue-green-red order; grey pictures are widened and CMYK ones converted.
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "graphics/dib.h"
#include "graphics/picture_decoder.h"

namespace {

struct JpegErrorExit {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegErrorExit*>(info->err);
  std::longjmp(error->jump, 1);
}

void OnJpegMessage(j_common_ptr, int) {}  // warnings of damaged data are not shown

// Everything that needs cleaning up lives outside the function that jumps.
struct JpegDecodeState {
  jpeg_decompress_struct info{};
  JpegErrorExit error{};
  std::vector<uint8_t> cmykRow;
};

bool DecodeInto(JpegDecodeState& s, const uint8_t* data, size_t size, Dib* out) {
  if (setjmp(s.error.jump)) return false;
  jpeg_create_decompress(&s.info);
  jpeg_mem_src(&s.info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&s.info, TRUE) != JPEG_HEADER_OK) return false;
  const bool cmyk = s.info.jpeg_color_space == JCS_CMYK || s.info.jpeg_color_space == JCS_YCCK;
  s.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  if (s.info.image_width < 1 || s.info.image_height < 1 || s.info.image_width > kMaxDibDimension ||
      s.info.image_height > kMaxDibDimension) {
    return false;
  }
  jpeg_start_decompress(&s.info);
  if (!out->CreateEmptyDib(static_cast<int>(s.info.output_width), static_cast<int>(s.info.output_height), 24)) {
    return false;
  }
  if (cmyk) s.cmykRow.resize(static_cast<size_t>(s.info.output_width) * 4);
  // Adobe writes CMYK inverted, as nearly every CMYK JPEG is.
  const bool inverted = s.info.saw_Adobe_marker;
  while (s.info.output_scanline < s.info.output_height) {
    uint8_t* row = out->RowFromTop(static_cast<int>(s.info.output_scanline));
    if (!cmyk) {
      JSAMPROW rows[1] = {row};
      jpeg_read_scanlines(&s.info, rows, 1);
      continue;
    }
    JSAMPROW rows[1] = {s.cmykRow.data()};
    jpeg_read_scanlines(&s.info, rows, 1);
    for (size_t x = 0; x < s.info.output_width; ++x) {
      const uint8_t* p = &s.cmykRow[x * 4];
      int c = p[0], m = p[1], y = p[2], k = p[3];
      if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
      row[x * 3 + 0] = static_cast<uint8_t>(y * k / 255);
      row[x * 3 + 1] = static_cast<uint8_t>(m * k / 255);
      row[x * 3 + 2] = static_cast<uint8_t>(c * k / 255);
    }
  }
  jpeg_finish_decompress(&s.info);
  return true;
}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, Dib* out) {
  out->FreeBitmap();
  JpegDecodeState state;
  state.info.err = jpeg_std_error(&state.error.manager);
  state.error.manager.error_exit = OnJpegError;
  state.error.manager.emit_message = OnJpegMessage;
  const bool decoded = DecodeInto(state, data, size, out);
  jpeg_destroy_decompress(&state.info);
  if (!decoded) out->FreeBitmap();
  return decoded;
}
