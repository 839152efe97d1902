// The Shift-JIS (code page 932) codec used at every toolkit boundary. Engine
// strings stay Shift-JIS; only the platform layer sees UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Lead byte of a double-byte character.
inline bool IsSjisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
inline bool IsSjisTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// Length of the longest start of `text` (up to its first NUL) that fits in
// `limit` bytes without cutting a double-byte character in two.
inline size_t SjisPrefixLength(std::string_view text, size_t limit) {
  size_t n = 0;
  while (n < text.size() && text[n] != '\0') {
    size_t step = IsSjisLeadByte(static_cast<unsigned char>(text[n])) ? 2 : 1;
    if (n + step > limit || n + step > text.size()) break;
    n += step;
  }
  return n;
}

// Copies such a start into a buffer of `size` bytes, NUL-terminated.
inline void CopySjisBounded(char* target, size_t size, std::string_view text) {
  size_t n = SjisPrefixLength(text, size - 1);
  text.copy(target, n);
  target[n] = '\0';
}

// Equality with 'A'-'Z' folded to 'a'-'z' and every other byte compared as it
// is, as the original file system and profile files compare names.
inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Invalid sequences become U+FFFD (or '?' when encoding); never fails.
std::string Cp932ToUtf8(std::string_view sjis);
std::string Utf8ToCp932(std::string_view utf8);
// Strict forms: nothing when the input is not valid in the source encoding.
std::optional<std::string> Cp932ToUtf8Strict(std::string_view sjis);
std::optional<std::string> Utf8ToCp932Strict(std::string_view utf8);

// The Unicode code point of one character: a one-byte code (below 0x100) or
// lead << 8 | trail. 0 when CP932 does not map it. Built from one table.
char32_t Cp932CodePoint(uint16_t code);

}  // namespace platform
