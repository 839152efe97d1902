// One headless run of a script in a game folder that the test keeps, so a
// second run sees what the first one wrote.
#pragma once

#include <string>

#include "tests/support/game_folder.h"
#include "tests/support/headless_run.h"
#include "tests/support/script_text.h"

namespace persist_test {

inline test_support::HeadlessResult Play(const test_support::GameFolder& game, const std::string& script) {
  game.Write("0.txt", test_support::ShiftJisScript(script));
  test_support::HeadlessOptions options;
  options.maxMs = 5000;
  options.screenshot = false;
  return test_support::RunHeadless(game.Path(), options);
}

}  // namespace persist_test
