// A 24-bit bottom-up BMP of a window picture; the pixel rows are already in
// the file's layout, so they are written as they are.
#include "platform/headless/bmp_snapshot.h"

#include <cstdint>
#include <string>

#include "platform/files.h"

namespace platform::headless {
namespace {

void Put16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

bool WriteBmpSnapshot(const std::string& hostPath, const ImageView& image) {
  if (!image.bits) return false;
  uint32_t pixelBytes = static_cast<uint32_t>(image.ByteSize());
  std::string out;
  out.reserve(54 + pixelBytes);
  out += "BM";
  Put32(out, 54 + pixelBytes);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(image.width));
  Put32(out, static_cast<uint32_t>(image.height));
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, pixelBytes);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  out.append(reinterpret_cast<const char*>(image.bits), pixelBytes);
  return WriteHostFileAtomic(hostPath, out);
}

}  // namespace platform::headless
