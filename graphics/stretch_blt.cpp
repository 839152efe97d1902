// Software StretchBlt: the nearest-pixel stretch of the default mode, with
// its column map computed once per call, and the HALFTONE area average done
// in two passes (across, then down) with exact integer weights.
#include "graphics/stretch_blt.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

using platform::ImageView;

namespace {

bool Inside(const ImageView& image, int x, int y, int w, int h) {
  return image.bits && x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= image.width && y + h <= image.height;
}

// The source pixels one target pixel of an area stretch covers, and their
// weights; the weights of one target pixel add up to the source length.
struct Span {
  int first;
  std::vector<int> weights;
};

std::vector<Span> AreaSpans(int sourceLength, int targetLength) {
  std::vector<Span> spans(static_cast<size_t>(targetLength));
  for (int i = 0; i < targetLength; ++i) {
    // Units in which a source pixel is targetLength long and a target pixel
    // sourceLength long.
    const int64_t start = int64_t{i} * sourceLength, end = start + sourceLength;
    const int first = static_cast<int>(start / targetLength), last = static_cast<int>((end - 1) / targetLength);
    Span& span = spans[static_cast<size_t>(i)];
    span.first = first;
    for (int j = first; j <= last; ++j) {
      const int64_t from = std::max<int64_t>(start, int64_t{j} * targetLength);
      const int64_t to = std::min<int64_t>(end, int64_t{j + 1} * targetLength);
      span.weights.push_back(static_cast<int>(to - from));
    }
  }
  return spans;
}

}  // namespace

void StretchImageNearest(const ImageView& target, int dx, int dy, int dw, int dh, const ImageView& source, int sx,
                         int sy, int sw, int sh) {
  if (!target.bits || !source.bits || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  const int firstX = std::max(dx, 0), lastX = std::min<int64_t>(int64_t{dx} + dw, target.width);
  const int firstY = std::max(dy, 0), lastY = std::min<int64_t>(int64_t{dy} + dh, target.height);
  if (firstX >= lastX || firstY >= lastY) return;
  // Source column of every target column, -1 where it leaves the source.
  static thread_local std::vector<int> columns;
  columns.resize(static_cast<size_t>(lastX - firstX));
  for (int x = firstX; x < lastX; ++x) {
    const int64_t s = sx + (int64_t{x} - dx) * sw / dw;
    columns[static_cast<size_t>(x - firstX)] = s >= 0 && s < source.width ? static_cast<int>(s) * 3 : -1;
  }
  for (int y = firstY; y < lastY; ++y) {
    const int64_t s = sy + (int64_t{y} - dy) * sh / dh;
    if (s < 0 || s >= source.height) continue;
    const uint8_t* from = source.RowFromTop(static_cast<int>(s));
    uint8_t* to = target.PixelAt(firstX, y);
    for (int offset : columns) {
      if (offset >= 0) to[0] = from[offset], to[1] = from[offset + 1], to[2] = from[offset + 2];
      to += 3;
    }
  }
}

void HalftoneStretch(const ImageView& target, int dx, int dy, int dw, int dh, const ImageView& source, int sx,
                     int sy, int sw, int sh) {
  if (!Inside(target, dx, dy, dw, dh) || !Inside(source, sx, sy, sw, sh)) return;
  const std::vector<Span> across = AreaSpans(sw, dw), down = AreaSpans(sh, dh);
  // Pass 1: every source row of the area, averaged across into dw pixels.
  std::vector<uint8_t> rows(static_cast<size_t>(dw) * 3 * sh);
  for (int y = 0; y < sh; ++y) {
    const uint8_t* from = source.PixelAt(sx, sy + y);
    uint8_t* to = rows.data() + static_cast<size_t>(y) * dw * 3;
    for (int i = 0; i < dw; ++i) {
      const Span& span = across[static_cast<size_t>(i)];
      for (int k = 0; k < 3; ++k) {
        int64_t sum = 0;
        for (size_t j = 0; j < span.weights.size(); ++j) sum += int64_t{span.weights[j]} * from[(span.first + j) * 3 + k];
        to[i * 3 + k] = static_cast<uint8_t>((sum + sw / 2) / sw);
      }
    }
  }
  // Pass 2: down the rows into dh target rows.
  const size_t rowBytes = static_cast<size_t>(dw) * 3;
  for (int j = 0; j < dh; ++j) {
    const Span& span = down[static_cast<size_t>(j)];
    uint8_t* to = target.PixelAt(dx, dy + j);
    for (size_t b = 0; b < rowBytes; ++b) {
      int64_t sum = 0;
      for (size_t r = 0; r < span.weights.size(); ++r) sum += int64_t{span.weights[r]} * rows[(span.first + r) * rowBytes + b];
      to[b] = static_cast<uint8_t>((sum + sh / 2) / sh);
    }
  }
}
