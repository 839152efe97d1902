// The animation tick every wait loop calls: numbered sprites and standing
// images step through their cells, layer plug-ins get their timer turns, and
// what changed is composed and shown.
#pragma once

#include <cstdint>

class Sprite;

// Advances the cell by one step of the sprite's mode (0 loop, 1 once, 2 back
// and forth); false when a one-shot animation has stopped on its last cell.
bool StepAnimationCell(Sprite& sprite);

// One tick on the clock read once; true when anything changed on the screen.
bool AdvanceAnimations();
// Milliseconds from the last tick until the next cell change or layer turn
// falls due (kNoAnimationDue when nothing animates): how long a wait may
// sleep without holding an animation back.
constexpr uint32_t kNoAnimationDue = 0xFFFFFFFFu;
uint32_t MsUntilNextAnimation();
