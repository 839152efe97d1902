// The Shift-JIS (code page 932) codec used at every toolkit boundary. Engine
// strings stay Shift-JIS; only the platform layer sees UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Lead byte of a double-byte character.
inline bool IsSjisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Invalid sequences become U+FFFD (or '?' when encoding); never fails.
std::string Cp932ToUtf8(std::string_view sjis);
std::string Utf8ToCp932(std::string_view utf8);
// Strict forms: nothing when the input is not valid in the source encoding.
std::optional<std::string> Cp932ToUtf8Strict(std::string_view sjis);
std::optional<std::string> Utf8ToCp932Strict(std::string_view utf8);

}  // namespace platform
