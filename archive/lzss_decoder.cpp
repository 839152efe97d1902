// LZSS decoding: flag bit 1 and eight bits give a literal, flag bit 0 gives a
// ring position and a 4-bit length (2 to 17 bytes); the stream has no end code.
#include "archive/lzss_decoder.h"

#include <cstdio>
#include <cstring>

#include "archive/archive_files.h"
#include "archive/byte_source.h"

namespace {

constexpr int kRingFill = 239;  // positions 0..238 are spaces at every start
constexpr int kMaxBytesPerStoredByte = 11;

// The output is decoded into a window whose first 256 bytes are what the
// ring holds before the current chunk, so every copy reads plain bytes
// behind the write pointer instead of wrapping ring positions.
constexpr size_t kHistory = 256;
constexpr size_t kChunk = 32768;
// A group of four items may start just before a chunk's end, and a copy
// always moves 32 bytes however short it is.
constexpr size_t kOverrun = 4 * 17 + 32;
uint8_t window[kHistory + kChunk + kOverrun];

uint64_t LoadBigEndian64(const uint8_t* p) {
  uint64_t value;
  std::memcpy(&value, p, sizeof value);
  return __builtin_bswap64(value);
}

// Most significant bit first, held left-aligned in 64 bits. While eight
// bytes are ahead in the source's block a refill is one load; near a
// block's end it goes byte by byte. A read needing more bits than the
// stream has left is how every decode ends, so the next one starts on a
// byte boundary and the bits left over produce nothing.
class LzssBits {
 public:
  explicit LzssBits(ByteSource& source) : source_(source) {}

  bool Roomy() const { return end_ - next_ >= 8; }
  // Leaves at least 56 bits; only while Roomy.
  void RefillFast() {
    bits_ |= LoadBigEndian64(next_) >> count_;
    next_ += (63 - count_) >> 3;
    count_ |= 56;
  }
  // Leaves at least 57 bits, or every bit the stream has left.
  void RefillSlow() {
    while (count_ <= 56) {
      if (next_ == end_) {
        if (!source_.TakeBlock(&next_, &end_)) return;
        taken_ += end_ - next_;
      }
      bits_ |= uint64_t{*next_++} << (56 - count_);
      count_ += 8;
    }
  }
  int count() const { return count_; }
  unsigned Peek(int n) const { return static_cast<unsigned>(bits_ >> (64 - n)); }
  void Skip(int n) {
    bits_ <<= n;
    count_ -= n;
  }
  int64_t taken() const { return taken_; }

 private:
  ByteSource& source_;
  const uint8_t* next_ = nullptr;
  const uint8_t* end_ = nullptr;
  uint64_t bits_ = 0;
  int count_ = 0;
  int64_t taken_ = 0;
};

// Keeps what fits in the caller's buffer and drops the rest.
class MemorySink {
 public:
  MemorySink(uint8_t* out, size_t capacity) : out_(out), capacity_(capacity) {}
  void Put(const uint8_t* bytes, size_t size) {
    const size_t room = capacity_ - written_;
    const size_t kept = size < room ? size : room;
    if (kept > 0) std::memcpy(out_ + written_, bytes, kept);
    written_ += kept;
  }
  size_t written() const { return written_; }

 private:
  uint8_t* out_;
  size_t capacity_;
  size_t written_ = 0;
};

class FileSink {
 public:
  explicit FileSink(FILE* file) : file_(file) {}
  void Put(const uint8_t* bytes, size_t size) {
    if (size > 0 && file_ != nullptr) written_ += static_cast<int64_t>(std::fwrite(bytes, 1, size, file_));
  }
  int64_t written() const { return written_; }

 private:
  FILE* file_;
  int64_t written_ = 0;
};

// A copy of `length` bytes from `distance` back (1 to 256). From 16 bytes
// back two whole 16-byte moves cannot overlap what they read; closer, the
// copy repeats what it has just written and goes byte by byte.
inline void CopyMatch(uint8_t* out, unsigned distance, int length) {
  const uint8_t* from = out - distance;
  if (distance >= 16) {
    std::memcpy(out, from, 16);
    std::memcpy(out + 16, from + 16, 16);
    return;
  }
  for (int i = 0; i < length; ++i) out[i] = from[i];
}

template <class Sink>
void DecodeLzss(ByteSource& source, int32_t storedSize, Sink& sink) {
  archiveRead.lzssByteBudget = storedSize;
  std::memset(archiveRead.lzssRing, 0x20, kRingFill);
  uint8_t* const base = window;
  // window[j] is ring position (phase + j) & 0xFF; the first output byte
  // goes to position 239.
  unsigned phase = kRingFill;
  for (size_t j = 0; j < kHistory; ++j) base[j] = archiveRead.lzssRing[(phase + j) & 0xFF];
  uint8_t* const chunkStart = base + kHistory;
  uint8_t* const chunkEnd = chunkStart + kChunk;
  uint8_t* out = chunkStart;
  LzssBits bits(source);

  auto copy = [&](unsigned item) {
    const unsigned position = item >> 4;
    const int length = static_cast<int>(item & 0xF) + 2;
    const unsigned writePosition = (phase + static_cast<unsigned>(out - base)) & 0xFF;
    CopyMatch(out, ((writePosition - position - 1) & 0xFF) + 1, length);
    out += length;
  };
  for (;;) {
    if (out >= chunkEnd) {
      sink.Put(chunkStart, static_cast<size_t>(out - chunkStart));
      phase = (phase + static_cast<unsigned>(out - base)) & 0xFF;
      std::memmove(base, out - kHistory, kHistory);
      out = chunkStart;
    }
    if (bits.Roomy()) {
      // Four items take at most 52 of the 56 bits.
      bits.RefillFast();
      for (int k = 0; k < 4; ++k) {
        if (bits.Peek(1)) {
          *out++ = static_cast<uint8_t>(bits.Peek(9));
          bits.Skip(9);
        } else {
          copy(bits.Peek(13) & 0xFFF);
          bits.Skip(13);
        }
      }
      continue;
    }
    bits.RefillSlow();
    if (bits.count() < 1) break;
    if (bits.Peek(1)) {
      if (bits.count() < 9) break;
      *out++ = static_cast<uint8_t>(bits.Peek(9));
      bits.Skip(9);
    } else {
      if (bits.count() < 13) break;
      copy(bits.Peek(13) & 0xFFF);
      bits.Skip(13);
    }
  }
  sink.Put(chunkStart, static_cast<size_t>(out - chunkStart));
  // The ring keeps the last 256 bytes at the positions they were written to.
  phase = (phase + static_cast<unsigned>(out - base)) & 0xFF;
  for (size_t j = 0; j < kHistory; ++j) archiveRead.lzssRing[(phase + j) & 0xFF] = (out - kHistory)[j];
  archiveRead.lzssBytesRead = static_cast<int32_t>(bits.taken());
}

int64_t BudgetOf(int32_t storedSize) { return storedSize > 0 ? storedSize : 0; }

}  // namespace

bool LzssSizesPlausible(int32_t storedSize, int32_t originalSize) {
  if (storedSize < 0 || originalSize < 0) return false;
  return static_cast<int64_t>(originalSize) <=
         kMaxBytesPerStoredByte * static_cast<int64_t>(storedSize) + kLzssBufferSlack;
}

int64_t DecodeLzssToFile(int32_t storedSize) {
  ByteSource source(archiveRead.archiveFiles.input, BudgetOf(storedSize));
  FileSink sink(archiveRead.archiveFiles.output);
  DecodeLzss(source, storedSize, sink);
  return sink.written();
}

size_t DecodeLzssToMemory(uint8_t* buffer, size_t capacity, int32_t storedSize) {
  ByteSource source(archiveRead.archiveFiles.input, BudgetOf(storedSize));
  MemorySink sink(buffer, capacity);
  DecodeLzss(source, storedSize, sink);
  return sink.written();
}

size_t DecodeLzssBytes(const uint8_t* stored, size_t storedSize, uint8_t* buffer, size_t capacity) {
  ByteSource source(stored, storedSize);
  MemorySink sink(buffer, capacity);
  DecodeLzss(source, static_cast<int32_t>(storedSize > INT32_MAX ? INT32_MAX : storedSize), sink);
  return sink.written();
}
