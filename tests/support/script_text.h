// Script text for tests, written in UTF-8 in the test and stored as the
// Shift-JIS bytes with CR LF line ends that games ship.
#pragma once

#include <string>
#include <string_view>

namespace test_support {

std::string ShiftJisScript(std::string_view utf8);
// Shift-JIS bytes of a UTF-8 text, nothing else changed.
std::string Sjis(std::string_view utf8);

}  // namespace test_support
