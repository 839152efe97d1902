// Image members of the engine's archives: BMP members (LZSS, or SPB for the
// picture kind) and JPEG members, decoded from memory with a file fallback.
#include <cstdio>
#include <memory>
#include <string>

#include "archive/archive_files.h"
#include "archive/archive_settings.h"
#include "archive/lzss_decoder.h"
#include "archive/spb_decoder.h"
#include "archive/temp_copy.h"
#include "graphics/image_load_settings.h"
#include "graphics/picture_decoder.h"
#include "graphics/sprite.h"
#include "interpreter/error_captions.h"
#include "platform/files.h"
#include "shell/main_window.h"

namespace {

inline constexpr const char* kStoredBmpRefused =
    "BMP\x82\xAA\x88\xB3\x8Fk\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1";  // BMPが圧縮されていません
// The fallback copy of a JPEG member, in the private temporary folder.
inline constexpr const char* kJpegFallbackName = "dm.jpg";

constexpr int kStoredKind = 0;
constexpr int kSpbKind = 1;

// The archive opened at the member's data, or null.
FILE* OpenMember(std::string_view archivePath, int32_t memberOffset) {
  FILE* file = platform::OpenFile(archivePath, "rb");
  if (file == nullptr) return nullptr;
  if (std::fseek(file, static_cast<long>(memberOffset) + ArchiveLeadLength(), SEEK_SET) != 0) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

}  // namespace

void Sprite::LoadArchiveImageEntry(int kind, int32_t memberOffset, int32_t storedSize, int32_t originalSize,
                                   std::string_view archivePath) {
  ReleaseSpriteSurface();
  if (kind == kStoredKind) ReportError(kCaptionError, kStoredBmpRefused);
  FILE* file = OpenMember(archivePath, memberOffset);
  if (file == nullptr) return;
  archiveFiles.input = file;
  if (kind == kSpbKind) {
    DecodeSpbFromArchive([this](int width, int height) -> platform::ImageView {
      if (!dib.CreateEmptyDib(width, height, 24)) return {};
      return dib.View();
    });
  } else if (LzssSizesPlausible(storedSize, originalSize)) {
    const size_t capacity = static_cast<size_t>(originalSize) + kLzssBufferSlack;
    auto block = std::make_unique<uint8_t[]>(capacity);
    DecodeLzssToMemory(block.get(), capacity, storedSize);
    dib.LoadBmpFromMemory(block.get(), capacity);
  }
  archiveFiles.input = nullptr;
  std::fclose(file);
  AdoptLoadedDib();
}

void Sprite::LoadJpegFromArchive(int, int32_t memberOffset, int32_t storedSize, int32_t,
                                 std::string_view archivePath) {
  ReleaseSpriteSurface();
  // The stored bytes are the JPEG; both paths read exactly those.
  std::string bytes(storedSize > 0 ? static_cast<size_t>(storedSize) : 0, '\0');
  FILE* file = OpenMember(archivePath, memberOffset);
  if (file == nullptr) return;
  const bool complete = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  std::fclose(file);
  if (jpegInMemory && complete &&
      DecodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &dib)) {
    AdoptLoadedDib();
    return;
  }
  jpegInMemory = 0;
  // A new file in the private folder, never an existing file or link.
  std::string copy;
  FILE* out = CreateTempCopy(tempDirPath, kJpegFallbackName, &copy);
  if (out == nullptr) return;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  std::fclose(out);
  std::string again;
  if (std::FILE* in = written ? std::fopen(copy.c_str(), "rb") : nullptr) {
    again.resize(bytes.size());
    again.resize(std::fread(again.data(), 1, again.size(), in));
    std::fclose(in);
  }
  RemoveTempCopy(copy);
  if (!DecodePicture(reinterpret_cast<const uint8_t*>(again.data()), again.size(), &dib)) {
    ReportError(kCaptionError, kPictureDecodeFailed);
  }
  AdoptLoadedDib();
}
