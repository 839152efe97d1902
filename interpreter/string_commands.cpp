// String commands: number to text (itoa, itoa2 in full-width digits), text
// to number (atoi), length, byte substrings, comparison and splitting.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/error_captions.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/filled_text.h"
#include "interpreter/script_buffer.h"
#include "interpreter/texts.h"
#include "interpreter/variable_targets.h"
#include "interpreter/variables.h"
#include "platform/encoding.h"

namespace {

constexpr const char* kItoaNeedsStrVar = FilledText<kFirstOperandStrVar, "itoa">;
constexpr const char* kAtoiNeedsNumVar = FilledText<kFirstOperandNumVar, "atoi">;
constexpr const char* kLenNeedsNumVar = FilledText<kFirstOperandNumVar, "len">;
constexpr const char* kMidNeedsStrVar = FilledText<kFirstOperandStrVar, "mid">;
constexpr const char* kCmpNeedsNumVar = FilledText<kFirstOperandNumVar, "cmp">;

constexpr unsigned char kFullWidthDigitLead = 0x82;
constexpr unsigned char kFullWidthZeroTrail = 0x4F;  // ０

// The C library's atoi: blanks, an optional sign, digits; wraps in 32 bits.
int32_t TextToNumber(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<uint32_t>(*text - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

void CommandItoa() {
  int32_t target = ReadStrVarTarget(kCaptionSyntaxError, kItoaNeedsStrVar);
  ExpectComma();
  strVars[target].Assign(std::to_string(EvalNumExpr()).c_str());
}

void CommandItoa2() {
  int32_t target = ReadStrVarTarget(kCaptionSyntaxError, kItoaNeedsStrVar);
  ExpectComma();
  std::string wide;
  for (char c : std::to_string(EvalNumExpr())) {
    if (c == '-') {
      wide += kFullWidthMinus;
    } else {
      wide.push_back(static_cast<char>(kFullWidthDigitLead));
      wide.push_back(static_cast<char>(kFullWidthZeroTrail + (c - '0')));
    }
  }
  strVars[target].Assign(wide.c_str());
}

void CommandAtoi() {
  int32_t target = ReadNumVarTarget(kCaptionSyntaxError, kAtoiNeedsNumVar);
  ExpectComma();
  std::string text;
  ReadStringExpr(text);
  numVars[target] = TextToNumber(text.c_str());
}

void CommandLen() {
  int32_t target = ReadNumVarTarget(kCaptionSyntaxError, kLenNeedsNumVar);
  ExpectComma();
  std::string scratch;
  numVars[target] = static_cast<int32_t>(ReadStringExprView(scratch).size());
}

// Byte offsets: a negative start counts from 0, a negative length is empty.
void CommandMid() {
  int32_t target = ReadStrVarTarget(kCaptionSyntaxError, kMidNeedsStrVar);
  ExpectComma();
  // Numbers change no string, so the view outlasts them.
  std::string scratch;
  const std::string_view text = ReadStringExprView(scratch);
  ExpectComma();
  int64_t start = EvalNumExpr();
  ExpectComma();
  int64_t length = EvalNumExpr();
  if (start < 0) start = 0;
  const int64_t size = static_cast<int64_t>(text.size());
  if (length <= 0 || start >= size) {
    strVars[target].Assign(nullptr);
    return;
  }
  strVars[target].Assign(text.data() + start, static_cast<size_t>(std::min(length, size - start)));
}

void CommandCmp() {
  int32_t target = ReadNumVarTarget(kCaptionSyntaxError, kCmpNeedsNumVar);
  ExpectComma();
  std::string a, b;
  ReadStringExpr(a);
  ExpectComma();
  ReadStringExpr(b);
  int order = std::strcmp(a.c_str(), b.c_str());  // compares the bytes as unsigned
  numVars[target] = order == 0 ? 0 : order < 0 ? -1 : 1;
}

// The next piece of `text` from `pos` up to the delimiter byte (stepped
// over) or the end; double-byte characters are taken whole.
std::string NextPiece(const std::string& text, size_t& pos, char delimiter) {
  size_t start = pos;
  while (pos < text.size() && text[pos] != delimiter) {
    bool pair = platform::IsSjisLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size();
    pos += pair ? 2 : 1;
  }
  std::string piece = text.substr(start, pos - start);
  if (pos < text.size()) ++pos;
  return piece;
}

// The targets after the source and the delimiter; the list ends at the
// first target that no comma follows.
void SplitInto(const std::string& text, const std::string& delimiter) {
  size_t pos = 0;
  do {
    ExpectComma();
    int c = SkipBlanks();
    if (c != '$' && c != '%') ReportError(kCaptionError, kBadSplitTarget);
    int32_t target = c == '$' ? ReadStrVarTarget(kCaptionError, kBadSplitTarget)
                              : ReadNumVarTarget(kCaptionError, kBadSplitTarget);
    std::string piece = NextPiece(text, pos, delimiter[0]);
    if (c == '$') {
      strVars[target].Assign(piece.c_str());
    } else {
      numVars[target] = TextToNumber(piece.c_str());
    }
  } while (SkipBlanks() == ',');
}

void ReadSource(std::string& text, std::string& delimiter) {
  ReadStringExpr(text);
  ExpectComma();
  ReadStringExpr(delimiter);
  if (delimiter.size() != 1) ReportError(kCaptionError, kSplitDelimiterNotOneByte);
}

void CommandSplit() {
  std::string text, delimiter;
  ReadSource(text, delimiter);
  SplitInto(text, delimiter);
}

void CommandSplitnum() {
  std::string text, delimiter;
  ReadSource(text, delimiter);
  ExpectComma();
  EvalNumExpr();  // read for the form's sake; it changes nothing
  SplitInto(text, delimiter);
}

const CommandBinding kStringCommands[] = {
    {"itoa", CommandItoa}, {"itoa2", CommandItoa2}, {"atoi", CommandAtoi},   {"len", CommandLen},
    {"mid", CommandMid},   {"cmp", CommandCmp},     {"split", CommandSplit}, {"splitnum", CommandSplitnum},
};

}  // namespace

extern const CommandBindings stringCommands = kStringCommands;
