// The image spec parser, read left to right with one cursor. Numbers are read
// as the engine always read them: leading blanks, an optional sign, digits.
#include "graphics/image_spec.h"

#include <algorithm>
#include <limits>

#include "graphics/sprite.h"

namespace {

// A read position over the spec. Peek and Take return '\0' past the end and Take then does not
// advance, so every parsing loop stops at the end.
class SpecCursor {
 public:
  explicit SpecCursor(std::string_view text) : text_(text) {}
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  char Take() { return AtEnd() ? '\0' : text_[pos_++]; }
  size_t Pos() const { return pos_; }
  void Skip(size_t n) { pos_ = std::min(text_.size(), pos_ + n); }
  std::string_view Rest() const { return text_.substr(std::min(pos_, text_.size())); }
  std::string_view Text() const { return text_; }

  void SkipBlanks() {
    while (Peek() == ' ' || Peek() == '\t') ++pos_;
  }
  // The value saturates while digits are read, so "99999999999" gives 2147483647 and " -5" gives
  // -5. Without digits the result is 0, and only the blanks and the sign are consumed.
  int32_t Number() {
    SkipBlanks();
    bool negative = false;
    if (Peek() == '-' || Peek() == '+') negative = Take() == '-';
    int64_t value = 0;
    while (Peek() >= '0' && Peek() <= '9') {
      value = value * 10 + (Take() - '0');
      if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(negative ? -value : value);
  }
  // Skips to the expected character and past it; false at the end.
  bool SkipPast(char expected) {
    while (!AtEnd() && Peek() != expected) ++pos_;
    // On failure the cursor is left at the end.
    if (AtEnd()) return false;
    ++pos_;
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// Returns -1 for anything that is not a hexadecimal digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Matches `lower` or its upper-case form.
bool IsLetter(char c, char lower) { return c == lower || c == lower - 'a' + 'A'; }

// Reads a list such as "<rgb 10,20,30, b50>". Blanks and commas separate the filters, and a later
// filter of the same kind overwrites the earlier one. Returns false on an unknown letter, a
// missing comma, or the end of text, because Peek gives '\0' there.
bool ParseFilters(SpecCursor& c, ImageSpecFilters* f) {
  c.Take();  // '<'
  for (;;) {
    while (c.Peek() == ' ' || c.Peek() == '\t' || c.Peek() == ',') c.Take();
    const char ch = c.Peek();
    if (ch == '>') {
      c.Take();
      return true;
    }
    if (IsLetter(ch, 'r')) {
      c.Take();
      if (!IsLetter(c.Take(), 'g') || !IsLetter(c.Take(), 'b')) return false;
      f->colour = true;
      f->red = c.Number();
      c.SkipBlanks();
      if (c.Take() != ',') return false;
      f->green = c.Number();
      c.SkipBlanks();
      if (c.Take() != ',') return false;
      f->blue = c.Number();
    } else if (IsLetter(ch, 'b')) {
      c.Take();
      f->brightness = true;
      f->brightnessFactor = c.Number();
    } else {
      return false;  // also an unclosed filter list
    }
  }
}

// "/count,(ms | <d1?d2?...>),mode" after the '/'.
bool ParseCells(SpecCursor& c, ParsedImageSpec* out) {
  // hasCells is set before validation, so a rejected declaration is still marked; the caller then
  // reports kTag.
  out->hasCells = true;
  out->cellMsTable.clear();
  out->cellCount = c.Number();
  if (out->cellCount <= 0) return false;
  // SkipPast skips any characters up to the comma, not only blanks.
  if (!c.SkipPast(',')) return false;
  c.SkipBlanks();
  if (c.Peek() == '<') {
    c.Take();
    // Each duration is followed by one separator character, and only the last may be '>'. With a
    // count of 3, "<100,200,300>" gives {100, 200, 300}, while "<100>" fails because '>' comes too
    // early.
    out->cellMs = kPerCellMs;
    for (int32_t i = 0; i < out->cellCount; ++i) {
      out->cellMsTable.push_back(c.Number());
      const char separator = c.Take();
      const bool last = i + 1 == out->cellCount;
      if (separator == '\0') return false;
      if (last != (separator == '>')) return false;
    }
  } else {
    out->cellMs = c.Number();
  }
  if (!c.SkipPast(',')) return false;
  out->animMode = c.Number();
  // Mode 3 replaces any duration, including the per-cell marker; the table itself is kept.
  if (out->animMode == 3) out->cellMs = kFrozenCellMs;
  return true;
}

// Reads what follows ":s": an optional "/width,height,pitch[,type;]", then one to 11 "#rrggbb"
// colours, then either "$n" or the literal text.
void ParseTextSprite(SpecCursor& c, ParsedImageSpec* out) {
  out->isText = true;
  if (c.Peek() == '/') {
    c.Take();
    out->textSized = true;
    out->textWidth = c.Number();
    if (!c.SkipPast(',')) return void(out->error = ImageSpecError::kTag);
    out->textHeight = c.Number();
    if (!c.SkipPast(',')) return void(out->error = ImageSpecError::kTag);
    out->textPitch = c.Number();
    while (!c.AtEnd() && c.Peek() != ',' && c.Peek() != ';') c.Take();
    if (c.AtEnd()) return void(out->error = ImageSpecError::kTag);
    if (c.Take() == ',') {
      out->hasTextType = true;
      out->textType = c.Number();
      if (!c.SkipPast(';')) return void(out->error = ImageSpecError::kTag);
    }
  }
  // Once 11 colours are read, any further '#' becomes part of the text.
  while (c.Peek() == '#' && out->textColours.size() < kMaxTextSpriteColours) {
    if (!IsHtmlColourAt(c.Text(), c.Pos() + 1)) {
      out->error = ImageSpecError::kBadColour;
      // The offset points past the '#', at the digits.
      out->colourAt = c.Pos() + 1;
      return;
    }
    out->textColours.push_back(HtmlColourValue(c.Text(), c.Pos() + 1));
    // Skips the '#' and its six digits.
    c.Skip(7);
  }
  if (out->textColours.empty()) return void(out->error = ImageSpecError::kTextNeedsColour);
  if (c.Peek() == '$') {
    c.Take();
    out->textIsVariable = true;
    out->textVariable = c.Number();
  } else {
    out->text = std::string(c.Rest().substr(0, kMaxImageSpecLength));
  }
}

}  // namespace

bool IsHtmlColourAt(std::string_view text, size_t p) {
  // Checking the length first keeps the six reads inside the text.
  if (p + 6 > text.size()) return false;
  for (size_t i = 0; i < 6; ++i) {
    if (HexValue(text[p + i]) < 0) return false;
  }
  return true;
}

uint32_t HtmlColourValue(std::string_view text, size_t p) {
  uint32_t value = 0;
  // For example, "ff8000" gives 0xFF8000.
  for (size_t i = 0; i < 6; ++i) value = value * 16 + static_cast<uint32_t>(HexValue(text[p + i]));
  return value;
}

ParsedImageSpec ParseImageSpec(std::string_view spec) {
  ParsedImageSpec out;
  // Specs are C strings: a NUL ends them.
  spec = spec.substr(0, std::min(spec.find('\0'), kMaxImageSpecLength));
  SpecCursor c(spec);
  // Nothing after the '*' is read, so the file name stays empty.
  if (c.Peek() == '*') {
    out.star = true;
    return out;
  }
  // Filters are recognised only at the very start of the spec.
  if (c.Peek() == '<' && !ParseFilters(c, &out.filters)) {
    out.error = ImageSpecError::kTag;
    return out;
  }
  // Without a tag the whole rest is the file name, and transMode stays -1.
  if (c.Peek() != ':') {
    out.fileName = std::string(c.Rest());
    return out;
  }
  c.Take();
  c.SkipBlanks();
  // Tag letters are case-sensitive. An unknown letter leaves transMode at -1 but still needs a
  // closing ';'.
  const char letter = c.Take();
  switch (letter) {
    case 'l': out.transMode = kTransKeyTopLeft; break;
    case 'r': out.transMode = kTransKeyTopRight; break;
    case 'c': out.transMode = kTransOpaque; break;
    case 'a': out.transMode = kTransColourAndMask; break;
    case '#':
      out.transMode = kTransTagKey;
      // The cursor is not moved past the digits; the loop below skips them on its way to ';'.
      if (!IsHtmlColourAt(spec, c.Pos())) {
        out.error = ImageSpecError::kBadColour;
        out.colourAt = c.Pos();
        return out;
      }
      out.hasKeyColour = true;
      out.keyColour = HtmlColourValue(spec, c.Pos());
      break;
    case '!':
      out.transMode = kTransTagKey;
      out.hasKeyIndex = true;
      out.keyIndex = c.Number();
      break;
    case 'm':
      out.transMode = kTransOpaque;
      out.hasMask = true;
      while (!c.AtEnd() && c.Peek() != '/' && c.Peek() != ';') out.maskSpec.push_back(c.Take());
      break;
    case 's':
      out.transMode = kTransColourAndMask;
      ParseTextSprite(c, &out);
      // A text sprite takes the rest of the spec: it needs no ';' and has no file name.
      return out;
    default: break;
  }
  // The rest of the tag up to ';' is skipped, except a cell declaration.
  for (;;) {
    if (c.AtEnd()) {
      out.error = ImageSpecError::kTag;  // a tag never closed by ';'
      return out;
    }
    const char ch = c.Take();
    if (ch == ';') break;
    // A '/' anywhere before ';' starts a cell declaration. A second '/' parses again and clears
    // the previous table.
    if (ch == '/' && !ParseCells(c, &out)) {
      out.error = ImageSpecError::kTag;
      return out;
    }
  }
  // The file name is whatever follows the ';'.
  out.fileName = std::string(c.Rest());
  return out;
}
