// Games kept as fixture folders beside the tests that play them, copied into
// a temporary folder: scripts become Shift-JIS, hex dumps become binary files.
#pragma once

#include <string>
#include <string_view>

#include "tests/support/game_folder.h"

namespace test_support {

// Copies the fixture folder `fixture` (relative to tests/) into `folder` at
// `into` ('/'-separated; "" for its top). "*.txt" files are UTF-8 text stored
// as Shift-JIS with CR LF; "NAME.hex" files are written as NAME, from pairs
// of hex digits (blanks ignored, '#' comments to the end of the line); any
// other file is copied as it is. Returns the host path of the copy.
std::string CopyFixtureGame(std::string_view fixture, const GameFolder& folder, std::string_view into = "");

// The bundled demo game (demo/) copied as it ships into `folder`.
void CopyDemoGame(const GameFolder& folder);
// demo/play.events with each shot's file put into the host folder `shots`.
std::string DemoEventsWithShotsIn(const std::string& shots);

// The bytes of a hex dump in the format above.
std::string BytesFromHexDump(std::string_view dump);

}  // namespace test_support
