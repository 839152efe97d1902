// The 24-bit picture kept for an 8-bit sprite: made by the palette row kernel
// from the palette with the key index's colour replaced by one no other
// entry has, so that keying by colour drops exactly the key index's pixels.
// Where a byte value is missing from every other entry, the key index's
// pixels take it in all three channels, and a byte compare finds them.
#include "graphics/kept_colours.h"

#include <cstring>

#include "graphics/kernels/blend_rows.h"

namespace {

uint32_t EntryColour(const RgbQuad& c) { return c.rgbBlue | (c.rgbGreen << 8) | (c.rgbRed << 16); }

// The key index's own colour when no other entry shares it; else the first
// of 0..255 no other entry has (255 entries cannot hold all 256).
uint32_t ColourOnlyTheKeyHas(const RgbQuad* palette, int key) {
  const uint32_t own = EntryColour(palette[key]);
  bool shared = false;
  bool taken[256] = {};
  for (int i = 0; i < 256; ++i) {
    if (i == key) continue;
    const uint32_t c = EntryColour(palette[i]);
    shared = shared || c == own;
    if (c < 256) taken[c] = true;
  }
  if (!shared) return own;
  uint32_t free = 0;
  while (taken[free]) ++free;
  return free;
}

// A byte value that no entry but the key index has in any of its three
// channels, or -1 (255 entries may well use all 256).
int ByteOnlyTheKeyMayHave(const RgbQuad* palette, int key) {
  bool taken[256] = {};
  for (int i = 0; i < 256; ++i) {
    if (i == key) continue;
    taken[palette[i].rgbBlue] = taken[palette[i].rgbGreen] = taken[palette[i].rgbRed] = true;
  }
  for (int v = 0; v < 256; ++v)
    if (!taken[v]) return v;
  return -1;
}

}  // namespace

bool KeptColours::MadeFrom(const Dib& image, int key) const {
  return colours.HasBitmap() && version == image.pixelsVersion && madeForKey == key &&
         colours.width == image.width && colours.height == image.height &&
         std::memcmp(palette, image.palette, sizeof palette) == 0;
}

bool KeptColours::Update(const Dib& image, int key) {
  // An index never equals a key outside 0..255.
  if (key < 0 || key > 255) key = -1;
  if (MadeFrom(image, key)) return true;
  if (colours.width != image.width || colours.height != image.height || !colours.HasBitmap()) {
    if (!colours.CreateEmptyDib(image.width, image.height, 24)) return false;
  }
  std::memcpy(palette, image.palette, sizeof palette);
  version = image.pixelsVersion;
  madeForKey = key;
  keyColour = kNoKey24;
  keyByte = -1;
  RgbQuad drawn[256];
  std::memcpy(drawn, palette, sizeof drawn);
  if (key >= 0) {
    keyByte = ByteOnlyTheKeyMayHave(palette, key);
    keyColour = keyByte >= 0 ? 0x010101u * static_cast<uint32_t>(keyByte) : ColourOnlyTheKeyHas(palette, key);
    drawn[key] = {static_cast<uint8_t>(keyColour), static_cast<uint8_t>(keyColour >> 8),
                  static_cast<uint8_t>(keyColour >> 16), 0};
  }
  const uint8_t* entries = reinterpret_cast<const uint8_t*>(drawn);
  PalettePlanes planes;
  BuildPalettePlanes(entries, &planes);
  // Both pictures run bottom-up with their own strides, so rows pair by index.
  for (int y = 0; y < image.height; ++y) {
    PaletteCopyRow8(colours.RowFromTop(y), image.RowFromTop(y), static_cast<size_t>(image.width), entries, &planes, -1);
  }
  return true;
}
