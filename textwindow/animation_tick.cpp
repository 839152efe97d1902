// The animation tick: cell changes of the visible numbered sprites and the
// standing images by their durations, the layer plug-ins' timer turns, and
// one composition of the union of what changed.
#include "textwindow/animation_tick.h"

#include <algorithm>

#include "core/main_window.h"
#include "graphics/compose_screen.h"
#include "graphics/dirty_rect.h"
#include "graphics/layer_plugins.h"
#include "graphics/layer_state.h"
#include "graphics/play_effect.h"
#include "graphics/shared_surfaces.h"
#include "platform/clock.h"

namespace {

uint32_t nextDueMs = kNoAnimationDue;

// Notes when a sprite's cell falls due after `now`.
void NoteDue(const Sprite& sprite, uint32_t now) {
  if (sprite.cellCount <= 1 || sprite.CurrentCellMs() < 0 || sprite.CurrentCellMs() >= kFrozenCellMs) return;
  if (sprite.animMode == 1 && sprite.cell == sprite.cellCount - 1) return;  // a one-shot that has stopped
  const uint32_t elapsed = now - sprite.animStart;
  const uint32_t duration = static_cast<uint32_t>(sprite.CurrentCellMs());
  nextDueMs = std::min(nextDueMs, elapsed > duration ? 0 : duration - elapsed + 1);
}

// The cell's duration has passed (unsigned, so the clock's wrap does not
// matter and a negative duration never passes).
bool CellDue(const Sprite& sprite, uint32_t now) {
  return sprite.cellCount > 1 && now - sprite.animStart > static_cast<uint32_t>(sprite.CurrentCellMs());
}

// One cell step when due; true when the sprite must be drawn again.
bool Advance(Sprite& sprite, uint32_t now) {
  const bool moved = CellDue(sprite, now) && StepAnimationCell(sprite);
  if (moved) sprite.animStart = now;
  NoteDue(sprite, now);
  return moved;
}

void NoteLayerTurns(uint32_t now) {
  for (int n = 0; n < kSpriteCount; ++n) {
    if (spriteNames[n][0] != '*' || !spriteVisible[n]) continue;
    const int s = LayerSlotOfSprite(n);
    if (s < 0 || layerSlots[s].interval <= 0) continue;
    const uint32_t elapsed = now - layerSlots[s].lastTime;
    const uint32_t interval = static_cast<uint32_t>(layerSlots[s].interval);
    nextDueMs = std::min(nextDueMs, elapsed > interval ? 0 : interval - elapsed + 1);
  }
}

}  // namespace

bool StepAnimationCell(Sprite& sprite) {
  sprite.cell += sprite.animStep;
  if (sprite.cell >= 0 && sprite.cell < sprite.cellCount) return true;
  switch (sprite.animMode) {
    case 0:
      sprite.cell = 0;
      break;
    case 1:
      sprite.cell = sprite.cellCount - 1;
      return false;
    case 2:
      sprite.animStep = -sprite.animStep;
      sprite.cell += 2 * sprite.animStep;
      break;
    default:
      break;  // left as advanced; drawing clamps it
  }
  return true;
}

bool AdvanceAnimations() {
  const uint32_t now = platform::TimeGetTime();
  bool changed = false;
  nextDueMs = kNoAnimationDue;
  for (int n = 0; n < kSpriteCount; ++n) {
    if (spriteNames[n][0] == '\0' || !spriteVisible[n] || spriteNames[n][0] == '*') continue;
    if (Advance(sprites[n], now)) {
      AddSpriteDirtyRect(n);
      changed = true;
    }
  }
  if (RunLayerTimers(now)) changed = true;
  NoteLayerTurns(now);
  for (int k = 0; k < kStandingCount; ++k) {
    if (standingNames[k][0] == '\0') continue;
    if (Advance(standingSurfaces[k], now)) {
      AddImageDirtyRect(standingSurfaces[k], standingX[k], standingY[k]);
      changed = true;
    }
  }
  if (changed && mainWindow && !IsDirtyRectEmpty()) {
    const InclusiveRect rect = dirtyRect;
    ComposeScreenRect(&rect);
    PlayEffect(1, 0, nullptr, &rect);
  }
  return changed;
}

uint32_t MsUntilNextAnimation() { return nextDueMs; }
