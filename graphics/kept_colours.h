// The colours of an 8-bit sprite kept as a 24-bit picture for its palette and
// key index: sprites are drawn every frame while their pixels and palette
// rarely change, and the 24-bit keyed rows outrun a palette look-up per pixel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/dib.h"

class KeptColours {
 public:
  // Makes the picture again when the pixels, the palette or the key index
  // (outside 0..255: none) differ from those it was made from; `image` is
  // 8-bit with 256 entries. False when there is no memory for it.
  bool Update(const Dib& image, int key);
  // The colour of the key index's pixels in the picture, which no other entry
  // of the palette has (kNoKey24 without a key).
  uint32_t KeyColour() const { return keyColour; }
  // A byte value that the key index's pixels have in every channel and no
  // other pixel has in any, or -1 where each value is taken (KeyColour still
  // holds).
  int KeyByte() const { return keyByte; }
  const Dib& Colours() const { return colours; }

 private:
  bool MadeFrom(const Dib& image, int key) const;

  Dib colours;
  uint32_t version = 0;
  int madeForKey = -1;
  RgbQuad palette[256] = {};
  uint32_t keyColour = 0xFFFFFFFFu;
  int keyByte = -1;
};
