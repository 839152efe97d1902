// What the right click does (the menu, a subroutine, the lookback, hiding
// the window, nothing), the `rmode` switch, and the entries of the system
// menu: one object the click waits, the choice wait and the system menu read.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kRightMenuCapacity = 50;
inline constexpr int kRightGosubLabelSize = 256;

// rightClickMode values.
inline constexpr int32_t kRightClickHideWindow = 0;  // hide the window until a click
inline constexpr int32_t kRightClickMenu = 1;        // rmenu
inline constexpr int32_t kRightClickSubroutine = 2;  // rgosub
inline constexpr int32_t kRightClickLookback = -1;   // rlookback
inline constexpr int32_t kRightClickOff = -2;        // roff

struct RightClickSettings {
  int32_t rightClickMode = kRightClickHideWindow;  // every engine start
  int32_t rightClickMenuMode = 1;  // rmode; 0: the right click does nothing, systemcall still works
  char rightGosubLabel[kRightGosubLabelSize] = {};  // without '*'
  std::string rightMenuEntries[kRightMenuCapacity];  // captions (Shift-JIS)
  int32_t rightMenuCodes[kRightMenuCapacity] = {};
  int32_t rightMenuCount = 0;
  int32_t systemCallPending = 0;  // 1 while systemcall runs
};

extern RightClickSettings rightClickSettings;
// Every reset: the right-click menu's mode and no system call pending.
void ResetSystemMenuForEngine();
// A full start: a right click hides the window.
void ApplySystemMenuFullStartDefaults();
