// Helpers of the graphics tests: small surfaces of known colours, pixel reads
// and a little-endian writer for hand-made BMP fixtures.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include "core/main_window.h"
#include "core/report_error.h"
#include "graphics/multiply_table.h"
#include "graphics/sprite.h"
#include "interpreter/error_text.h"
#include "interpreter/seams.h"
#include "platform/encoding.h"
#include "tests/support/game_folder.h"

#include <cstdlib>

namespace gfxtest {

struct Bgr {
  uint8_t b = 0, g = 0, r = 0;
  friend bool operator==(const Bgr&, const Bgr&) = default;
};

inline void PrepareGraphics(int width = 640, int height = 480) {
  BuildMultiplyTable();
  screenWidth = width;
  screenHeight = height;
}

inline Bgr PixelAt(const Sprite& s, int x, int y) {
  const uint8_t* p = s.dib.RowFromTop(y) + x * 3;
  return {p[0], p[1], p[2]};
}

inline void SetPixel(Sprite& s, int x, int y, Bgr c) {
  uint8_t* p = s.dib.RowFromTop(y) + x * 3;
  p[0] = c.b, p[1] = c.g, p[2] = c.r;
}

inline void Fill(Sprite& s, Bgr c) {
  for (int y = 0; y < s.dib.height; ++y)
    for (int x = 0; x < s.dib.width; ++x) SetPixel(s, x, y, c);
}

// A 24-bit surface filled with one colour.
inline void MakeSurface(Sprite& s, int w, int h, Bgr fill) {
  s.CreateSurface(w, h, 24);
  Fill(s, fill);
}

using test_support::ScopedGameFolder;

// An error the engine reported, caught instead of ending the run.
struct ReportedError {
  std::string caption;  // UTF-8
  std::string message;  // UTF-8
};

inline void CatchReportedErrors() {
  errorReportSeams.endAfterError = [](const char* caption, const char* message, const char*, int) {
    errorReportInProgress = false;
    throw ReportedError{platform::Cp932ToUtf8(caption), platform::Cp932ToUtf8(message)};
  };
}

// Runs f; the error it reported, or nothing.
template <class F>
std::optional<ReportedError> ErrorOf(F&& f) {
  try {
    f();
  } catch (const ReportedError& e) {
    return e;
  }
  return std::nullopt;
}

// Little-endian byte writer for BMP fixtures.
struct Bytes {
  std::string data;
  Bytes& U8(uint8_t v) { data.push_back(static_cast<char>(v)); return *this; }
  Bytes& U16(uint16_t v) { return U8(v & 255).U8(v >> 8); }
  Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  Bytes& Zeros(size_t n) { data.append(n, '\0'); return *this; }
  const uint8_t* Ptr() const { return reinterpret_cast<const uint8_t*>(data.data()); }
  size_t Size() const { return data.size(); }
};

// File header plus a 40-byte info header; the caller appends palette and pixels.
inline Bytes BmpHeaders(int width, int height, int bpp, uint32_t clrUsed = 0, uint32_t compression = 0,
                        uint32_t offBits = 0) {
  Bytes b;
  b.U16(0x4D42).U32(0).U32(0).U32(offBits);
  b.U32(40).U32(static_cast<uint32_t>(width)).U32(static_cast<uint32_t>(height)).U16(1).U16(static_cast<uint16_t>(bpp));
  b.U32(compression).U32(0).U32(0).U32(0).U32(clrUsed).U32(0);
  return b;
}

}  // namespace gfxtest
