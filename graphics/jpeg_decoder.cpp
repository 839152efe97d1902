// JPEG through libjpeg-turbo, decoded row by row straight into the bitmap in
// blue-green-red order; grey pictures are widened and CMYK ones converted.
// In a frame, only the rows and columns that show are decoded in full.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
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
  std::vector<uint8_t> row;  // one decoded row that does not go straight into the bitmap
};

// The part of a width x height picture that shows in a frameWidth x
// frameHeight surface, centred: picture columns [left, right) and rows
// [top, bottom), the picture's origin at (x, y) in the surface.
struct Shown {
  int left, right, top, bottom, x, y;
};

Shown ShownPart(int width, int height, int frameWidth, int frameHeight) {
  const int x = CentredStart(frameWidth, width), y = CentredStart(frameHeight, height);
  return {std::max(0, -x), std::min(width, frameWidth - x), std::max(0, -y), std::min(height, frameHeight - y), x, y};
}

// Adobe writes CMYK inverted, as nearly every CMYK JPEG is.
void CmykToBgr(const uint8_t* cmyk, uint8_t* bgr, int count, bool inverted) {
  for (int i = 0; i < count; ++i, cmyk += 4, bgr += 3) {
    int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    bgr[0] = static_cast<uint8_t>(y * k / 255);
    bgr[1] = static_cast<uint8_t>(m * k / 255);
    bgr[2] = static_cast<uint8_t>(c * k / 255);
  }
}

bool DecodeInto(JpegDecodeState& s, const uint8_t* data, size_t size, Dib* out, PictureFrame* frame) {
  if (setjmp(s.error.jump)) return false;
  jpeg_decompress_struct& info = s.info;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  // The picture's own size is held to a bitmap's limits, framed or not.
  if (!DibSizeAllowed(info.image_width, info.image_height, 24)) return false;
  jpeg_start_decompress(&info);
  const int width = static_cast<int>(info.output_width), height = static_cast<int>(info.output_height);
  const bool framed = frame != nullptr && frame->Any();
  const int surfaceWidth = framed ? frame->width : width, surfaceHeight = framed ? frame->height : height;
  if (!out->CreateEmptyDib(surfaceWidth, surfaceHeight, 24)) return false;
  const Shown shown = ShownPart(width, height, surfaceWidth, surfaceHeight);

  // Only the shown part is decoded in full; the rest is only read past. The
  // decoded part reaches one iMCU beyond what shows on every side, so that
  // the smoothing of subsampled colour at its edges, which differs from a
  // whole decode's, falls where nothing shows.
  const int marginX = info.max_h_samp_factor * DCTSIZE, marginY = info.max_v_samp_factor * DCTSIZE;
  JDIMENSION cropLeft = static_cast<JDIMENSION>(std::max(0, shown.left - marginX));
  JDIMENSION cropWidth = static_cast<JDIMENSION>(std::min(width, shown.right + marginX)) - cropLeft;
  if (cropWidth < info.output_width) jpeg_crop_scanline(&info, &cropLeft, &cropWidth);
  const int firstRow = std::max(0, shown.top - marginY);
  if (firstRow > 0) jpeg_skip_scanlines(&info, static_cast<JDIMENSION>(firstRow));

  const int shownWidth = shown.right - shown.left;
  // A row that is the whole picture width, in BGR, is decoded into its place.
  const bool direct = !cmyk && shownWidth == width;
  s.row.resize(static_cast<size_t>(cropWidth) * (cmyk ? 4 : 3));
  const bool inverted = info.saw_Adobe_marker;
  while (static_cast<int>(info.output_scanline) < shown.bottom) {
    const int y = static_cast<int>(info.output_scanline);
    uint8_t* target = y >= shown.top ? out->RowFromTop(shown.y + y) + static_cast<size_t>(shown.x + shown.left) * 3
                                     : nullptr;
    JSAMPROW rows[1] = {direct && target != nullptr ? target : s.row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    if (target == nullptr || direct) continue;
    const size_t from = static_cast<size_t>(shown.left) - cropLeft;
    if (cmyk) {
      CmykToBgr(&s.row[from * 4], target, shownWidth, inverted);
    } else {
      std::memcpy(target, &s.row[from * 3], static_cast<size_t>(shownWidth) * 3);
    }
  }
  if (info.output_scanline < info.output_height) jpeg_skip_scanlines(&info, info.output_height - info.output_scanline);
  jpeg_finish_decompress(&info);
  if (framed) frame->placed = width != surfaceWidth || height != surfaceHeight;
  return true;
}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, Dib* out, PictureFrame* frame) {
  out->FreeBitmap();
  JpegDecodeState state;
  state.info.err = jpeg_std_error(&state.error.manager);
  state.error.manager.error_exit = OnJpegError;
  state.error.manager.emit_message = OnJpegMessage;
  const bool decoded = DecodeInto(state, data, size, out, frame);
  jpeg_destroy_decompress(&state.info);
  if (!decoded) out->FreeBitmap();
  return decoded;
}
