// The waits of the text window and the script: the click wait the text
// engine stops at for '@', '\' and the click strings (animated cursor, skip,
// auto and autoclick, right click and wheel, click sounds), the timed wait of
// `wait`, `delay`, `!w` and `!d`, and the shared core the other waits build on.
#pragma once

#include <cstdint>

// True once the game is going away: the window closed or closing, a quit or
// a full restart requested. Every wait loop ends on it.
bool WaitMustEnd();
// Auto mode's wait since `startMs` is over: its time has passed and the
// voice has ended.
bool AutoModeWaitEnded(uint32_t startMs);

// Sleeps in the platform wait for at most `ms` (input wakes it early): the
// idle step of the wait loops.
void IdleWait(uint32_t ms);

// Why WaitForInput returned.
enum class WaitEnd {
  kClick,      // a left click, Enter or Space (leftClicked)
  kRightClick, // a right click (rightClicked), when asked for
  kSkip,       // the skip key or skip mode
  kTime,       // the time ran out
  kEnding,     // WaitMustEnd, or a reset requested
};

struct WaitRequest {
  int32_t timeoutMs = -1;     // -1: no time limit
  bool endOnClick = true;
  bool endOnRightClick = false;
  bool endOnSkip = true;
};

// The reusable wait: pumps one message a pass, sleeps in the platform wait
// when there is none, advances the animations, and returns the first reason
// that holds. leftClicked and rightClicked are consumed when they end it.
WaitEnd WaitForInput(const WaitRequest& request);

// Waits until the player continues, or a reset, a load or the window's end
// takes over. clickWaitKind says which wait (1 line, 2 page, 0 no cursor);
// the text engine's waits are recorded in the transcript with the page.
void WaitForClickWithCursor();

// Waits `ms` milliseconds; a clickable wait also ends on a click, the skip
// key and skip mode; an Enter press and release ends either.
void WaitTimed(int32_t ms, bool clickable);
// The same without its transcript line (the small steps of other waits).
void WaitTimedSilently(int32_t ms, bool clickable);
