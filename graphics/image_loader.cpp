// LoadImageWithTag and LoadImageJpegFallback: the spec is parsed and applied,
// the file is searched for in the engine's order, decoded by its extension,
// and the outcome table decides what a missing image becomes.
#include "graphics/image_loader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "archive/archive_lookup.h"
#include "archive/archive_member.h"
#include "archive/archive_settings.h"
#include "archive/extraction.h"
#include "archive/spb_decoder.h"
#include "archive/temp_copy.h"
#include "core/error_captions.h"
#include "graphics/bit_blt.h"
#include "graphics/image_load_settings.h"
#include "graphics/image_spec.h"
#include "graphics/loader_seams.h"
#include "graphics/sprite.h"
#include "graphics/texts.h"
#include "interpreter/script_buffer.h"
#include "interpreter/string_log.h"
#include "interpreter/variables.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/game_files.h"

namespace {

// Under imageLoadQuiet, a missing image becomes a 24-bit square this many pixels on a side.
constexpr int kQuietBlankSize = 2;

// An extracted copy, whole within the pictures' bound; empty when it cannot be read.
std::string ReadHostFile(const std::string& path) {
  return platform::ReadGameFileCopy(path, platform::GameFileKind::kPicture).value_or(std::string());
}

// "a.b.JPG" gives "jpg", and a name with no dot gives an empty extension.
std::string ExtensionAfterLastDot(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : LowerAsciiLetters(name.substr(dot + 1));
}

// What the search did, and what the loader does next.
enum class Search {
  kDecoded,      // something was decoded (or tried): on to the "nothing loaded" check
  kEndAtOnce,    // loading ends, nothing reported
};

// The blank counts as loaded, so LoadImageWithTag's empty-image check does not fire.
void MakeQuietBlank(Sprite* sprite) { sprite->CreateSurface(kQuietBlankSize, kQuietBlankSize, 24); }

// No image plug-in row for the extension: quiet under jpegmode or noloaderror.
Search NoPluginRow(const std::string& name) {
  // kDecoded hands on to LoadImageWithTag's empty-image check, which only stays quiet under
  // jpegmode. noloaderror alone still reaches kLoadFailed there.
  if (imageLoadSettings.jpegMode || imageLoadSettings.noLoadError) return Search::kDecoded;
  ReportErrorFormat(kCaptionLoadError, kCannotOpenFile, name.c_str());
}

// A file on disk (or extracted to one), decoded by the extension after its last '.'.
Search DecodeFile(Sprite* sprite, const std::string& name, bool hostPath) {
  const std::string extension = ExtensionAfterLastDot(name);
  // Both spellings go to the JPEG loader. hostPath selects a real path, such as an extracted copy,
  // over a game file name.
  if (extension == "jpg" || extension == "jpeg") {
    hostPath ? sprite->LoadJpegHostFile(name) : sprite->LoadJpegFile(name);
  } else if (extension == "spb") {
    if (hostPath) {
      // The old picture is released first, so a failed decode leaves the sprite empty rather than
      // holding the previous image.
      sprite->ReleaseSpriteSurface();
      const std::string bytes = ReadHostFile(name);
      // The decoder reports the image size through the callback. The callback allocates a 24-bit
      // bitmap and returns its view, or an empty view when allocation fails.
      DecodeSpbBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), [sprite](int w, int h) {
        return sprite->dib.CreateEmptyDib(w, h, 24) ? sprite->dib.View() : platform::ImageView{};
      });
      sprite->AdoptLoadedDib();
    } else {
      sprite->LoadSpbFile(name);
    }
  } else if (extension == "bmp") {
    sprite->ReleaseSpriteSurface();
    if (hostPath) {
      const std::string bytes = ReadHostFile(name);
      sprite->dib.LoadBmpFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    } else {
      sprite->dib.LoadBmpFile(name);
    }
    sprite->AdoptLoadedDib();
  } else if (const std::optional<std::string> dll = FindImagePlugin(extension)) {
    sprite->ReleaseSpriteSurface();
    if (hostPath) {
      std::FILE* file = std::fopen(name.c_str(), "rb");
      if (file != nullptr) {
        std::fseek(file, 0, SEEK_END);
        // The size is found by seeking to the end and back, then capped at INT32_MAX for the
        // plug-in's 32-bit size operand.
        const long size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        sprite->LoadSurfaceWithPlugin(file, static_cast<int32_t>(std::min<long>(size, INT32_MAX)), dll->c_str());
        std::fclose(file);
      }
    } else {
      sprite->dib.LoadDibWithPlugin(name, dll->c_str());
      sprite->AdoptLoadedDib();
    }
  } else {
    // No decoder knows the extension.
    return NoPluginRow(name);
  }
  return Search::kDecoded;
}

Search ThroughExtractors(Sprite* sprite, const std::string& name) {
  std::string tempPath = name;
  // ExtractToTempFile is given tempPath to update. The copy it names is decoded as a host file and
  // then removed, whatever the decode gave.
  if (ExtractToTempFile(tempPath)) {
    const Search result = DecodeFile(sprite, tempPath, true);
    RemoveTempCopy(tempPath);
    return result;
  }
  // The quiet blank is tested before the jpegmode and noloaderror flags. Those flags end loading
  // at once, with no empty-image check.
  if (imageLoadSettings.imageLoadQuiet) {
    MakeQuietBlank(sprite);
    return Search::kDecoded;
  }
  if (imageLoadSettings.jpegMode || imageLoadSettings.noLoadError) return Search::kEndAtOnce;
  ReportErrorFormat(kCaptionLoadError, kCannotOpenFile, name.c_str());
}

Search InArchives(Sprite* sprite, const std::string& name) {
  // Only the last three characters choose the decoder here.
  const std::string last3 = name.size() >= 3 ? LowerAsciiLetters(std::string_view(name).substr(name.size() - 3)) : "";
  ArchiveEntryLocation at;
  // A result of 0 or more means the entry was found, and `at` then holds its archive and member
  // position.
  const bool found = FindArchiveEntry(name, &at) >= 0;
  // Found jpg and bmp members are decoded directly from the archive.
  if (last3 == "jpg" || last3 == "bmp") {
    if (found) {
      if (last3 == "jpg") {
        sprite->LoadJpegFromArchive(at.kind, at.memberOffset, at.storedSize, at.originalSize, at.archivePath);
      } else {
        sprite->LoadArchiveImageEntry(at.kind, at.memberOffset, at.storedSize, at.originalSize, at.archivePath);
      }
      return Search::kDecoded;
    }
    // The two rows test their flags in different orders.
    if (last3 == "jpg") {
      if (imageLoadSettings.jpegMode || imageLoadSettings.noLoadError) return Search::kDecoded;
      if (imageLoadSettings.imageLoadQuiet) return MakeQuietBlank(sprite), Search::kDecoded;
    } else {
      if (imageLoadSettings.imageLoadQuiet) return MakeQuietBlank(sprite), Search::kDecoded;
      if (imageLoadSettings.jpegMode || imageLoadSettings.noLoadError) return Search::kDecoded;
    }
    // A jpg or bmp that is in no archive, with none of the quiet flags set, is reported as not in
    // the archives.
    ReportErrorFormat(kCaptionError, kNotInArchives, name.c_str());
  }
  // A name of any other extension that is in no archive is tried through the extractors.
  if (!found) return ThroughExtractors(sprite, name);
  // The plug-in row is looked up by the three-character tail, not by the extension after the last
  // dot.
  const std::optional<std::string> dll = FindImagePlugin(last3);
  if (!dll) return NoPluginRow(name);
  std::FILE* file = nullptr;
  int decoded = 0;
  if (OpenArchiveMember(at.archivePath, at.memberOffset, at.storedSize, &file) == MemberOpen::kOpened) {
    decoded = sprite->LoadSurfaceWithPlugin(file, at.storedSize, dll->c_str());
    std::fclose(file);
  }
  // When the member cannot be opened or the plug-in decodes nothing, the extractors get a try.
  return decoded ? Search::kDecoded : ThroughExtractors(sprite, name);
}

// The search order is a plain file, then the archives when they are on, then the extractors.
Search SearchAndDecode(Sprite* sprite, const std::string& name) {
  if (platform::FileExists(name)) return DecodeFile(sprite, name, false);
  if (archiveSettings.archivesOn) return InArchives(sprite, name);
  return ThroughExtractors(sprite, name);
}

void ApplyParsedTag(Sprite* sprite, const ParsedImageSpec& parsed) {
  // A negative transMode means the tag named none, so the default set earlier stays.
  if (parsed.transMode >= 0) sprite->transMode = parsed.transMode;
  if (parsed.hasKeyColour) {
    // keyColour is 0xRRGGBB: 0x336699 gives red 51, green 102 and blue 153.
    sprite->keyRed = static_cast<int32_t>((parsed.keyColour >> 16) & 255);
    sprite->keyGreen = static_cast<int32_t>((parsed.keyColour >> 8) & 255);
    sprite->keyBlue = static_cast<int32_t>(parsed.keyColour & 255);
  }
  if (parsed.hasKeyIndex) sprite->keyIndex = parsed.keyIndex;
  // Cell data is replaced as a whole. animStart restarts now, and a stale per-cell table is
  // dropped even when the new tag has none.
  if (parsed.hasCells) {
    sprite->cellCount = parsed.cellCount;
    sprite->cellMs = parsed.cellMs;
    sprite->animMode = parsed.animMode;
    sprite->animStart = platform::TimeGetTime();
    sprite->cellMsTable.reset();
    if (!parsed.cellMsTable.empty()) {
      sprite->cellMsTable = std::make_unique<int32_t[]>(parsed.cellMsTable.size());
      std::copy(parsed.cellMsTable.begin(), parsed.cellMsTable.end(), sprite->cellMsTable.get());
    }
  }
}

void ReportSpecError(const ParsedImageSpec& parsed, const char* spec) {
  switch (parsed.error) {
    case ImageSpecError::kNone: return;
    case ImageSpecError::kTag: ReportError(kCaptionTagError, kTagError);
    case ImageSpecError::kTextNeedsColour: ReportError(kCaptionError, kTextTagNeedsColour);
    case ImageSpecError::kBadColour:
      // The interpreter's colour reader reports a bad digit in its own words.
      ParseHtmlColor(spec + parsed.colourAt);
      ReportError(kCaptionTagError, kTagError);
  }
}

void BuildTextSprite(Sprite* sprite, const ParsedImageSpec& parsed) {
  // A text sprite is a colour-and-mask image with one cell per listed colour, frozen on cell 0
  // with animMode 3.
  sprite->isTextSprite = 1;
  sprite->transMode = kTransColourAndMask;
  sprite->cellCount = static_cast<int32_t>(parsed.textColours.size());
  sprite->cell = 0;
  sprite->cellMs = kFrozenCellMs;
  sprite->animMode = 3;
  sprite->animStart = platform::TimeGetTime();
  int32_t colours[kMaxTextSpriteColours + 1];
  // Slots after the parsed colours read -1.
  std::fill(std::begin(colours), std::end(colours), -1);
  std::copy(parsed.textColours.begin(), parsed.textColours.end(), colours);
  std::string text = parsed.text;
  // A variable operand takes its text from that string variable, after its number is checked. The
  // text is then cut to the spec limit.
  if (parsed.textIsVariable) text = variables.strVars[CheckVariableNumber(parsed.textVariable)].c_str();
  text.resize(std::min(text.size(), kMaxImageSpecLength));
  // The glyph type comes from mojiType when that seam is set, and 0 otherwise. A sized tag's own
  // type overrides it.
  const int glyphType = loaderSeams.mojiType ? *loaderSeams.mojiType : 0;
  if (parsed.textSized) {
    // The pitch passed on is the glyph width plus the tag's extra pitch, so width 20 with pitch 4
    // steps 24.
    loaderSeams.buildTextSpriteSized(sprite, colours, text.c_str(), parsed.textWidth, parsed.textHeight,
                                     parsed.textWidth + parsed.textPitch, parsed.hasTextType ? parsed.textType : glyphType);
  } else {
    loaderSeams.buildTextSpriteDefault(sprite, colours, text.c_str(), glyphType, 1);
  }
}

// The colour image beside its mask in one colour-and-mask surface.
void MergeMaskImage(Sprite* sprite, const std::string& maskSpec) {
  // The mask fills the right half of one double-width cell, so more than one cell is rejected.
  if (sprite->cellCount > 1) ReportError(kCaptionError, kMaskNeedsOneCell);
  Sprite mask;
  // The mask goes through the same loader, including the jpegmode fallback.
  LoadImageJpegFallback(&mask, maskSpec.c_str());
  const int width = sprite->GetCellWidth(), height = sprite->dib.height;
  Sprite merged;
  merged.CreateSurface(width * 2, height, 24);
  merged.BltToSurface(0, 0, width, height, sprite->dc, 0, 0, SRCCOPY);
  // Without a loaded mask, only the left half is copied, and the right half stays as CreateSurface
  // made it.
  if (mask.HasImage()) merged.BltToSurface(width, 0, width, height, mask.dc, 0, 0, SRCCOPY);
  // The sprite is reset before it takes the merged bitmap, and both sprites adopt their bitmaps
  // afterwards. The mode is set last, after the reset.
  sprite->ResetSprite();
  sprite->dib.TakeBitmap(merged.dib);
  merged.AdoptLoadedDib();
  sprite->AdoptLoadedDib();
  sprite->transMode = kTransColourAndMask;
}

}  // namespace

void ApplyImageFilters(Sprite* sprite, const ImageSpecFilters& filters) {
  if (!filters.Any() || !sprite->HasImage()) return;
  if (sprite->dib.BitCount() != 24) ReportError(kCaptionError, kFilterNeedsTrueColour);
  // Negative factors count as 0, and products are taken in 64 bits so large factors cannot
  // overflow before the 255 cap. For example, a value of 200 with brightness 128 gives 200 * 128 /
  // 255 = 100.
  const int64_t brightness = std::max(filters.brightnessFactor, 0);
  // The factors are in byte order blue, green, red, matching the pixel layout.
  const int64_t factors[3] = {std::max(filters.blue, 0), std::max(filters.green, 0), std::max(filters.red, 0)};
  const int width = sprite->GetCellWidth(), pitch = sprite->GetCellPitch();
  // Every cell, so hover and animation cells match the first one.
  for (int cell = 0; cell < std::max(sprite->cellCount, 1); ++cell) {
    for (int y = 0; y < sprite->dib.height; ++y) {
      // Each cell starts pitch pixels, or pitch * 3 bytes, further along the row.
      uint8_t* p = sprite->dib.RowFromTop(y) + static_cast<size_t>(cell) * pitch * 3;
      for (int x = 0; x < width; ++x, p += 3) {
        for (int c = 0; c < 3; ++c) {
          int64_t v = p[c];
          if (filters.brightness) v = std::min<int64_t>(255, v * brightness / 255);
          if (filters.colour) v = std::min<int64_t>(255, v * factors[c] / 255);
          p[c] = static_cast<uint8_t>(v);
        }
      }
    }
  }
}

void LoadImageWithTag(Sprite* sprite, const char* specIn) {
  const std::string spec(std::string_view(specIn).substr(0, kMaxImageSpecLength));
  // The same non-empty spec as already loaded only rewinds to cell 0, with no reload.
  if (sprite->spec[0] != '\0' && spec == sprite->spec) {
    sprite->cell = 0;
    return;
  }
  sprite->ResetSprite();
  std::snprintf(sprite->spec, sizeof sprite->spec, "%s", spec.c_str());
  // Each fresh load starts from the transmode default; a tag may override it below.
  sprite->transMode = imageLoadSettings.defaultTransMode;
  const ParsedImageSpec parsed = ParseImageSpec(spec);
  // "*" needs no file: a 1 x 1 keyed surface. The spec is written again after CreateSurface, as at
  // the other exits.
  if (parsed.star) {
    sprite->CreateSurface(1, 1, 24);
    std::snprintf(sprite->spec, sizeof sprite->spec, "%s", spec.c_str());
    sprite->transMode = kTransKeyTopLeft;
    return;
  }
  ReportSpecError(parsed, spec.c_str());
  ApplyParsedTag(sprite, parsed);
  if (parsed.isText) {
    BuildTextSprite(sprite, parsed);
    std::snprintf(sprite->spec, sizeof sprite->spec, "%s", spec.c_str());
    return;
  }

  const std::string name = parsed.fileName.substr(0, kMaxImageSpecLength);
  // The file name, with the tags stripped, is what goes to the file log.
  if (imageLoadSettings.fileLogOn) AddStringLogEntry(nameLogs.fileLog, name.c_str());
  // A mask beside the picture, cells, and filters (which go by cell) need the
  // picture at its own size.
  if (parsed.hasMask || sprite->cellCount > 1 || parsed.filters.Any()) sprite->loadFrame = {};
  // kEndAtOnce returns without the empty-image error.
  if (SearchAndDecode(sprite, name) == Search::kEndAtOnce) return;
  // With nothing loaded, only jpegmode avoids the error. LoadImageJpegFallback relies on this to
  // retry.
  if (!imageLoadSettings.jpegMode && !sprite->HasImage()) ReportError(kCaptionError, kLoadFailed);
  if (!sprite->HasImage()) return;
  // A loader releases the surface before decoding, which empties the spec.
  std::snprintf(sprite->spec, sizeof sprite->spec, "%s", spec.c_str());
  // The mask is merged before the filters run.
  if (parsed.hasMask) MergeMaskImage(sprite, parsed.maskSpec);
  ApplyImageFilters(sprite, parsed.filters);
}

// The retry happens only under jpegmode and only when the first load gave nothing.
void LoadImageJpegFallback(Sprite* sprite, const char* spec) {
  LoadImageWithTag(sprite, spec);
  if (!imageLoadSettings.jpegMode || sprite->HasImage()) return;
  // In a copy, the extension after the last '.': b -> j, then m -> p, then p -> g.
  std::string changed(std::string_view(spec).substr(0, kMaxImageSpecLength));
  const size_t dot = changed.rfind('.');
  if (dot != std::string::npos) {
    size_t i = dot + 1;
    // The change is case-sensitive and stops at the first letter that does not match. "a.bmp"
    // becomes "a.jpg", "a.bak" becomes "a.jak", and "A.BMP" stays as it is.
    if (i < changed.size() && changed[i] == 'b') {
      changed[i++] = 'j';
      if (i < changed.size() && changed[i] == 'm') {
        changed[i++] = 'p';
        if (i < changed.size() && changed[i] == 'p') changed[i] = 'g';
      }
    }
  }
  LoadImageWithTag(sprite, changed.c_str());
  // The error names the changed spec, the one that was tried last.
  if (!sprite->HasImage()) ReportError(kCaptionJpegModeLoadError, changed.c_str());
}
