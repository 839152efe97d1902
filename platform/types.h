// Small value types shared by the platform layer and the engine: rectangles,
// opaque window handles and views of 24-bit pixel images.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Opaque handle of a window owned by the platform layer (null = none).
struct Window;
using WindowHandle = Window*;

// Opaque handle of the running program, handed to plug-ins and dialogs.
struct Instance;
using InstanceHandle = Instance*;

// A rectangle with exclusive right and bottom edges, as the window system uses.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  Rect Intersect(const Rect& o) const;
  Rect Union(const Rect& o) const;  // an empty side is ignored
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A 24-bit image laid out as plug-ins see it: blue, green, red bytes, rows
// bottom-up, each row padded to a multiple of four bytes.
struct ImageView {
  uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;

  static int StrideFor(int width) { return (width * 3 + 3) & ~3; }
  int Stride() const { return StrideFor(width); }
  size_t ByteSize() const { return static_cast<size_t>(Stride()) * height; }
  // Row y counted from the top of the picture.
  uint8_t* RowFromTop(int y) const { return bits + static_cast<size_t>(height - 1 - y) * Stride(); }
  uint8_t* PixelAt(int x, int y) const { return RowFromTop(y) + x * 3; }
};

}  // namespace platform
