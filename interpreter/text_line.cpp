// The display statements of the loop: bracketed tags for the text hook,
// one-byte English lines, and display text lines collected with their
// expansions ($ strings, % numbers in full-width digits) for DisplayText.
#include <algorithm>
#include <string>
#include <vector>

#include "core/error_captions.h"
#include "interpreter/call_stack.h"
#include "interpreter/expressions.h"
#include "interpreter/interpreter_loop.h"
#include "interpreter/labels.h"
#include "interpreter/operands.h"
#include "interpreter/script_buffer.h"
#include "interpreter/seams.h"
#include "interpreter/texts.h"
#include "platform/encoding.h"

namespace {

constexpr unsigned char kFullWidthDigitLead = 0x82;
constexpr unsigned char kFullWidthZeroTrail = 0x4F;  // ０

// DisplayText takes at most this much at once (its buffer is 500 bytes with
// the terminator); an even bound keeps one-byte English pairs together.
constexpr size_t kMaxSegmentBytes = 498;
constexpr size_t kMaxTagBytes = 255;

// Reused between lines so that showing text does not allocate each time.
std::string segment;
std::string expansion;
// For each byte of the segment, where the script is read again to show the
// segment from that byte on: the byte's own offset when it was copied, the
// end of the expression when it came from an expansion (an expansion cannot
// be resumed in its middle). One more entry stands for the segment's end.
std::vector<int32_t> segmentOffsets;
int32_t mappedFrom = 0;     // scriptPos when the last mapped bytes began
bool segmentFromScript = false;
size_t pieceStart = 0;      // the piece being shown starts at this segment byte

void MapCollectedBytes() {
  const size_t added = segment.size() - segmentOffsets.size();
  const int32_t consumed = scriptPos - mappedFrom;
  for (size_t k = 0; k < added; ++k)
    segmentOffsets.push_back(static_cast<int32_t>(added) == consumed ? mappedFrom + static_cast<int32_t>(k) : scriptPos);
  mappedFrom = scriptPos;
}

// Longer segments go out as consecutive pieces cut at character boundaries,
// so that no text is lost.
void DeliverSegment(const std::string& text) {
  size_t start = 0;
  while (text.size() - start > kMaxSegmentBytes) {
    size_t end = start;
    for (;;) {
      size_t width = platform::IsSjisLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
      if (end + width - start > kMaxSegmentBytes) break;
      end += width;
    }
    pieceStart = start;
    interpreterSeams.displayText(text.substr(start, end - start).c_str(), 0);
    start = end;
  }
  pieceStart = start;
  interpreterSeams.displayText(text.c_str() + start, 0);
}

void AppendFullWidthNumber(std::string& out, int32_t value) {
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    out += kFullWidthMinus;
    magnitude = 0u - magnitude;
  }
  bool started = false;
  for (uint32_t power = 1000000000u; power > 0; power /= 10) {
    unsigned digit = magnitude / power % 10;
    if (digit == 0 && !started && power > 1) continue;
    started = true;
    out.push_back(static_cast<char>(kFullWidthDigitLead));
    out.push_back(static_cast<char>(kFullWidthZeroTrail + digit));
  }
}

void PadToFullRow(std::string& out) {
  int32_t columns = *interpreterSeams.textColumns;
  if (columns <= 0) return;
  size_t remainder = (out.size() / 2) % static_cast<size_t>(columns);
  if (remainder == 0) return;
  for (size_t i = remainder; i < static_cast<size_t>(columns); ++i) out += kFullWidthSpace;
}

void CallTextHook(const char* tag) {
  interpreterSeams.setTextLogTag(tag);
  JumpToLabel(preTextGosubLabel.c_str());
  *interpreterSeams.saveEnabled = 0;
  inTextTag = 1;
}

bool AtLineStart() {
  if (scriptPos == 0) return true;
  unsigned char previous = ScriptByte(scriptPos - 1);
  return previous == '\n' || previous == '\r';
}

}  // namespace

void PushTextHookReturn(int32_t offset) {
  if (callStackDepth >= kCallStackCapacity) ReportError(kCaptionStackError, kTextHookStackOverflow);
  callStack[callStackDepth++] = offset;
}

void RunTextTag() {
  if (ScriptByte(scriptPos + 1) == '[') ++scriptPos;
  PushTextHookReturn(scriptPos);
  // The tag ends at ']', a line end or the script's end, and is kept to the
  // lookback's 255 bytes at a character boundary.
  char tag[kMaxTagBytes + 1];
  size_t length = 0;
  for (int32_t p = scriptPos + 1;;) {
    unsigned char c = ScriptByte(p);
    if (c == ']' || c == '\n' || c == '\0') break;
    size_t width = platform::IsSjisLeadByte(c) && ScriptByte(p + 1) != '\0' ? 2 : 1;
    if (length + width > kMaxTagBytes) break;
    for (size_t i = 0; i < width; ++i) tag[length++] = scriptBuffer[p++];
  }
  tag[length] = '\0';
  CallTextHook(tag);
}

void RunEnglishLine() {
  segment.clear();
  ++scriptPos;  // the line's marker byte
  unsigned char c;
  while ((c = CurrentScriptByte()) != '\n' && c != '\r' && c != '\0' && c != '@' && c != '\\') {
    segment.push_back(static_cast<char>(c));
    ++scriptPos;
  }
  if (segment.size() % 2 != 0) segment.push_back(' ');
  if (c == '@' || c == '\\') {
    segment.push_back(static_cast<char>(c));
    ++scriptPos;
  }
  DeliverSegment(segment);
}

void RunTextLine(int defineMode) {
  if (inTextTag == 0 && preTextGosubOn && AtLineStart()) {
    if (!defineMode && AtSavePoint()) interpreterSeams.captureSaveState();
    PushTextHookReturn(scriptPos);
    CallTextHook("");
    return;
  }
  if (defineMode) ReportError(kCaptionDefineBlockError, kTextInDefineBlock);
  inTextTag = 0;

  segment.clear();
  segmentOffsets.clear();
  mappedFrom = scriptPos;
  bool noExpansion = false;
  bool endedAtLineEnd = true;
  for (;;) {
    MapCollectedBytes();
    unsigned char c = CurrentScriptByte();
    if (platform::IsSjisLeadByte(c) && ScriptByte(scriptPos + 1) != '\0') {
      segment.append(scriptBuffer + scriptPos, 2);
      scriptPos += 2;
      continue;
    }
    if (c == '{' || c == '}') {
      noExpansion = c == '{';
      segment.push_back(static_cast<char>(c));
      ++scriptPos;
      continue;
    }
    if (c == '\0') break;
    if (c == '\n') {
      if (!*interpreterSeams.pageTag) break;
      PadToFullRow(segment);
      ++scriptPos;
      continue;
    }
    if (noExpansion) {
      segment.push_back(static_cast<char>(c));
      ++scriptPos;
      continue;
    }
    if ((c == '@' || c == '\\') && (textGosubOn || *interpreterSeams.pageTag)) {
      segment.push_back(static_cast<char>(c));
      ++scriptPos;
      endedAtLineEnd = false;
      break;
    }
    if (c == '$') {
      ReadStringExpr(expansion);
      segment += expansion;
      continue;
    }
    // An inline wait or speed control (!w%1, !s%2) keeps its variable for DisplayText.
    bool inlineControl = scriptPos >= 2 && ScriptByte(scriptPos - 2) == '!';
    if ((c == '%' || c == '?') && !inlineControl) {
      AppendFullWidthNumber(segment, ParseNumberArg());
      continue;
    }
    segment.push_back(static_cast<char>(c));
    ++scriptPos;
  }
  MapCollectedBytes();
  if (endedAtLineEnd) {
    if (*interpreterSeams.linePage) segment.push_back('\\');
    if (*interpreterSeams.linePage2) {
      bool lastRows = *interpreterSeams.textLine >= *interpreterSeams.textRows - *interpreterSeams.clickStrLines;
      segment.push_back(lastRows ? '\\' : '@');
    }
  }
  segmentOffsets.resize(segment.size() + 1, scriptPos);
  segmentFromScript = true;
  DeliverSegment(segment);
  segmentFromScript = false;
  if (resetPending) interpreterSeams.resetEngine();
}

int32_t SegmentResumeOffset(int32_t index) {
  if (!segmentFromScript) return -1;
  const size_t at = pieceStart + static_cast<size_t>(std::max(index, 0));
  return at < segmentOffsets.size() ? segmentOffsets[at] : -1;
}
