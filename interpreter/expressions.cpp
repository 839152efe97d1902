// EvalNumExpr: tokenizes at the cursor up to where an operand would follow
// an operand, then evaluates with * / mod above + -, left to right; and
// ReadStringExpr, the '+' concatenation of string operands.
#include "interpreter/expressions.h"

#include <cstdint>
#include <vector>

#include "core/error_captions.h"
#include "interpreter/dispatcher.h"
#include "interpreter/operands.h"
#include "interpreter/script_buffer.h"
#include "interpreter/texts.h"

namespace {

// Parentheses nest in one expression; the evaluator recurses once per level.
constexpr int kMaxParenDepth = 200;

enum class TokenKind : uint8_t { kNumber, kOperator, kParen, kNegate };

struct Token {
  int32_t value;
  char op;  // '+', '-', '*', '/', '%' (mod), '(' or ')'
  TokenKind kind;
};

// Short expressions stay in the inline slots; longer ones spill to the heap.
class TokenList {
 public:
  void Append(Token token) {
    if (count_ < kInline) {
      inline_[count_] = token;
    } else {
      spill_.push_back(token);
    }
    ++count_;
  }
  int Count() const { return count_; }
  const Token& At(int i) const { return i < kInline ? inline_[i] : spill_[i - kInline]; }
  bool Empty() const { return count_ == 0; }
  const Token* Last() const { return count_ == 0 ? nullptr : &At(count_ - 1); }

 private:
  static constexpr int kInline = 48;
  Token inline_[kInline];
  std::vector<Token> spill_;
  int count_ = 0;
};

bool IsBlankOrLineFeed(unsigned char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool AtModOperator() {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(scriptBuffer + scriptPos);
  return (p[0] == 'm' || p[0] == 'M') && (p[1] == 'o' || p[1] == 'O') && (p[2] == 'd' || p[2] == 'D') &&
         IsBlankOrLineFeed(p[3]);
}

// Whether `c` (at the cursor) would be read as an operator or a parenthesis.
bool AtOperatorOrParen(int c) {
  return c == '(' || c == ')' || c == '*' || c == '+' || c == '/' || c == '-' || AtModOperator();
}

// `afterOperand`: the tokens so far end in an operand.
void TokenizeExpr(TokenList& tokens, bool afterOperand) {
  int depth = 0;
  for (;;) {
    int c = SkipBlanks();
    if (c == '\0') return;
    if (c == '(' || c == ')') {
      depth += c == '(' ? 1 : -1;
      if (depth > kMaxParenDepth) ReportError(kCaptionError, kNestingTooDeep);
      tokens.Append({0, static_cast<char>(c), TokenKind::kParen});
      ++scriptPos;
      continue;
    }
    if (c == '*' || c == '+' || c == '/') {
      if (!afterOperand) ReportError(kCaptionError, kBadExpression);
      tokens.Append({0, static_cast<char>(c), TokenKind::kOperator});
      afterOperand = false;
      ++scriptPos;
      continue;
    }
    if (c == '-') {
      ++scriptPos;
      if (afterOperand) {
        tokens.Append({0, '-', TokenKind::kOperator});
        afterOperand = false;
        continue;
      }
      const Token* last = tokens.Last();
      if (last != nullptr && (last->kind == TokenKind::kOperator || last->kind == TokenKind::kNegate)) {
        // A sign after an operator negates the operand behind it: 3 * -2 is -6.
        tokens.Append({0, '-', TokenKind::kNegate});
      } else {
        // A leading sign, or one after '(', reads as "0 -".
        tokens.Append({0, 0, TokenKind::kNumber});
        tokens.Append({0, '-', TokenKind::kOperator});
      }
      continue;
    }
    if (AtModOperator()) {
      if (!afterOperand) ReportError(kCaptionError, kBadExpression);
      tokens.Append({0, '%', TokenKind::kOperator});
      afterOperand = false;
      scriptPos += 4;
      continue;
    }
    if (afterOperand) {
      if (depth != 0) ReportError(kCaptionError, kUnbalancedParens);
      return;
    }
    tokens.Append({ParseNumberArg(), 0, TokenKind::kNumber});
    afterOperand = true;
  }
}

int32_t Apply(char op, int32_t left, int32_t right) {
  uint32_t a = static_cast<uint32_t>(left);
  uint32_t b = static_cast<uint32_t>(right);
  switch (op) {
    case '+':
      return static_cast<int32_t>(a + b);
    case '-':
      return static_cast<int32_t>(a - b);
    case '*':
      return static_cast<int32_t>(a * b);
    case '/':
      if (right == 0) ReportError(kCaptionZeroDivideError, kDivideByZero);
      if (left == INT32_MIN && right == -1) return INT32_MIN;
      return left / right;
    default:  // '%'
      if (right == 0) ReportError(kCaptionZeroDivideError, kModuloByZero);
      if (right == -1) return 0;
      return left % right;
  }
}

// Precedence evaluation over the tokens: the same result as converting to
// postfix with one pending slot per level and running it on a stack.
class Evaluator {
 public:
  explicit Evaluator(const TokenList& tokens) : tokens_(tokens) {}

  int32_t Run() {
    if (tokens_.Empty()) ReportError(kCaptionError, kBadExpression);
    int32_t value = Sum();
    if (next_ != tokens_.Count()) ReportError(kCaptionError, kBadExpression);
    return value;
  }

 private:
  const Token* Peek() const { return next_ < tokens_.Count() ? &tokens_.At(next_) : nullptr; }

  bool PeekOperator(const char* ops) const {
    const Token* t = Peek();
    if (t == nullptr || t->kind != TokenKind::kOperator) return false;
    for (const char* p = ops; *p != '\0'; ++p) {
      if (t->op == *p) return true;
    }
    return false;
  }

  int32_t Sum() {
    int32_t value = Product();
    while (PeekOperator("+-")) {
      char op = tokens_.At(next_++).op;
      value = Apply(op, value, Product());
    }
    return value;
  }

  int32_t Product() {
    int32_t value = Factor();
    while (PeekOperator("*/%")) {
      char op = tokens_.At(next_++).op;
      value = Apply(op, value, Factor());
    }
    return value;
  }

  int32_t Factor() {
    bool negate = false;
    while (Peek() != nullptr && Peek()->kind == TokenKind::kNegate) {
      negate = !negate;
      ++next_;
    }
    const Token* t = Peek();
    if (t == nullptr) ReportError(kCaptionError, kBadExpression);
    int32_t value;
    if (t->kind == TokenKind::kNumber) {
      ++next_;
      value = t->value;
    } else if (t->kind == TokenKind::kParen && t->op == '(') {
      ++next_;
      value = Sum();
      const Token* close = Peek();
      if (close == nullptr || close->kind != TokenKind::kParen || close->op != ')') {
        ReportError(kCaptionError, kBadExpression);
      }
      ++next_;
    } else {
      ReportError(kCaptionError, kBadExpression);
    }
    return negate ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value;
  }

  const TokenList& tokens_;
  int next_ = 0;
};

}  // namespace

namespace {

// The general form; `first` is the operand already read when `afterOperand`.
int32_t EvalTokenizedExpr(bool afterOperand, int32_t first) {
  TokenList tokens;
  if (afterOperand) tokens.Append({first, 0, TokenKind::kNumber});
  TokenizeExpr(tokens, afterOperand);
  return Evaluator(tokens).Run();
}

}  // namespace

int32_t EvalUnrememberedNumExpr() {
  // Most expressions are one operand: when no operator follows it, its value
  // is the expression's, exactly as tokenizing and evaluating would find.
  const int c = CurrentScriptByte();
  if (c == '\0' || AtOperatorOrParen(c)) return EvalTokenizedExpr(false, 0);
  const int32_t at = scriptPos;
  int32_t value = ParseNumberArg();
  if (AtOperatorOrParen(SkipBlanks())) return EvalTokenizedExpr(true, value);
  RememberSimpleOperand(at, value);
  return value;
}

int32_t ReadUnrememberedOperand() {
  const int32_t at = scriptPos;
  int32_t value = ParseNumberArg();
  // Remembered only where the expression reader would take it whole as well.
  if (!AtOperatorOrParen(CurrentScriptByte())) RememberSimpleOperand(at, value);
  return value;
}

void CheckStringValueLength(size_t length) {
  if (length > kMaxStringValueBytes) ReportErrorFormat(kCaptionRuntimeError, kCommandStringTooLong, runningCommand);
}

namespace {

// The '+' terms behind the first operand, appended to `out`.
void AppendStringTerms(std::string& out) {
  std::string next;
  while (CurrentScriptByte() == '+') {
    ++scriptPos;
    ParseStringArg(next);
    CheckStringValueLength(out.size() + next.size());
    out += next;
  }
}

}  // namespace

void ReadStringExpr(std::string& out) {
  ParseStringArg(out);
  AppendStringTerms(out);
}

std::string_view ReadStringExprView(std::string& scratch) {
  std::string_view first;
  if (!ReadStringOperandView(&first)) {
    ReadStringExpr(scratch);
    return scratch;
  }
  if (CurrentScriptByte() != '+') return first;
  scratch.assign(first);
  AppendStringTerms(scratch);
  return scratch;
}
