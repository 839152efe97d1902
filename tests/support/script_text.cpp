// Conversion of test scripts to the bytes a game ships.
#include "tests/support/script_text.h"

#include "platform/encoding.h"

namespace test_support {

std::string Sjis(std::string_view utf8) { return platform::Utf8ToCp932(utf8); }

std::string ShiftJisScript(std::string_view utf8) {
  std::string crlf;
  for (char c : utf8) {
    if (c == '\n') crlf += "\r\n";
    else crlf.push_back(c);
  }
  return platform::Utf8ToCp932(crlf);
}

}  // namespace test_support
