// Runs a test script as a whole game in ombrel-headless and checks the error
// box a script error ends with.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/support/game_folder.h"
#include "tests/support/headless_run.h"
#include "tests/support/script_text.h"

namespace game_script {

using test_support::HeadlessOptions;
using test_support::HeadlessResult;

// The script (UTF-8, '\n' lines) as the game's 0.txt.
inline HeadlessResult RunScript(std::string_view script, HeadlessOptions options = {}) {
  test_support::GameFolder game;
  game.Write("0.txt", test_support::ShiftJisScript(script));
  options.screenshot = false;
  if (options.maxMs < 0) options.maxMs = 5000;
  return test_support::RunHeadless(game.Path(), options);
}

// The script as the game's 0.txt, played with the events for at most
// `maxMs` virtual ms; the run ends with a screenshot.
inline HeadlessResult PlayWithEvents(const std::string& script, const std::string& events, long maxMs) {
  test_support::GameFolder game;
  game.Write("0.txt", test_support::ShiftJisScript(script));
  HeadlessOptions options;
  options.events = events;
  options.maxMs = maxMs;
  return test_support::RunHeadless(game.Path(), options);
}

// A game whose *start runs `start` and ends; `tail` follows the end (labels
// of subroutines), `define` runs in the define block. The first line of
// `start` is line 4 of the script when `define` is empty.
inline std::string Game(std::string_view start, std::string_view tail = "", std::string_view define = "") {
  return "*define\n" + std::string(define) + "game\n*start\n" + std::string(start) + "\nend\n" + std::string(tail);
}

// The run ended with one error box of that caption whose text is the message
// followed by the location (line `line` of 0.txt) and the excerpt.
inline void ExpectError(const HeadlessResult& result, std::string_view caption, std::string_view message, int line) {
  EXPECT_EQ(result.exitStatus, 1);
  ASSERT_EQ(result.boxes.size(), 1u) << result.output;
  EXPECT_EQ(result.boxes[0].caption, caption);
  std::string head = std::string(message) + "\n\n0.txt line:" + std::to_string(line) + "\n";
  EXPECT_EQ(result.boxes[0].text.substr(0, head.size()), head);
}

// A row of an error table: the statements of *start and the box they end with.
struct ErrorCase {
  const char* start;
  const char* caption;
  const char* message;
  int line;
};

// Each row, played as Game(start, tail, define), ends with its error box.
inline void ExpectErrors(std::initializer_list<ErrorCase> cases, std::string_view tail = "",
                         std::string_view define = "") {
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.start);
    ExpectError(RunScript(Game(c.start, tail, define)), c.caption, c.message, c.line);
  }
}

}  // namespace game_script
