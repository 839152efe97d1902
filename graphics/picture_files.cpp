// Sprite decoders of loose files: pictures (JPEG, GIF) and SPB, and the
// developer tools' copy of a picture onto the background.
#include <optional>
#include <string>

#include "archive/spb_decoder.h"
#include "core/error_captions.h"
#include "graphics/bit_blt.h"
#include "graphics/picture_decoder.h"
#include "graphics/shared_surfaces.h"
#include "graphics/sprite.h"
#include "platform/game_files.h"

namespace {

// A missing file and a picture that does not decode get the same error. The sprite's loadFrame is
// passed so that a JPEG decoder can decode straight into that frame.
void DecodePictureOrReport(Sprite* sprite, const std::optional<std::string>& bytes) {
  if (!bytes || !DecodePicture(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), &sprite->dib,
                                &sprite->loadFrame)) {
    ReportError(kCaptionError, kPictureDecodeFailed);
  }
  sprite->AdoptLoadedDib();
}

}  // namespace

// The decoder is chosen by content, so BMP and GIF files load here as well as JPEG. The old
// surface is released first.
void Sprite::LoadJpegFile(std::string_view path) {
  ReleaseSpriteSurface();
  DecodePictureOrReport(this, platform::ReadGameFile(path, platform::GameFileKind::kPicture));
}

void Sprite::LoadJpegHostFile(const std::string& hostPath) {
  ReleaseSpriteSurface();
  DecodePictureOrReport(this, platform::ReadGameFileCopy(hostPath, platform::GameFileKind::kPicture));
}

void Sprite::LoadSpbFile(std::string_view path) {
  ReleaseSpriteSurface();
  // The SPB decoder calls back with the picture's size. The callback makes a 24-bit bitmap of that
  // size and returns its view to receive the pixels, or an empty view when the bitmap cannot be
  // made.
  DecodeSpbFromFile(std::string(path), [this](int width, int height) -> platform::ImageView {
    if (!dib.CreateEmptyDib(width, height, 24)) return {};
    return dib.View();
  });
  AdoptLoadedDib();
}

// `convgif`: the picture's first cell onto the background at (0, 0).
void LoadPictureToBackground(const char* path) {
  Sprite picture;
  picture.LoadJpegFile(path);
  // A picture that failed to load leaves the background untouched. Only the first cell's width is
  // copied, at the picture's full height.
  if (!picture.HasImage()) return;
  sharedSurfaces.backgroundSurface.BltToSurface(0, 0, picture.GetCellWidth(), picture.dib.height, picture.dc, 0, 0,
                                                SRCCOPY);
}
