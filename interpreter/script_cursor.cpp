// The script cursor's readers: blanks, commas, command names, HTML colours
// and the (line, colon) resume positions of save files.
#include <cstring>

#include "core/error_captions.h"
#include "interpreter/script_buffer.h"

namespace {

constexpr const char* kMissingComma =
    "\x83R\x83\x93\x83}\x82\xAA\x95K\x97v\x82\xC8\x82\xC6\x82\xB1\x82\xEB\x82\xC9\x83R\x83\x93\x83}\x82\xAA\x97L\x82"
    "\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B";  // コンマが必要なところにコンマが有りません。
// カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。
constexpr const char* kBadColor =
    "\x83J\x83\x89\x81[\x8Ew\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "BHTML\x82"
    "\xC6\x93\xAF\x82\xB6\x8C`\x8E\xAE\x81i\x97\xE1\x81" "F#75fe1b\x81j\x82\xC5\x8Ew\x92\xE8\x82\xB5\x82\xC4\x82\xAD"
    "\x82\xBE\x82\xB3\x82\xA2\x81" "B";
constexpr const char* kTokenTooLong =
    "\x92\xB7\x82\xB7\x82\xAC\x82\xE9\x83g\x81[\x83N\x83\x93\x82\xC5\x82\xB7:%s";  // 長すぎるトークンです:%s
// セーブデータが壊れています。
constexpr const char* kBrokenSaveData =
    "\x83Z\x81[\x83u\x83" "f\x81[\x83^\x82\xAA\x89\xF3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "B";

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
    bool accepted = (c >= 'a' && c <= 'z') || c == '_' || (length > 0 && c >= '0' && c <= '9');
    if (!accepted) break;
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
  for (int32_t i = offset; i >= 0 && scriptBuffer[i] != '\n'; --i) {
    if (scriptBuffer[i] == ':') ++colonCount;
  }
  *lines = lineFeeds;
  *colons = colonCount;
}

void SeekScriptLineAndColon(int32_t lines, int32_t colons) {
  int32_t pos = 0;
  for (int32_t passed = 0; passed < lines; ++pos) {
    if (scriptBuffer[pos] == '\0') ReportError(kCaptionError, kBrokenSaveData);
    if (scriptBuffer[pos] == '\n') ++passed;
  }
  for (int32_t passed = 0; passed < colons; ++pos) {
    if (scriptBuffer[pos] == '\0' || scriptBuffer[pos] == '\n') ReportError(kCaptionError, kBrokenSaveData);
    if (scriptBuffer[pos] == ':') ++passed;
  }
  scriptPos = pos;
}
