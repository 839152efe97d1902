// Defaults of the loader's seams: text sprites stay empty until the text
// subsystem binds its builders.
#include "graphics/loader_seams.h"

namespace {
void NoTextSpriteSized(Sprite*, const int32_t*, const char*, int, int, int, int) {}
void NoTextSpriteDefault(Sprite*, const int32_t*, const char*, int, int) {}
}  // namespace

LoaderSeams loaderSeams = {NoTextSpriteSized, NoTextSpriteDefault, nullptr};

std::vector<const void*> LoaderSeamPlaceholders() {
  return {reinterpret_cast<const void*>(NoTextSpriteSized), reinterpret_cast<const void*>(NoTextSpriteDefault),
          nullptr};
}

void ResetLoaderSeams() { loaderSeams = {NoTextSpriteSized, NoTextSpriteDefault, nullptr}; }
