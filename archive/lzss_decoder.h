// Decoder of archive members of kind 2: LZSS over a 256-byte ring whose last
// seventeen bytes carry over from one decode to the next.
#pragma once

#include <cstddef>
#include <cstdint>

// The decoder's counts and ring are kept in archiveRead (archive_files.h).

// Room a caller gives the memory form beyond the member's original size.
inline constexpr int64_t kLzssBufferSlack = 20;

// A member's sizes as an archive directory declares them are believable only
// when the original size is not negative and no larger than the stream could
// ever decode to (a copy item of 13 bits yields at most 17 bytes, so fewer
// than 11 per stored byte). Callers refuse the member otherwise instead of
// allocating what a damaged directory asks for.
bool LzssSizesPlausible(int32_t storedSize, int32_t originalSize);

// Decodes storedSize bytes of archiveFiles.input into archiveFiles.output;
// returns the number of bytes written.
int64_t DecodeLzssToFile(int32_t storedSize);

// Decodes storedSize bytes of archiveFiles.input into the buffer. Output
// beyond `capacity` is dropped (the ring still follows the stream, so the
// next decode starts as it would have). Returns the bytes stored.
size_t DecodeLzssToMemory(uint8_t* buffer, size_t capacity, int32_t storedSize);

// The memory form over stored bytes already in memory.
size_t DecodeLzssBytes(const uint8_t* stored, size_t storedSize, uint8_t* buffer, size_t capacity);
