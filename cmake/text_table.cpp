// Writes a folder's table of texts (UTF-8, one named text a line) as a header
// of Shift-JIS constants: text_table TABLE HEADER. Run by the build.
//
// A table line is `kName text`: the name, blanks, then the text to the end of
// the line. `\n`, `\r`, `\"` and `\\` stand for themselves as in C; a text
// with a blank at either end is written between double quotes. Lines that
// are empty or start with '#' are comments.
#include <iconv.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace {

struct Entry {
  std::string name;
  std::string text;  // UTF-8, escapes resolved
};

std::optional<std::string> Unescape(const std::string& written) {
  std::string text;
  for (size_t i = 0; i < written.size(); ++i) {
    if (written[i] != '\\') {
      text += written[i];
      continue;
    }
    if (++i == written.size()) return std::nullopt;
    switch (written[i]) {
      case 'n': text += '\n'; break;
      case 'r': text += '\r'; break;
      case '"': text += '"'; break;
      case '\\': text += '\\'; break;
      default: return std::nullopt;
    }
  }
  return text;
}

std::optional<Entry> ParseLine(const std::string& line) {
  size_t end = 0;
  while (end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_')) ++end;
  if (end == 0 || line[0] != 'k' || end == line.size() || (line[end] != ' ' && line[end] != '\t')) return std::nullopt;
  size_t start = line.find_first_not_of(" \t", end);
  if (start == std::string::npos) return std::nullopt;
  std::string written = line.substr(start);
  if (written.front() == '"' && written.size() >= 2 && written.back() == '"') {
    written = written.substr(1, written.size() - 2);
  }
  std::optional<std::string> text = Unescape(written);
  if (!text) return std::nullopt;
  return Entry{line.substr(0, end), *text};
}

// Strict conversion: a character code page 932 cannot write fails the build.
std::optional<std::string> ToCp932(const std::string& utf8) {
  iconv_t converter = iconv_open("CP932", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* outAt = out.data();
  size_t outLeft = out.size();
  const size_t done = iconv(converter, &in, &inLeft, &outAt, &outLeft);
  iconv_close(converter);
  if (done == static_cast<size_t>(-1) || inLeft != 0) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

// Every byte escaped: no escape can run into the character after it.
std::string CLiteral(const std::string& bytes) {
  std::string literal = "\"";
  char hex[5];
  for (unsigned char c : bytes) {
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    literal += hex;
  }
  return literal + "\"";
}

// The UTF-8 form as a comment beside the constant, its line breaks shown.
std::string Comment(const std::string& text) {
  std::string comment;
  for (char c : text) {
    if (c == '\n') comment += "\\n";
    else if (c == '\r') comment += "\\r";
    else comment += c;
  }
  return comment;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: text_table TABLE HEADER\n";
    return 2;
  }
  std::ifstream table(argv[1]);
  if (!table) {
    std::cerr << argv[1] << ": cannot read\n";
    return 1;
  }
  std::ostringstream header;
  header << "// Generated from " << argv[1] << " by cmake/text_table.cpp: edit the table.\n"
         << "#pragma once\n\n";
  std::set<std::string> names;
  std::string line;
  for (int number = 1; std::getline(table, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::optional<Entry> entry = ParseLine(line);
    std::optional<std::string> bytes = entry ? ToCp932(entry->text) : std::nullopt;
    if (!entry || !bytes || !names.insert(entry->name).second) {
      std::cerr << argv[1] << ":" << number << ": "
                << (!entry ? "not `kName text`" : !bytes ? "not writable in code page 932" : "name given twice") << "\n";
      return 1;
    }
    header << "// " << Comment(entry->text) << "\ninline constexpr char " << entry->name << "[] = " << CLiteral(*bytes)
           << ";\n";
  }
  // Written only when it changed, so that a table's comments recompile nothing.
  std::ifstream old(argv[2]);
  std::ostringstream oldText;
  oldText << old.rdbuf();
  if (old && oldText.str() == header.str()) return 0;
  std::ofstream out(argv[2]);
  out << header.str();
  return out ? 0 : 1;
}
