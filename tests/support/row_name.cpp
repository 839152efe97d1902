/*
 * Builds a test-row name in one pass, keeping letters, digits and minus signs, and recording each
 * dropped run as a pending gap.
 */
#include "tests/support/row_name.h"

namespace test_support {

std::string RowName(std::string_view text) {
  std::string name;
  bool gap = false;
  for (const char c : text) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alnum && c != '-') {
      gap = true;
      continue;
    }
    // A gap is written only before a later kept character and never into an empty name, so leading
    // and trailing runs add no '_'.
    if (gap && !name.empty()) name += '_';
    gap = false;
    name += c == '-' ? 'm' : c;
  }
  return name;
}

}  // namespace test_support
