// The script cursor's readers: blanks, commas, command names, HTML colours
// and the (line, colon) resume positions of save files.
#include <cstring>

#include "core/error_captions.h"
#include "interpreter/script_buffer.h"
#include "interpreter/texts.h"

namespace {

// Longest name kept; with its NUL it fills 255 of the 256 bytes the caller provides.
constexpr int kMaxNameLength = 254;

inline bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }
inline unsigned char FoldLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

int HexDigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Unlike SkipBlanks this also crosses line feeds, so the byte returned may lie on a later line; it
// halts at the terminating NUL, which is neither blank nor LF.
int PeekNextNonBlank() {
  while (IsBlank(CurrentScriptByte()) || CurrentScriptByte() == '\n') ++scriptPos;
  return CurrentScriptByte();
}

void ReportMissingComma() { ReportError(kCaptionSyntaxError, kMissingComma); }

int ReadCommandName(char* name) {
  SkipBlanks();
  int length = 0;
  for (;;) {
    unsigned char c = FoldLower(CurrentScriptByte());
    // The first byte must be a letter or '_', and digits count only after it, so "2a" yields an
    // empty name and leaves the cursor on '2'.
    bool accepted = (c >= 'a' && c <= 'z') || c == '_' || (length > 0 && c >= '0' && c <= '9');
    if (!accepted) break;
    // A 255th name byte is an error; the 254 bytes read so far are terminated first so the message
    // can show them.
    if (length == kMaxNameLength) {
      name[length] = '\0';
      ReportErrorFormat(kCaptionCommandError, kTokenTooLong, name);
    }
    name[length++] = static_cast<char>(c);
    ++scriptPos;
  }
  name[length] = '\0';
  return SkipBlanks();
}

int32_t ParseHtmlColor(const char* digits) {
  int32_t color = 0;
  // Digits accumulate most significant first: "FF8000" gives 0xFF8000; any non-hex byte among the
  // six is a syntax error.
  for (int i = 0; i < 6; ++i) {
    int value = HexDigitValue(static_cast<unsigned char>(digits[i]));
    if (value < 0) ReportError(kCaptionSyntaxError, kBadColor);
    color = color * 16 + value;
  }
  return color;
}

void GetScriptLineAndColon(int32_t offset, int32_t* lines, int32_t* colons) {
  int32_t lineFeeds = 0;
  for (int32_t i = 0; i < offset; ++i) {
    if (scriptBuffer[i] == '\n') ++lineFeeds;
  }
  int32_t colonCount = 0;
  // Counts from offset itself back to its line start (or the buffer start), so a colon at offset
  // is counted: on the line "a:b:c" with offset at 'c' the result is 2.
  for (int32_t i = offset; i >= 0 && scriptBuffer[i] != '\n'; --i) {
    if (scriptBuffer[i] == ':') ++colonCount;
  }
  *lines = lineFeeds;
  *colons = colonCount;
}

void SeekScriptLineAndColon(int32_t lines, int32_t colons) {
  int32_t pos = 0;
  // Stops just past the lines-th LF, at the start of that line; reaching the NUL first means the
  // save names a line this script lacks.
  for (int32_t passed = 0; passed < lines; ++pos) {
    if (scriptBuffer[pos] == '\0') ReportError(kCaptionError, kBrokenSaveData);
    if (scriptBuffer[pos] == '\n') ++passed;
  }
  // Stops just past the colons-th colon of the line: 2 on "a:b:c" lands on 'c'; an LF or NUL
  // before then means the save data is broken.
  for (int32_t passed = 0; passed < colons; ++pos) {
    if (scriptBuffer[pos] == '\0' || scriptBuffer[pos] == '\n') ReportError(kCaptionError, kBrokenSaveData);
    if (scriptBuffer[pos] == ':') ++passed;
  }
  scriptPos = pos;
}
