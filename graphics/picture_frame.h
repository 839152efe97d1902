// The frame a picture is to be shown in, which a decoder may decode into.
#pragma once

// A surface size a caller will show the picture in, centred, black around and
// cut at its edges (what `bg` does with a picture of another size). A decoder
// that can makes the bitmap that surface at once, decoding only what shows,
// and sets `placed`; one that cannot decodes at the picture's size.
struct PictureFrame {
  int width = 0;
  int height = 0;
  bool placed = false;
  bool Any() const { return width > 0 && height > 0; }
};

// Where a picture `size` long starts when centred in `frameSize` (negative
// when it is the longer).
constexpr int CentredStart(int frameSize, int size) { return frameSize / 2 - size / 2; }
