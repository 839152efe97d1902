// Reading one value of an INI-style profile file with the rules of the
// system's profile functions: getini's INI files and getreg's registry store.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Longest value returned: getini cuts the rest, getreg gives nothing.
inline constexpr size_t kMaxProfileValueLength = 255;

// The whole value of `key` in `[section]` of the profile text. Section
// and key match without regard to ASCII case; blanks around names and values
// are trimmed and one pair of enclosing quotes is removed; lines beginning
// with ';' are comments; the first match wins.
std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section, std::string_view key);

// getini: the value from a file named as scripts name files (relative to the
// game folder), at most 255 bytes; empty when missing.
std::string ReadProfileString(std::string_view file, std::string_view section, std::string_view key);

// getreg: the string value of the key path (under the current user) from the
// read-only registry store; empty when the key or value is missing or the
// value is longer than 255 bytes. Nothing is ever written.
std::string ReadUserRegistryString(std::string_view keyPath, std::string_view valueName);
