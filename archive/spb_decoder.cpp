// SPB decoding: width and height, then the blue, green and red planes, each
// a first value and groups of four values sharing one bit width.
#include "archive/spb_decoder.h"

#include <cstdio>

#include "archive/archive_files.h"
#include "archive/byte_source.h"
#include "platform/files.h"

namespace {

// Bits most significant first with no alignment anywhere; past the end of
// the data every bit reads as 1.
class BitStream {
 public:
  explicit BitStream(ByteSource& source) : source_(source) {}

  uint32_t ReadBits(int n) {
    if (available_ < n) Refill();
    available_ -= n;
    return static_cast<uint32_t>(bits_ >> available_) & ((1u << n) - 1);
  }

 private:
  // Tops the buffer up to at least 57 bits, so one refill serves many reads.
  void Refill() {
    while (available_ <= 56) {
      int byte = source_.Next();
      bits_ = (bits_ << 8) | static_cast<uint64_t>(byte < 0 ? 0xFF : byte);
      available_ += 8;
    }
  }

  ByteSource& source_;
  uint64_t bits_ = 0;
  int available_ = 0;
};

// Bit width of a group's four values by its 3-bit code; code 7 reads one
// more bit for the widths 1 and 2.
int GroupWidth(BitStream& in) {
  static constexpr int kWidthByCode[7] = {0, 3, 4, 5, 6, 7, 8};
  uint32_t code = in.ReadBits(3);
  if (code < 7) return kWidthByCode[code];
  return 1 + static_cast<int>(in.ReadBits(1));
}

uint8_t NextValue(BitStream& in, int width, uint8_t& running) {
  if (width == 0) return running;
  uint32_t d = in.ReadBits(width);
  if (width == 8) {
    running = static_cast<uint8_t>(d);
  } else if (d & 1) {
    running = static_cast<uint8_t>(running + (d + 1) / 2);
  } else {
    running = static_cast<uint8_t>(running - d / 2);
  }
  return running;
}

void DecodePlane(BitStream& in, const platform::ImageView& image, int plane) {
  const int width = image.width;
  const int height = image.height;
  uint8_t running = static_cast<uint8_t>(in.ReadBits(8));
  image.PixelAt(0, 0)[plane] = running;
  // The walk starts right of the first value and turns at each row's end;
  // for a one-pixel-wide picture its first position lies outside.
  int x = 1;
  int y = 0;
  int step = 1;
  uint8_t* row = image.RowFromTop(0);
  while (y < height) {
    int groupWidth = GroupWidth(in);
    for (int i = 0; i < 4; ++i) {
      uint8_t value = NextValue(in, groupWidth, running);
      if (y >= height) continue;  // the rest of the last group is discarded
      if (x >= 0 && x < width) row[x * 3 + plane] = value;
      x += step;
      if (x >= width || x < 0) {
        ++y;
        step = -step;
        x = step > 0 ? 0 : width - 1;
        if (y < height) row = image.RowFromTop(y);
      }
    }
  }
}

bool DecodeSpb(ByteSource& source, const SpbAllocator& allocate) {
  BitStream in(source);
  int width = static_cast<int>(in.ReadBits(16));
  int height = static_cast<int>(in.ReadBits(16));
  if (width == 0 || height == 0 || static_cast<int64_t>(width) * height > kMaxSpbPixels) return false;
  platform::ImageView image = allocate(width, height);
  if (image.bits == nullptr || image.width != width || image.height != height) return false;
  for (int plane = 0; plane < 3; ++plane) DecodePlane(in, image, plane);
  return true;
}

}  // namespace

bool DecodeSpbFromArchive(const SpbAllocator& allocate) {
  if (archiveRead.archiveFiles.input == nullptr) return false;
  ByteSource source(archiveRead.archiveFiles.input, -1);
  return DecodeSpb(source, allocate);
}

bool DecodeSpbFromFile(const std::string& path, const SpbAllocator& allocate) {
  FILE* file = platform::OpenFile(path, "rb");
  if (file == nullptr) return false;
  ByteSource source(file, -1);
  bool ok = DecodeSpb(source, allocate);
  std::fclose(file);
  return ok;
}

bool DecodeSpbBytes(const uint8_t* data, size_t size, const SpbAllocator& allocate) {
  ByteSource source(data, size);
  return DecodeSpb(source, allocate);
}

std::optional<SpbImage> DecodeSpbImage(const uint8_t* data, size_t size) {
  SpbImage image;
  bool ok = DecodeSpbBytes(data, size, [&image](int width, int height) {
    image.width = width;
    image.height = height;
    image.bits.assign(static_cast<size_t>(platform::ImageView::StrideFor(width)) * height, 0);
    return image.View();
  });
  if (!ok) return std::nullopt;
  return image;
}
