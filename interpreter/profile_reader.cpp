// The profile reader: a line scan for "[section]" headers and "key=value"
// lines, CR LF or LF line ends, over INI files and the registry store.
#include "interpreter/profile_reader.h"
#include "platform/encoding.h"

#include "core/engine_settings.h"
#include "platform/files.h"
#include "platform/game_files.h"

namespace {

// Trailing '\r' is removed as well, so CR LF lines read the same as LF lines.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}


}  // namespace

// The first "key=value" line inside a matching section wins. Section names and keys are trimmed
// and compared ignoring ASCII case, and lines starting with ';' are skipped.
std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section, std::string_view key) {
  section = Trim(section);
  key = Trim(key);
  bool inSection = false;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      // A header without ']' ends the current section without starting a new one. A repeated
      // header reopens its section.
      inSection = close != std::string_view::npos && platform::EqualsIgnoringAsciiCase(Trim(line.substr(1, close - 1)), section);
      continue;
    }
    size_t equals = line.find('=');
    if (!inSection || equals == std::string_view::npos || !platform::EqualsIgnoringAsciiCase(Trim(line.substr(0, equals)), key))
      continue;
    std::string_view value = Trim(line.substr(equals + 1));
    // One pair of matching outer quotes is removed, so key="a b" yields a b.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return std::nullopt;
}

// A missing file or key gives an empty string; a value that is too long is cut to
// kMaxProfileValueLength.
std::string ReadProfileString(std::string_view file, std::string_view section, std::string_view key) {
  std::optional<std::string> text = platform::ReadGameFile(file, platform::GameFileKind::kSettings);
  if (!text) return {};
  std::string value = FindProfileValue(*text, section, key).value_or("");
  if (value.size() > kMaxProfileValueLength) value.resize(kMaxProfileValueLength);
  return value;
}

// The registry store uses the same format, with the key path taking the place of the section. Here
// an overlong value gives an empty string instead of being cut.
std::string ReadUserRegistryString(std::string_view keyPath, std::string_view valueName) {
  std::optional<std::string> text = platform::ReadGameFile(engine_settings::kRegistryStoreFile, platform::GameFileKind::kSettings);
  if (!text) return {};
  std::string value = FindProfileValue(*text, keyPath, valueName).value_or("");
  return value.size() > kMaxProfileValueLength ? std::string() : value;
}
