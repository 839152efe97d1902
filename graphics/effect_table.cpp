// The effect table and the transition settings.
#include "graphics/effects.h"

#include <cstring>
#include <string>

#include "core/error_captions.h"
#include "core/main_window.h"
#include "graphics/dirty_rect.h"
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

// 未定義のエフェクトを使いました
constexpr const char* kUndefinedEffect =
    "\x96\xA2\x92\xE8\x8B`\x82\xCC\x83G\x83t\x83""F\x83N\x83g\x82\xF0\x8Eg\x82\xA2\x82\xDC\x82\xB5\x82\xBD";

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
  mainWindow->ComposeScreenRect(&dirtyRect);
  InclusiveRect pending = dirtyRect;
  mainWindow->PlayEffect(type, durationMs, mask, &pending);
}
