// A copy of the text layer and its alpha map, put back exactly after the
// screen was drawn over (the system menu, the lookback viewer): the glyph
// path writes both, so whatever draws text on top keeps one of these.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/sprite.h"

struct ScreenBackup {
  Sprite sprite;
  std::vector<uint8_t> alphaMap;

  // A screen-sized copy of textLayerSurface and the screen's bytes of
  // textAlphaMap.
  void Save();
  void Restore() const;
};
