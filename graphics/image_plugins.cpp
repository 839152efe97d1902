// Image decoder plug-ins: GetPicture in file or memory mode, and the copy of
// the blocks it returns into a bitmap. The sizes the plug-in claims are
// checked against the blocks it really allocated.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "core/dll_cache.h"
#include "graphics/dib.h"
#include "graphics/sprite.h"
#include "platform/files.h"
#include "platform/image_plugin_abi.h"

namespace {

// The mode argument of GetPicture: in file mode the first argument is a host path and the length
// is 0, and in memory mode it points at `length` bytes already read.
constexpr unsigned kFileMode = 0;
constexpr unsigned kMemoryMode = 1;

// A null handle (the plug-in never filled it) is skipped. Otherwise the handle is unlocked until
// the returned lock count stops being positive, and only then freed.
void UnlockAndFree(OmbrLocalHandle handle) {
  if (handle == nullptr) return;
  while (OmbrLocalUnlock(handle) > 0) {
  }
  OmbrLocalFree(handle);
}

// Rebuilds a BMP file from the plug-in's blocks so that one length-aware
// reader validates every header.
int CopyPluginBlocks(Dib* dib, OmbrLocalHandle infoHandle, OmbrLocalHandle bitsHandle) {
  // These sizes come from the allocator, not from the plug-in's header. They bound how many header
  // and pixel bytes are copied.
  const size_t infoSize = OmbrLocalSize(infoHandle);
  const size_t bitsSize = OmbrLocalSize(bitsHandle);
  const auto* info = static_cast<const uint8_t*>(OmbrLocalLock(infoHandle));
  const auto* bits = static_cast<const uint8_t*>(OmbrLocalLock(bitsHandle));
  int result = 0;
  // A failed lock, or an info block shorter than a BitmapInfoHeader, yields 0 without reading the
  // block.
  if (info != nullptr && bits != nullptr && infoSize >= sizeof(BitmapInfoHeader)) {
    BitmapInfoHeader header;
    std::memcpy(&header, info, sizeof header);
    // The header length is kept between the basic header and 124 bytes, the largest BMP info
    // header.
    const size_t headerBytes = std::clamp<size_t>(header.biSize, sizeof header, 124);
    size_t paletteEntries = header.biClrUsed;
    // A zero colour count with 8 or fewer bits means a full palette: 8-bit gives 256 entries and
    // 4-bit gives 16. A 24-bit image with a zero count keeps 0 entries.
    if (paletteEntries == 0 && header.biBitCount <= 8) paletteEntries = size_t{1} << header.biBitCount;
    paletteEntries = std::min<size_t>(paletteEntries, 256);
    // The copy never exceeds the block. When the block is shorter than header plus palette, the
    // resize below pads with zeros so the pixels still start at bfOffBits.
    const size_t infoBytes = std::min(infoSize, headerBytes + paletteEntries * sizeof(RgbQuad));
    BitmapFileHeader file{};
    file.bfType = kBmpSignature;
    // With a 40-byte header and 16 palette entries, the pixels start at sizeof file + 40 + 64.
    file.bfOffBits = static_cast<uint32_t>(sizeof file + headerBytes + paletteEntries * sizeof(RgbQuad));
    std::string bmp(reinterpret_cast<const char*>(&file), sizeof file);
    bmp.append(reinterpret_cast<const char*>(info), infoBytes);
    bmp.resize(file.bfOffBits, '\0');
    bmp.append(reinterpret_cast<const char*>(bits), bitsSize);
    result = dib->LoadBmpFromMemory(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size());
  }
  return result;
}

int CallGetPicture(Dib* dib, const char* dllName, const char* nameOrBytes, long length, unsigned mode) {
  // The export is looked up by name on each call; a missing plug-in or export gives 0.
  auto getPicture = reinterpret_cast<GetPictureProc>(GetPluginProc(dllName, "GetPicture"));
  if (getPicture == nullptr) return 0;
  OmbrLocalHandle info = nullptr, bits = nullptr;
  // Only status 0 counts as success, but both handles are freed whatever the status.
  const int status = getPicture(nameOrBytes, length, mode, &info, &bits, nullptr, 0);
  const int result = status == 0 ? CopyPluginBlocks(dib, info, bits) : 0;
  UnlockAndFree(info);
  UnlockAndFree(bits);
  return result;
}

}  // namespace

int Dib::LoadDibWithPlugin(std::string_view fileName, const char* dllName) {
  // The old bitmap is freed first, so any failure leaves the Dib empty.
  FreeBitmap();
  const std::optional<std::string> hostPath = platform::ResolveExistingFile(fileName);
  // A name that resolves to no existing file returns 0 without calling the plug-in.
  if (!hostPath) return 0;
  return CallGetPicture(this, dllName, hostPath->c_str(), 0, kFileMode);
}

int Dib::LoadDibWithPluginFromHandle(FILE* file, int32_t byteCount, const char* dllName) {
  FreeBitmap();
  if (file == nullptr || byteCount <= 0) return 0;
  OmbrLocalHandle block = OmbrLocalAlloc(OMBR_LMEM_FIXED, static_cast<size_t>(byteCount));
  auto* bytes = static_cast<char*>(OmbrLocalLock(block));
  int result = 0;
  // The bytes are read from the file's current position. A short read, or a block that could not
  // be allocated or locked, returns 0.
  if (bytes != nullptr && std::fread(bytes, 1, static_cast<size_t>(byteCount), file) == static_cast<size_t>(byteCount)) {
    result = CallGetPicture(this, dllName, bytes, byteCount, kMemoryMode);
  }
  UnlockAndFree(block);
  return result;
}

int Sprite::LoadSurfaceWithPlugin(FILE* file, int32_t byteCount, const char* dllName) {
  // AdoptLoadedDib runs even when loading fails, so the sprite then takes up the empty Dib.
  ReleaseSpriteSurface();
  const int result = dib.LoadDibWithPluginFromHandle(file, byteCount, dllName);
  AdoptLoadedDib();
  return result;
}
