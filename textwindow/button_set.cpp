// The button table and the set's switches, and ApplyExtendedButtonSpec: the
// little item language (C, P, M, S) that hovered extended buttons run.
#include "textwindow/button_set.h"

#include <algorithm>
#include <cctype>

#include "core/error_captions.h"
#include "core/input_flags.h"
#include "core/report_error.h"
#include "graphics/dirty_rect.h"
#include "graphics/image_loader.h"
#include "graphics/layer_state.h"
#include "interpreter/texts.h"
#include "media/dwave.h"
#include "platform/encoding.h"
#include "textwindow/text_window.h"
#include "textwindow/texts.h"

// The single set that the commands, the wait and the seams all read and write.
ButtonSet buttonSet;

namespace {

constexpr const char* kSpecNumberTooLong = kNumberTooLong;
// 18 digits always fit in uint64_t, so ReadSpecNumber reports the 19th digit before any overflow.
constexpr int kSpecMaxDigits = 18;
// S items on channels at or above this count are parsed but play nothing.
constexpr int kSoundChannels = 200;
// Longer S file names are cut to an SJIS-safe prefix of this length.
constexpr size_t kSpecFileNameMax = 255;

// The compare is unsigned, so huge spec numbers are rejected without narrowing.
bool SpriteInRange(uint64_t n) { return n < static_cast<uint64_t>(kSpriteCount); }

void SkipSpecBlanks(const char* spec, int* position) {
  while (spec[*position] == ' ' || spec[*position] == '\t') ++*position;
}

// Never returns; the message carries the whole spec.
[[noreturn]] void BadSpec(const char* spec) { ReportErrorFormat(kCaptionError, kBadExtendedSpec, spec); }

void HideSprite(int n) {
  spriteVisible[n] = 0;
  // Marked dirty after hiding, so the next composition redraws the area without the sprite.
  AddSpriteDirtyRect(n);
}

// C n, or C n-m: one visible sprite, or a whole range whatever it holds.
void ApplyHide(const char* spec, int* position) {
  const uint64_t first = ReadSpecNumber(spec, position);
  if (spec[*position] != '-') {
    // The single form hides only a visible sprite that holds an image; the range form hides each
    // number regardless.
    if (SpriteInRange(first) && sprites[first].HasImage() && spriteVisible[first]) HideSprite(static_cast<int>(first));
    return;
  }
  ++*position;
  const uint64_t last = ReadSpecNumber(spec, position);
  // Ranges are cut to the sprite table.
  const uint64_t end = std::min<uint64_t>(last, kSpriteCount - 1);
  for (uint64_t n = first; n <= end; ++n) HideSprite(static_cast<int>(n));
}

void ApplyShowCell(const char* spec, int* position) {
  const uint64_t n = ReadSpecNumber(spec, position);
  uint64_t cell = 0;
  if (spec[*position] == ',') {
    ++*position;
    cell = ReadSpecNumber(spec, position);
  }
  if (!SpriteInRange(n) || !sprites[n].HasImage()) return;
  const int32_t c = static_cast<int32_t>(cell);
  // A sprite already visible on that cell is left alone and not redrawn. Without ",cell" the cell
  // is 0.
  if (spriteVisible[n] && sprites[n].cell == c) return;
  sprites[n].cell = c;
  spriteVisible[n] = 1;
  AddSpriteDirtyRect(static_cast<int>(n));
}

void ApplyMove(const char* spec, int* position) {
  const uint64_t n = ReadSpecNumber(spec, position);
  // The separators are stepped over unread, as the spec language has them.
  if (spec[*position] != '\0') ++*position;
  const uint64_t x = ReadSpecNumber(spec, position);
  if (spec[*position] != '\0') ++*position;
  const uint64_t y = ReadSpecNumber(spec, position);
  if (!SpriteInRange(n) || !sprites[n].HasImage()) return;
  spriteVisible[n] = 1;
  // Dirty before and after the move, so both the old and the new place are recomposed.
  AddSpriteDirtyRect(static_cast<int>(n));
  spriteX[n] = static_cast<int32_t>(x);
  spriteY[n] = static_cast<int32_t>(y);
  AddSpriteDirtyRect(static_cast<int>(n));
}

// S ch,(file): the name runs to ')'; a missing ')' is a malformed spec rather
// than a name that swallows the rest of the text.
void ApplySound(const char* spec, int* position) {
  const uint64_t channel = ReadSpecNumber(spec, position);
  if (spec[*position] != ',') BadSpec(spec);
  ++*position;
  if (spec[*position] != '(') BadSpec(spec);
  ++*position;
  const char* start = spec + *position;
  const char* close = start;
  while (*close != '\0' && *close != ')') ++close;
  if (*close != ')') BadSpec(spec);
  std::string name(start, close);
  *position = static_cast<int>(close - spec) + 1;
  // Truncation happens before the channel check.
  if (name.size() > kSpecFileNameMax) name.resize(platform::SjisPrefixLength(name, kSpecFileNameMax));
  if (channel >= static_cast<uint64_t>(kSoundChannels)) return;
  // An empty name, S 3,(), stops the channel instead of playing.
  if (name.empty()) StopDwave(static_cast<int>(channel));
  else PlayDwave(static_cast<int>(channel), name, 0);
}

}  // namespace

ButtonKind ButtonKindOf(int row) {
  const ButtonSet& b = buttonSet;
  // Order matters: extended srcY is negative too, so it must be tested before the sprite kind. For
  // example, -1003 is extended, -6 is a sprite, and srcY 0 with srcX -3 is a choice.
  if (b.buttonSrcY[row] <= kExtendedButtonBase) return ButtonKind::kExtended;
  if (b.buttonSrcY[row] < 0) return ButtonKind::kSprite;
  if (b.buttonSrcX[row] < 0) return ButtonKind::kChoice;
  return ButtonKind::kImage;
}

int ButtonSprite(int row) {
  // The decoding is done in 64 bits, so negating or subtracting an extreme srcY cannot overflow.
  // For example, -1003 gives sprite 3 and -6 gives sprite 5.
  const int64_t srcY = buttonSet.buttonSrcY[row];
  int64_t sprite = -1;
  switch (ButtonKindOf(row)) {
    case ButtonKind::kExtended: sprite = kExtendedButtonBase - srcY; break;
    case ButtonKind::kSprite: sprite = -srcY - 1; break;
    default: return -1;
  }
  // Rows whose sprite lies outside the table never match, draw or reset.
  return sprite >= 0 && sprite < kSpriteCount ? static_cast<int>(sprite) : -1;
}

// Leaves buttonTimeoutWaitsVoice, useWheel, useEscSpace, buttonNoWindowErase and noCursorPolling
// as they were, and turns text buttons on.
void StartButtonSet() {
  ButtonSet& b = buttonSet;
  b.buttonCount = 0;
  b.buttonDefaultCommand.clear();
  b.buttonMask = -1;
  b.transparentButtons = 0;
  b.buttonArea = 0;
  b.buttonDownReport = 0;
  b.buttonTimeout = -1;
  b.mouseOverMin = b.mouseOverMax = -1;
  b.escOutCursor = b.escOutCursorX = b.escOutCursorY = 0;
  b.specialClickReport = 0;
  b.reportPageKeys = b.reportPageUp = b.reportInsert = b.reportZxc = b.reportTab = 0;
  b.reportCursorKeys = b.reportSkipOff = 0;
  inputFlags.reportEnter = 0;
  inputFlags.reportFunctionKeys = 0;
  textWindow.textButtonsOn = 1;
}

int AddButtonRow(int32_t number, int32_t x, int32_t y, int32_t w, int32_t h, int32_t srcX, int32_t srcY) {
  ButtonSet& b = buttonSet;
  const int row = b.buttonCount;
  // Raised when row 511 would be filled, so at most 511 rows exist.
  if (row + 1 >= kButtonCapacity) ReportError(kCaptionError, kButtonOverflow);
  b.buttonNumber[row] = number;
  b.buttonX[row] = x;
  b.buttonY[row] = y;
  b.buttonW[row] = w;
  b.buttonH[row] = h;
  // Computed in unsigned arithmetic so that it wraps instead of overflowing. The edges are
  // inclusive: x 100 with w 50 gives right edge 149, and w 0 gives 99.
  b.buttonRight[row] = static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(w) - 1u);
  b.buttonBottom[row] = static_cast<int32_t>(static_cast<uint32_t>(y) + static_cast<uint32_t>(h) - 1u);
  b.buttonSrcX[row] = srcX;
  b.buttonSrcY[row] = srcY;
  b.buttonCommands[row].clear();
  b.buttonCount = row + 1;
  return row;
}

int AddSpriteButtonRow(int sprite, int32_t number, int32_t srcY) {
  const Sprite& s = sprites[sprite];
  // Size comes from the sprite's current position, its cell width and its image height; srcX 0
  // keeps srcY alone deciding the kind.
  return AddButtonRow(number, spriteX[sprite], spriteY[sprite], s.GetCellWidth(), s.dib.height, 0, srcY);
}

void EndButtonSet() {
  buttonSet.btndefSurface.ReleaseSpriteSurface();
  buttonSet.buttonCount = 0;
}

void ResetButtonSetForEngine() {
  buttonSet.btndefName[0] = '\0';
  buttonSet.buttonTimeout = -1;
  textWindow.textButtonCount = 0;
}

const char* ButtonSetImageName() { return buttonSet.btndefName; }

void LoadButtonSetImage(const std::string& name) {
  ButtonSet& b = buttonSet;
  if (name.empty()) {
    b.btndefSurface.ReleaseSpriteSurface();
    b.btndefName[0] = '\0';
    return;
  }
  // The image is loaded from the bounded copy, so the name a save captures is the one that was
  // loaded.
  platform::CopySjisBounded(b.btndefName, sizeof b.btndefName, name);
  LoadImageJpegFallback(&b.btndefSurface, b.btndefName);
}

// A null name becomes empty, which releases the image.
void RestoreButtonSetImage(const char* name) { LoadButtonSetImage(name ? name : ""); }

// With no digits, it returns 0 and leaves position unchanged.
uint64_t ReadSpecNumber(const char* spec, int* position) {
  char digits[kSpecMaxDigits + 1];
  int length = 0;
  uint64_t value = 0;
  while (spec[*position] >= '0' && spec[*position] <= '9') {
    if (length == kSpecMaxDigits) {
      digits[length] = '\0';
      // The message shows the first 18 digits.
      ReportErrorFormat(kCaptionSyntaxError, kSpecNumberTooLong, digits);
    }
    digits[length++] = spec[*position];
    value = value * 10 + static_cast<uint64_t>(spec[*position] - '0');
    ++*position;
  }
  return value;
}

void ApplyExtendedButtonSpec(const char* spec) {
  if (spec == nullptr) return;
  int position = 0;
  // Items follow one another with optional blanks between them. For example, "C5P6,2" hides sprite
  // 5, then shows sprite 6 on cell 2.
  for (;;) {
    SkipSpecBlanks(spec, &position);
    // Item letters are case-insensitive; any letter other than C, P, M or S reports the spec as
    // malformed.
    const char item = static_cast<char>(std::tolower(static_cast<unsigned char>(spec[position])));
    if (item == '\0') return;
    ++position;
    switch (item) {
      case 'c': ApplyHide(spec, &position); break;
      case 'p': ApplyShowCell(spec, &position); break;
      case 'm': ApplyMove(spec, &position); break;
      case 's': ApplySound(spec, &position); break;
      default: BadSpec(spec);
    }
  }
}
