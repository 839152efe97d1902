// The tagged image loader: every image enters a Sprite through an image spec
// (filters, transparency tag, cells, file name) found on disk, in the
// archives or through the extractor plug-ins.
#pragma once

#include <string_view>

class Sprite;

// The entry every other part uses: LoadImageWithTag, and under `jpegmode` a
// retry of a .bmp name as .jpg.
void LoadImageJpegFallback(Sprite* sprite, const char* spec);
void LoadImageWithTag(Sprite* sprite, const char* spec);

// `convgif`: the picture's first cell onto the background at (0, 0).
void LoadPictureToBackground(const char* path);

// The filters of an image spec on every cell's colour columns (24-bit only).
struct ImageSpecFilters;
void ApplyImageFilters(Sprite* sprite, const ImageSpecFilters& filters);
