// The keyword table of insertmenu, filled in its fixed row order.
#include "app/menu_keywords.h"

#include <cstring>
#include <string>

#include "app/menu_bar.h"

namespace {

struct KeywordRow {
  const char* keyword;
  unsigned command;
};

using namespace menu_command;

// 22 rows; each keyword is unique, so the row order does not change any lookup result.
constexpr KeywordRow kKeywords[] = {
    {"RESET", kReset},          {"END", kEnd},              {"FULL", kFull},          {"WINDOW", kWindow},
    {"VERSION", kVersion},      {"SKIP", kSkip},            {"AUTO", kAuto},          {"CDDRIVE", kCdDrive},
    {"DWAVEVOLUME", kVoiceVolume}, {"WAVEON", kWaveOn},     {"WAVEOFF", kWaveOff},    {"CDON", kCdOn},
    {"CDOFF", kCdOff},          {"TEXTSLOW", kTextSlow},    {"TEXTMIDDLE", kTextMiddle}, {"TEXTFAST", kTextFast},
    {"CLICKDEF", kClickDefault}, {"CLICKPAGE", kClickPage}, {"KIDOKUON", kReadSkipOn}, {"KIDOKUOFF", kReadSkipOff},
    {"TEXTSPEED", kTextSpeed},  {"AUTOSPEED", kAutoSpeed},
};

}  // namespace

// Copies the rows in order; rowCount ends at 22, well within kCapacity.
MenuKeywordTable::MenuKeywordTable() {
  for (const KeywordRow& row : kKeywords) {
    rows[rowCount].keyword.Assign(row.keyword);
    rows[rowCount].command = static_cast<int32_t>(row.command);
    ++rowCount;
  }
}

// Upper-cases only ASCII a-z, leaving other bytes as they are, then scans the rows in order;
// "cdOn" becomes "CDON" and gives kCdOn.
int32_t MenuKeywordTable::LookupMenuKeyword(const char* word) const {
  std::string upper(word);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (int32_t i = 0; i < rowCount; ++i)
    if (std::strcmp(rows[i].keyword.c_str(), upper.c_str()) == 0) return rows[i].command;
  // No row matched, which includes empty words and "font"/"sub".
  return -1;
}
