// Read marks: one bit per script byte offset, kept in "kidoku.dat" when the
// script asks for them, so skip mode can stop at text not read before.
#pragma once

#include <cstdint>
#include <vector>

#include "core/input_flags.h"

struct ReadFlags {
  // Script length / 8 bytes (rounded down); empty until `kidokuskip`.
  std::vector<uint8_t> bits;
  int32_t ByteCount() const { return static_cast<int32_t>(bits.size()); }
};

extern ReadFlags readFlags;
// Skip mode stops at statements not yet marked (`kidokumode`, the menu).
extern int32_t skipReadOnly;

// A zeroed block for the script length (the old block written first), then
// the marks of "kidoku.dat".
void InitReadFlags(int32_t scriptLength);
void LoadReadFlags();
// Writes the block when there is one; a failed write keeps the old file.
void SaveReadFlags();
// 1 when the offset's bit is set; 0 when clear or beyond the block.
inline int TestReadFlag(int32_t offset) {
  if (offset < 0 || offset / 8 >= readFlags.ByteCount()) return 0;
  return (readFlags.bits[offset / 8] >> (offset % 8)) & 1;
}
// At the start of every statement: ends skip mode over unread text, then
// marks the statement read. Inline, for the pass routine of the save points.
inline void MarkScriptRead(int32_t offset) {
  if (readFlags.bits.empty()) return;
  if (skipReadOnly && !TestReadFlag(offset)) inputFlags.skipMode = 0;
  if (offset >= 0 && offset / 8 < readFlags.ByteCount()) {
    readFlags.bits[offset / 8] |= static_cast<uint8_t>(1u << (offset % 8));
  }
}
// The interpreter's call on every pass: the save points' pass note, then
// the mark, in one call (this file inlines both).
void NotePassAndMarkRead(int32_t offset);
