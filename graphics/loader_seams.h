// Where the image loader meets parts built elsewhere: text sprites and the
// glyph type setting. Each entry has a harmless
// default; the owning subsystem binds its routine when the engine starts.
#pragma once

#include <cstdint>
#include <vector>

class Sprite;

struct LoaderSeams {
  // Text sprites. `colours` holds up to 11 0xRRGGBB values, ended by -1 when
  // fewer. Sized: width, height, character pitch (width + gap), glyph type.
  void (*buildTextSpriteSized)(Sprite* sprite, const int32_t* colours, const char* text, int width, int height,
                               int pitch, int glyphType);
  void (*buildTextSpriteDefault)(Sprite* sprite, const int32_t* colours, const char* text, int glyphType, int flag);
  // The text window's current glyph type (`mojitype`); null reads as 0.
  const int32_t* mojiType;
};

extern LoaderSeams loaderSeams;
void ResetLoaderSeams();
// The defaults that stand in for an owner not bound yet (for the start-up check).
std::vector<const void*> LoaderSeamPlaceholders();
