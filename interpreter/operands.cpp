// ParseNumberArg, ParseStringArg, ParseLabelArg and ParseArrayRef, with the
// variable-access lines they add to the debug window.
#include "interpreter/operands.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/error_captions.h"
#include "interpreter/expressions.h"
#include "interpreter/script_buffer.h"
#include "interpreter/seams.h"
#include "interpreter/string_log.h"

namespace {

constexpr const char* kArrayAccessLine =
    "\x94z\x97\xF1\x95\xCF\x90\x94?%d\x82\xD6\x83" "A\x83N\x83Z\x83X\x81" "F\x92l%d";  // 配列変数?%dへアクセス：値%d
// 数字変数%%%dへアクセス：値%d
constexpr const char* kNumVarAccessLine =
    "\x90\x94\x8E\x9A\x95\xCF\x90\x94%%%d\x82\xD6\x83" "A\x83N\x83Z\x83X\x81" "F\x92l%d";
constexpr const char* kBracketValueLine = "[]\x93\xE0\x82\xCC\x8E\xAE\x82\xCC\x92l%d";  // []内の式の値%d
// エイリアス%sへアクセス：値%d
constexpr const char* kAliasAccessLine =
    "\x83G\x83" "C\x83\x8A\x83" "A\x83X%s\x82\xD6\x83" "A\x83N\x83Z\x83X\x81" "F\x92l%d";
// 文字列変数$%dへアクセス：値"%s"
constexpr const char* kStrVarAccessLine =
    "\x95\xB6\x8E\x9A\x97\xF1\x95\xCF\x90\x94$%d\x82\xD6\x83" "A\x83N\x83Z\x83X\x81" "F\x92l\"%s\"";

// 数値の記述に間違いがあります
constexpr const char* kBadBracketNumber =
    "\x90\x94\x92l\x82\xCC\x8BL\x8Fq\x82\xC9\x8A\xD4\x88\xE1\x82\xA2\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB7";
constexpr const char* kNumberTooLong =
    "\x90\x94\x8E\x9A\x82\xAA\x92\xB7\x82\xB7\x82\xAC\x82\xDC\x82\xB7\x81" "B:%s";  // 数字が長すぎます。:%s
constexpr const char* kNumberExpected =
    "\x90\x94\x8E\x9A\x82\xAA\x82\xAD\x82\xE9\x82\xD7\x82\xAB\x82\xC6\x82\xB1\x82\xEB\x82\xC9\x90\x94\x8E\x9A\x82\xAA"
    "\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B";  // 数字がくるべきところに数字がありません。
// ファイル文字列指定は("ファイル名")という形式です。
constexpr const char* kBadFileCondition =
    "\x83t\x83@\x83" "C\x83\x8B\x95\xB6\x8E\x9A\x97\xF1\x8Ew\x92\xE8\x82\xCD(\"\x83t\x83@\x83" "C\x83\x8B\x96\xBC\")"
    "\x82\xC6\x82\xA2\x82\xA4\x8C`\x8E\xAE\x82\xC5\x82\xB7\x81" "B";
constexpr const char* kBadLabelCondition =
    "\x83\x89\x83x\x83\x8B\x95\xB6\x8E\x9A\x97\xF1\x8Ew\x92\xE8\x82\xCD[*\x83\x89\x83x\x83\x8B\x96\xBC]\x82\xC6\x82"
    "\xA2\x82\xA4\x8C`\x8E\xAE\x82\xC5\x82\xB7\x81" "B";  // ラベル文字列指定は[*ラベル名]という形式です。
// 文字列中に改行が有ります。
constexpr const char* kNewlineInString =
    "\x95\xB6\x8E\x9A\x97\xF1\x92\x86\x82\xC9\x89\xFC\x8Ds\x82\xAA\x97L\x82\xE8\x82\xDC\x82\xB7\x81" "B";
constexpr const char* kStringTooLong =
    "\x95\xB6\x8E\x9A\x97\xF1\x82\xAA\x92\xB7\x82\xB7\x82\xAC\x82\xDC\x82\xB7\x81" "B:%s";  // 文字列が長すぎます。:%s
constexpr const char* kStringExpected =
    "\x95\xB6\x8E\x9A\x97\xF1\x82\xAA\x97\x88\x82\xE9\x82\xD7\x82\xAB\x82\xC6\x82\xB1\x82\xEB\x82\xC9\x95\xB6\x8E\x9A"
    "\x97\xF1\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B";  // 文字列が来るべきところに文字列がありません。
// ラベル名を指定すべきところで文字列が代わりに指定されましたが、文字列の先頭が*ではありません。
constexpr const char* kLabelStringWithoutStar =
    "\x83\x89\x83x\x83\x8B\x96\xBC\x82\xF0\x8Ew\x92\xE8\x82\xB7\x82\xD7\x82\xAB\x82\xC6\x82\xB1\x82\xEB\x82\xC5\x95\xB6"
    "\x8E\x9A\x97\xF1\x82\xAA\x91\xE3\x82\xED\x82\xE8\x82\xC9\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD\x82"
    "\xAA\x81" "A\x95\xB6\x8E\x9A\x97\xF1\x82\xCC\x90\xE6\x93\xAA\x82\xAA*\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82"
    "\xB9\x82\xF1\x81" "B";
// ラベル名が来るべきところにラベル名が来ませんでした。
constexpr const char* kLabelExpected =
    "\x83\x89\x83x\x83\x8B\x96\xBC\x82\xAA\x97\x88\x82\xE9\x82\xD7\x82\xAB\x82\xC6\x82\xB1\x82\xEB\x82\xC9\x83\x89\x83x"
    "\x83\x8B\x96\xBC\x82\xAA\x97\x88\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B";
constexpr const char* kBadArrayRef =
    "\x94z\x97\xF1\x95\xCF\x90\x94\x8Ew\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81"
    "B";  // 配列変数指定が間違っています。
constexpr const char* kWrongIndexCount =
    "\x94z\x97\xF1\x82\xCC\x93Y\x8E\x9A\x8Ew\x92\xE8\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7"
    "\x81" "B";  // 配列の添字指定が間違っています。
constexpr const char* kIndexOutOfRange =
    "\x94z\x97\xF1\x82\xCC\x93Y\x8E\x9A\x82\xAA\x90\xE9\x8C\xBE\x82\xB3\x82\xEA\x82\xBD\x94\xCD\x88\xCD\x82\xF0\x92\xB4"
    "\x82\xA6\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81i\x91\xE6%d\x8E\x9F\x8C\xB3 \x8D\xC5\x91\xE5\x92l%d \x8Ew\x92\xE8\x92"
    "l%d\x81j";  // 配列の添字が宣言された範囲を超えています（第%d次元 最大値%d 指定値%d）
// 配列の次元は20までです。
constexpr const char* kTooManyIndices =
    "\x94z\x97\xF1\x82\xCC\x8E\x9F\x8C\xB3\x82\xCD" "20\x82\xDC\x82\xC5\x82\xC5\x82\xB7\x81" "B";
// 式の入れ子が深すぎます。
constexpr const char* kNestingTooDeep =
    "\x8E\xAE\x82\xCC\x93\xFC\x82\xEA\x8Eq\x82\xAA\x90[\x82\xB7\x82\xAC\x82\xDC\x82\xB7\x81" "B";

constexpr int kMaxLiteralLength = 2046;
constexpr int kMaxDigits = 18;
constexpr size_t kMaxLabelLength = 255;
class NestingGuard {
 public:
  NestingGuard() {
    if (++operandNesting > kMaxOperandNesting) ReportError(kCaptionError, kNestingTooDeep);
  }
  ~NestingGuard() { --operandNesting; }
};

void AppendDebugLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void AppendDebugLine(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  interpreterSeams.appendDebugLine(line);
}

inline bool DebugWindowOn() { return *interpreterSeams.debugMode != 0; }
inline bool IsDigit(int c) { return c >= '0' && c <= '9'; }

int32_t ReadLiteralNumber() {
  bool negative = false;
  if (CurrentScriptByte() == '-' || CurrentScriptByte() == '+') {
    negative = CurrentScriptByte() == '-';
    ++scriptPos;
  }
  char digits[kMaxDigits + 1];
  int length = 0;
  uint32_t value = 0;
  while (IsDigit(CurrentScriptByte())) {
    if (length == kMaxDigits) {
      digits[length] = '\0';
      ReportErrorFormat(kCaptionSyntaxError, kNumberTooLong, digits);
    }
    digits[length++] = static_cast<char>(CurrentScriptByte());
    value = value * 10 + (CurrentScriptByte() - '0');
    ++scriptPos;
  }
  SkipBlanks();
  return static_cast<int32_t>(negative ? 0u - value : value);
}

void ReadStringLiteral(std::string& out) {
  ++scriptPos;  // the opening quote
  out.clear();
  for (;;) {
    unsigned char c = CurrentScriptByte();
    if (c == '"') {
      ++scriptPos;
      break;
    }
    // The script's end closes an unfinished literal; the loop then meets the end.
    if (c == '\0') break;
    if (c == '\n') ReportError(kCaptionSyntaxError, kNewlineInString);
    if (static_cast<int>(out.size()) == kMaxLiteralLength) {
      ReportErrorFormat(kCaptionSyntaxError, kStringTooLong, out.c_str());
    }
    out.push_back(static_cast<char>(c));
    ++scriptPos;
  }
  SkipBlanks();
}

// String literals by script position: the bytes between the quotes read the
// same way every time, so their length and where the operand ends are kept
// and the bytes are copied from the script. Direct-mapped, as the others.
struct LiteralSite {
  int32_t at = -1;
  int32_t behind = 0;
  uint32_t epoch = 0;
  int32_t length = 0;
};
constexpr int32_t kLiteralSites = 1024;
LiteralSite literalSites[kLiteralSites];

void ReadStringLiteralAtCursor(std::string& out) {
  const int32_t at = scriptPos;
  LiteralSite& site = literalSites[at & (kLiteralSites - 1)];
  if (site.at == at && site.epoch == scriptCacheEpoch) {
    out.assign(scriptBuffer + at + 1, static_cast<size_t>(site.length));
    scriptPos = site.behind;
    return;
  }
  ReadStringLiteral(out);
  // Only a closed literal: an open one ends at the script's end, which stops the run.
  const int32_t length = static_cast<int32_t>(out.size());
  if (ScriptByte(at + 1 + length) == '"') site = {at, scriptPos, scriptCacheEpoch, length};
}

// Both operands A and B are read; the condition picks one.
void ChooseOperand(bool first, std::string& out) {
  std::string a, b;
  ParseStringArg(a);
  ParseStringArg(b);
  out = first ? std::move(a) : std::move(b);
}

}  // namespace

int operandNesting = 0;
OperandSite operandSites[kOperandSites];

void RememberSimpleOperand(int32_t at, int32_t value) {
  if (DebugWindowOn()) return;
  int32_t p = at;
  const bool variable = ScriptByte(p) == '%';
  if (variable) ++p;
  if (!IsDigit(ScriptByte(p))) return;
  uint32_t number = 0;
  for (; IsDigit(ScriptByte(p)); ++p) number = number * 10 + (ScriptByte(p) - '0');
  for (; p < scriptPos; ++p) {
    if (ScriptByte(p) != ' ' && ScriptByte(p) != '\t') return;
  }
  operandSites[at & (kOperandSites - 1)] = {at, scriptPos, scriptCacheEpoch,
                                             variable ? static_cast<int32_t>(number) : value, variable};
}

int32_t ParseNumberArg() {
  NestingGuard guard;
  int c = SkipBlanks();
  if (c == '?') {
    ++scriptPos;
    int32_t number;
    ArrayIndexList indices;
    ParseArrayRef(&number, &indices, kArrayRefElement);
    int32_t value = ReadArrayElement(number, indices);
    if (DebugWindowOn()) AppendDebugLine(kArrayAccessLine, number, value);
    return value;
  }
  if (c == '%') {
    ++scriptPos;
    int32_t number = ParseNumberArg();
    SkipBlanks();
    int32_t value = numVars[CheckVariableNumber(number)];
    if (DebugWindowOn()) AppendDebugLine(kNumVarAccessLine, number, value);
    return value;
  }
  if (c == '[') {
    ++scriptPos;
    int32_t value = EvalNumExpr();
    if (CurrentScriptByte() != ']') ReportError(kCaptionError, kBadBracketNumber);
    ++scriptPos;
    if (DebugWindowOn()) AppendDebugLine(kBracketValueLine, value);
    return value;
  }
  if (IsDigit(c) || c == '+' || c == '-') return ReadLiteralNumber();

  char name[256];
  ReadCommandName(name);
  const int32_t* alias = name[0] != '\0' ? FindNumAlias(name) : nullptr;
  if (alias == nullptr) ReportError(kCaptionSyntaxError, kNumberExpected);
  if (DebugWindowOn()) AppendDebugLine(kAliasAccessLine, name, *alias);
  return *alias;
}

bool ReadStringOperandView(std::string_view* view) {
  const int c = SkipBlanks();
  if ((c != '$' && c != '"') || DebugWindowOn()) return false;
  const int32_t at = scriptPos;
  if (c == '"') {
    const LiteralSite& site = literalSites[at & (kLiteralSites - 1)];
    if (site.at != at || site.epoch != scriptCacheEpoch) return false;
    NestingGuard guard;
    *view = std::string_view(scriptBuffer + at + 1, static_cast<size_t>(site.length));
    scriptPos = site.behind;
    return true;
  }
  NestingGuard guard;
  ++scriptPos;
  const int32_t number = ReadNumberOperand();
  SkipBlanks();
  *view = strVars[CheckVariableNumber(number)].c_str();
  return true;
}

void ParseStringArg(std::string& out) {
  NestingGuard guard;
  int c = SkipBlanks();
  if (c == '(') {
    ++scriptPos;
    std::string file;
    ParseStringArg(file);
    if (CurrentScriptByte() != ')') ReportError(kCaptionError, kBadFileCondition);
    ++scriptPos;
    ChooseOperand(HasStringLogEntry(fileLog, file.c_str()) != 0, out);
    return;
  }
  if (c == '[') {
    ++scriptPos;
    char label[256];
    ParseLabelArg(label);
    if (CurrentScriptByte() != ']') ReportError(kCaptionError, kBadLabelCondition);
    ++scriptPos;
    ChooseOperand(HasStringLogEntry(labelLog, label) != 0, out);
    return;
  }
  if (c == '$') {
    ++scriptPos;
    int32_t number = ReadNumberOperand();
    SkipBlanks();
    out.assign(strVars[CheckVariableNumber(number)].c_str());
    if (DebugWindowOn()) AppendDebugLine(kStrVarAccessLine, number, out.c_str());
    return;
  }
  if (c == '"') {
    ReadStringLiteralAtCursor(out);
    return;
  }
  char name[256];
  ReadCommandName(name);
  const String* alias = name[0] != '\0' ? FindStrAlias(name) : nullptr;
  if (alias == nullptr) ReportError(kCaptionSyntaxError, kStringExpected);
  out.assign(alias->c_str());
}

void ParseLabelArg(char* name) {
  int c = SkipBlanks();
  if (c == '*') {
    ++scriptPos;
    ReadCommandName(name);
    return;
  }
  if (c == '$' || c == '"') {
    std::string text;
    ReadStringExpr(text);
    if (text.empty() || text[0] != '*') ReportError(kCaptionRuntimeError, kLabelStringWithoutStar);
    size_t length = std::min(text.size() - 1, kMaxLabelLength);
    std::memcpy(name, text.data() + 1, length);
    name[length] = '\0';
    return;
  }
  ReportError(kCaptionSyntaxError, kLabelExpected);
}

void ParseArrayRef(int32_t* number, ArrayIndexList* indices, int mode) {
  *number = ParseNumberArg();
  SkipBlanks();
  indices->count = 0;
  while (CurrentScriptByte() == '[') {
    if (indices->count == kMaxArrayDims) ReportError(kCaptionError, kTooManyIndices);
    ++scriptPos;
    int32_t index = EvalNumExpr();
    SkipBlanks();
    if (CurrentScriptByte() != ']') ReportError(kCaptionError, kBadArrayRef);
    ++scriptPos;
    indices->values[indices->count++] = index;
  }
  if (mode == kArrayRefDeclare) return;

  const ArrayVar* array = FindArrayVar(*number);
  int32_t expected = array == nullptr ? -1 : array->dimCount - (mode == kArrayRefRow ? 1 : 0);
  if (indices->count != expected) ReportError(kCaptionError, kWrongIndexCount);
  for (int32_t k = 0; k < indices->count; ++k) {
    int32_t index = indices->values[k];
    if (index > array->maxIndex[k] || index < 0) {
      ReportErrorFormat(kCaptionError, kIndexOutOfRange, k + 1, array->maxIndex[k], index);
    }
  }
}
