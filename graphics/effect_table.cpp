// The effect table and the transition settings.
#include "graphics/compose_screen.h"
#include "graphics/effects.h"
#include "graphics/play_effect.h"

#include <cstring>
#include <string>

#include "core/error_captions.h"
#include "core/main_window.h"
#include "graphics/dirty_rect.h"
#include "graphics/texts.h"
#include "interpreter/expressions.h"
#include "interpreter/script_buffer.h"
#include "platform/encoding.h"

int32_t effectTypes[kEffectCount];
int32_t effectDurations[kEffectCount];
const char* effectMasks[kEffectCount];
int32_t effectSpeed = 0;
int32_t effectCut = 0;
int32_t effectBlank = 30;

void ClearEffectTable() {
  for (int i = 0; i < kEffectCount; ++i) {
    effectDurations[i] = 0;
    effectTypes[i] = kEffectUndefined;
  }
  effectTypes[0] = 0;
  effectTypes[1] = 1;
}

namespace {

// The longest mask or plug-in text a display command may spell out.
constexpr size_t kEffectTextLimit = 2047;

// Cuts to the limit without splitting a double-byte character.
void LimitEffectText(std::string& text) { text.resize(platform::SjisPrefixLength(text, kEffectTextLimit)); }

}  // namespace

void ParseAndPlayEffect() {
  int32_t first = EvalNumExpr();
  int32_t type = 0;
  int32_t durationMs = 0;
  const char* mask = nullptr;
  std::string spelledMask;
  if (SkipBlanks() == ',') {
    type = first;
    ExpectComma();
    durationMs = EvalNumExpr();
    if (SkipBlanks() == ',') {
      ExpectComma();
      ReadStringExpr(spelledMask);
      LimitEffectText(spelledMask);
    }
    mask = spelledMask.c_str();
  } else {
    // The table has 256 rows; another number names none of them.
    if (first < 0 || first >= kEffectCount) ReportError(kCaptionError, kUndefinedEffect);
    if (first == 0) return;
    type = effectTypes[first];
    durationMs = effectDurations[first];
    mask = effectMasks[first];
  }
  ComposeScreenRect(&dirtyRect);
  InclusiveRect pending = dirtyRect;
  PlayEffect(type, durationMs, mask, &pending);
}
