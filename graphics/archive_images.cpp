// Image members of the engine's archives: BMP members (LZSS, or SPB for the
// picture kind) and JPEG members, decoded from memory with a file fallback.
#include <cstdio>
#include <memory>
#include <string>

#include "archive/archive_files.h"
#include "archive/archive_member.h"
#include "archive/archive_settings.h"
#include "archive/lzss_decoder.h"
#include "archive/spb_decoder.h"
#include "archive/temp_copy.h"
#include "core/error_captions.h"
#include "core/main_window.h"
#include "graphics/image_load_settings.h"
#include "graphics/picture_decoder.h"
#include "graphics/sprite.h"
#include "graphics/texts.h"
#include "platform/files.h"

namespace {

// The fallback copy of a JPEG member, in the private temporary folder.
inline constexpr const char* kJpegFallbackName = "dm.jpg";

constexpr int kStoredKind = 0;
constexpr int kSpbKind = 1;

}  // namespace

void Sprite::LoadArchiveImageEntry(int kind, int32_t memberOffset, int32_t storedSize, int32_t originalSize,
                                   std::string_view archivePath) {
  ReleaseSpriteSurface();
  if (kind == kStoredKind) ReportError(kCaptionError, kStoredBmpRefused);
  // A member the file does not hold whole loads nothing, whatever it claims.
  FILE* file = nullptr;
  if (OpenArchiveMember(archivePath, memberOffset, storedSize, &file) != MemberOpen::kOpened) return;
  archiveRead.archiveFiles.input = file;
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
  archiveRead.archiveFiles.input = nullptr;
  std::fclose(file);
  AdoptLoadedDib();
}

void Sprite::LoadJpegFromArchive(int, int32_t memberOffset, int32_t storedSize, int32_t,
                                 std::string_view archivePath) {
  ReleaseSpriteSurface();
  // The stored bytes are the JPEG; both paths read exactly those, and only
  // once the file is known to hold them, so a damaged directory cannot make
  // the loader allocate or copy what it claims. Such a member is a picture
  // that does not decode.
  FILE* file = nullptr;
  const MemberOpen opened = OpenArchiveMember(archivePath, memberOffset, storedSize, &file);
  if (opened == MemberOpen::kNoArchive) return;
  if (opened == MemberOpen::kBeyondFile) ReportError(kCaptionError, kPictureDecodeFailed);
  std::string bytes(static_cast<size_t>(storedSize), '\0');
  const bool complete = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  std::fclose(file);
  if (imageLoadSettings.jpegInMemory && complete &&
      DecodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &dib, &loadFrame)) {
    AdoptLoadedDib();
    return;
  }
  imageLoadSettings.jpegInMemory = 0;
  // A new file in the private folder, never an existing file or link.
  std::string copy;
  FILE* out = CreateTempCopy(engineRecord.tempDirPath, kJpegFallbackName, &copy);
  if (out == nullptr) return;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (std::fclose(out) != 0) written = false;
  std::string again;
  if (std::FILE* in = written ? std::fopen(copy.c_str(), "rb") : nullptr) {
    again.resize(bytes.size());
    again.resize(std::fread(again.data(), 1, again.size(), in));
    std::fclose(in);
  }
  RemoveTempCopy(copy);
  if (!DecodePicture(reinterpret_cast<const uint8_t*>(again.data()), again.size(), &dib, &loadFrame)) {
    ReportError(kCaptionError, kPictureDecodeFailed);
  }
  AdoptLoadedDib();
}
