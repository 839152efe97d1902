// LZSS decoding: flag bit 1 and eight bits give a literal, flag bit 0 gives a
// ring position and a 4-bit length (2 to 17 bytes); the stream has no end code.
#include "archive/lzss_decoder.h"

#include <cstdio>
#include <cstring>

#include "archive/archive_files.h"
#include "archive/byte_source.h"

int32_t lzssByteBudget = 0;
int32_t lzssBytesRead = 0;
uint8_t lzssRing[256] = {};

namespace {

constexpr int kRingFill = 239;  // positions 0..238 are spaces at every start
constexpr int kMaxBytesPerStoredByte = 11;

// Most significant bit first; a read that needs a byte the source no longer
// has fails, which is how every decode ends (so the next one starts on a
// byte boundary and the bits left over produce nothing).
class LzssBitReader {
 public:
  explicit LzssBitReader(ByteSource& source) : source_(source) {}

  int ReadBits(int n) {
    if (available_ < n) {
      Refill();
      if (available_ < n) return -1;
    }
    available_ -= n;
    return static_cast<int>((bits_ >> available_) & ((1u << n) - 1));
  }

 private:
  // Reads ahead up to 57 bits; the source never yields more than the stored
  // bytes, so a read still fails exactly when the stream has no whole item.
  void Refill() {
    while (available_ <= 56) {
      int byte = source_.Next();
      if (byte < 0) return;
      ++lzssBytesRead;
      bits_ = (bits_ << 8) | static_cast<uint64_t>(byte);
      available_ += 8;
    }
  }

  ByteSource& source_;
  uint64_t bits_ = 0;
  int available_ = 0;
};

class MemorySink {
 public:
  MemorySink(uint8_t* out, size_t capacity) : out_(out), capacity_(capacity) {}
  void Put(uint8_t byte) {
    if (written_ < capacity_) out_[written_++] = byte;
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
  void Put(uint8_t byte) {
    buffer_[used_++] = byte;
    if (used_ == sizeof(buffer_)) Flush();
  }
  void Flush() {
    if (used_ > 0 && file_ != nullptr) written_ += static_cast<int64_t>(std::fwrite(buffer_, 1, used_, file_));
    used_ = 0;
  }
  int64_t written() const { return written_; }

 private:
  FILE* file_;
  uint8_t buffer_[16384];
  size_t used_ = 0;
  int64_t written_ = 0;
};

// Works on local copies of the ring and the sink so that byte stores to the
// output cannot be taken as changing them; both are written back at the end.
template <class Sink>
void DecodeLzss(ByteSource& source, int32_t storedSize, Sink& out) {
  lzssByteBudget = storedSize;
  lzssBytesRead = 0;
  uint8_t ring[256];
  std::memcpy(ring, lzssRing, sizeof ring);
  std::memset(ring, 0x20, kRingFill);
  Sink sink = out;
  unsigned w = kRingFill;
  LzssBitReader reader(source);
  for (;;) {
    int flag = reader.ReadBits(1);
    if (flag < 0) break;
    if (flag == 1) {
      int literal = reader.ReadBits(8);
      if (literal < 0) break;
      sink.Put(static_cast<uint8_t>(literal));
      ring[w] = static_cast<uint8_t>(literal);
      w = (w + 1) & 0xFF;
      continue;
    }
    int item = reader.ReadBits(12);  // ring position (8 bits), then length (4)
    if (item < 0) break;
    unsigned position = static_cast<unsigned>(item) >> 4;
    int length = (item & 0xF) + 2;
    // Byte by byte: a copy may repeat what it has just written.
    for (int i = 0; i < length; ++i) {
      uint8_t byte = ring[(position + i) & 0xFF];
      sink.Put(byte);
      ring[w] = byte;
      w = (w + 1) & 0xFF;
    }
  }
  std::memcpy(lzssRing, ring, sizeof ring);
  out = sink;
}

int64_t BudgetOf(int32_t storedSize) { return storedSize > 0 ? storedSize : 0; }

}  // namespace

bool LzssSizesPlausible(int32_t storedSize, int32_t originalSize) {
  if (storedSize < 0 || originalSize < 0) return false;
  return static_cast<int64_t>(originalSize) <=
         kMaxBytesPerStoredByte * static_cast<int64_t>(storedSize) + kLzssBufferSlack;
}

int64_t DecodeLzssToFile(int32_t storedSize) {
  ByteSource source(archiveFiles.input, BudgetOf(storedSize));
  FileSink sink(archiveFiles.output);
  DecodeLzss(source, storedSize, sink);
  sink.Flush();
  return sink.written();
}

size_t DecodeLzssToMemory(uint8_t* buffer, size_t capacity, int32_t storedSize) {
  ByteSource source(archiveFiles.input, BudgetOf(storedSize));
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
