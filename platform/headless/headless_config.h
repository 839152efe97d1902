// Configuration of the headless backend: scripted input at virtual times,
// the run's limit, and where the screenshot and the message-box transcript go.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace platform::headless {

struct ScriptedEvent {
  enum class Kind { Click, RightClick, Key, KeyDown, KeyUp, Move, Wheel, Close, Answer, Menu, Text, Control, Pad, Shot };
  enum class MenuAction { Open, Close, Pick };
  uint64_t atMs = 0;
  Kind kind = Kind::Click;
  bool hasPosition = false;
  int x = 0;
  int y = 0;
  std::vector<unsigned> keys;  // modifiers first, the key last
  int wheelNotches = 0;
  int answer = 0;  // IDOK, IDCANCEL, IDYES or IDNO
  MenuAction menuAction = MenuAction::Pick;
  int id = 0;        // the menu command or the control
  std::string text;  // typed text, the control's new value (UTF-8), or the shot's file
  unsigned padButtons = 0;  // pad: bit n held = button n + 1 held
  // "next" in place of the time: delivered when the engine next waits for
  // the player, once every line before it has been taken.
  bool next = false;
  int nextLinesBefore = 0;  // "next" lines above this one in the file
  uint64_t delayMs = 0;     // "next +N": N ms after the line first found the engine waiting
};

// One event a line: "<ms> click [x y]", "rclick [x y]", "key NAME",
// "keydown NAME", "keyup NAME", "move x y", "wheel N", "close",
// "answer ok|cancel|yes|no" (the next message box or dialog), "menu open",
// "menu close", "menu ID", "text STRING", "control ID VALUE",
// "pad BUTTONS X Y" (the gamepad's state until the next pad line), "shot
// FILE" (the window picture as a BMP). In place of the time, "next" (for
// click, rclick, key, text, answer and shot) waits for the engine; "next +N"
// (not for answer) waits for it and then N ms more. Blank lines and lines
// starting with '#' are skipped. Nothing (and `error` set) on a malformed line.
std::optional<std::vector<ScriptedEvent>> ParseEvents(std::string_view text, std::string* error);
// Key names as the events file spells them ("a", "enter", "ctrl+a", "f10").
std::optional<std::vector<unsigned>> ParseKeyName(std::string_view name);

struct Config {
  std::vector<ScriptedEvent> events;
  std::optional<uint64_t> maxMs;
  uint64_t maxRealMs = 0;  // the watchdog's limit, as the runner started it
  bool realtime = false;
  std::string screenshotPath;
  std::string transcriptPath;
  int screenBitsPerPixel = 24;
  int screenWidth = 1920;
  int screenHeight = 1080;
  int fullscreenFailures = 0;  // the next N full-screen switches fail
  uint32_t clockStartMs = 0;
  // The local date and time when the run starts (it then advances with the
  // clock); unset = the machine's.
  std::optional<LocalDateTime> localTimeAtStart;
};

// "YYYY-MM-DDTHH:MM:SS" (or with a blank for the T).
std::optional<LocalDateTime> ParseLocalDateTime(std::string_view text);

// How long a scripted key or click is held down.
inline constexpr uint64_t kPressHoldMs = 20;
// The least time between two "next" inputs at one wait: a player's second
// press comes no sooner, and the waits' key repeat (125 ms) lets it through.
inline constexpr uint64_t kNextInputSpacingMs = 150;
// A run without --max-ms ends after this much virtual time, so that a game
// waiting for input that never comes cannot hang a test.
inline constexpr uint64_t kDefaultMaxVirtualMs = 3600000;
// A run without --max-real-ms ends after this much real time, so that a
// script looping without a wait (where virtual time stands still) ends too.
inline constexpr uint64_t kDefaultMaxRealMs = 600000;
// Exit status when the time limit ran out.
inline constexpr int kExitTimeLimit = 3;

void Configure(const Config& config);

}  // namespace platform::headless
