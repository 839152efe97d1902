// The real glyph rasteriser: FreeType mono scan conversion of the requested
// cell, synthesised bold, vertical forms, and a cache of every glyph drawn.
#include "platform/glyph_rasterizer.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>

#include "platform/encoding.h"
#include "platform/font_faces.h"

namespace platform {

namespace {

// Requests beyond this many pixels a side are drawn at it, so that a wild
// size can neither exhaust memory nor stall the scan converter.
constexpr int32_t kMaxCellPixels = 1024;
// The cell height of a request that leaves it to the rasteriser.
constexpr int32_t kDefaultHeight = 16;
// Released fonts kept with their glyphs, since the engine creates the same
// font again at every display text and after every click wait.
constexpr size_t kKeptReleasedFonts = 16;

// Unhinted outlines: hinting tuned for square em boxes distorts the
// stretched cells the engine asks for, and the 3x canvas is the smoothing.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING | FT_LOAD_TARGET_MONO;

// Binary ink in the coordinates of the reference point.
struct Ink {
  int32_t left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width x height, 0 or 255

  bool Empty() const { return width <= 0 || height <= 0; }
  uint8_t& At(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
  uint8_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Memory blocks for glyph pixels, kept for reuse when a font is dropped:
// first writes to fresh pages cost more than scan-converting the glyphs
// stored in them. Used only under the rasteriser's lock.
class BlockPool {
 public:
  static constexpr size_t kBlockBytes = 256 * 1024;

  static BlockPool& Shared() {
    static auto* pool = new BlockPool;
    return *pool;
  }

  uint8_t* Take() {
    if (!free_.empty()) {
      uint8_t* block = free_.back();
      free_.pop_back();
      return block;
    }
    void* at = ::mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return at == MAP_FAILED ? nullptr : static_cast<uint8_t*>(at);
  }

  void Give(uint8_t* block) {
    if (free_.size() < kKeptBlocks)
      free_.push_back(block);
    else
      ::munmap(block, kBlockBytes);
  }

 private:
  static constexpr size_t kKeptBlocks = 64;
  std::vector<uint8_t*> free_;
};

// The pixels of a font's cached glyphs, packed into pooled blocks; a glyph
// larger than a block gets memory of its own.
class PixelArena {
 public:
  PixelArena() = default;
  PixelArena(const PixelArena&) = delete;
  PixelArena& operator=(const PixelArena&) = delete;
  ~PixelArena() {
    for (uint8_t* block : blocks_) BlockPool::Shared().Give(block);
  }

  // A copy of `pixels` that lives as long as the arena; null if memory ran out.
  const uint8_t* Store(const std::vector<uint8_t>& pixels) {
    size_t n = pixels.size();
    uint8_t* at = nullptr;
    if (n > BlockPool::kBlockBytes) {
      large_.push_back(std::make_unique_for_overwrite<uint8_t[]>(n));
      at = large_.back().get();
    } else {
      if (blocks_.empty() || used_ + n > BlockPool::kBlockBytes) {
        uint8_t* block = BlockPool::Shared().Take();
        if (!block) return nullptr;
        blocks_.push_back(block);
        used_ = 0;
      }
      at = blocks_.back() + used_;
      used_ += n;
    }
    std::memcpy(at, pixels.data(), n);
    return at;
  }

 private:
  std::vector<uint8_t*> blocks_;
  std::vector<std::unique_ptr<uint8_t[]>> large_;
  size_t used_ = 0;
};

// Cached glyphs by code; an entry not drawn yet has advance 0.
using GlyphPage = std::array<GlyphInk, 256>;

// What makes two requests draw the same pixels.
struct FontKey {
  FontFace* face;
  int32_t height;  // the cell height H
  int32_t width;   // the one-byte advance W
  bool bold;
  bool vertical;
  auto operator<=>(const FontKey&) const = default;
};

// A scaled face: one FreeType size per em box the font draws with.
struct ScaledFace {
  FontFace* face = nullptr;
  FT_Size upright = nullptr;  // em box 2W x H (vertical: H x 2W)
  FT_Size sideways = nullptr;  // vertical only: the one-byte characters' 2W x H, turned
};

// One drawable font with its glyph cache; shared by every handle to it.
struct FontInstance {
  explicit FontInstance(const FontKey& k) : key(k) {}
  ~FontInstance() {
    for (auto& scaled : scaledFaces) {
      if (scaled.upright) FT_Done_Size(scaled.upright);
      if (scaled.sideways) FT_Done_Size(scaled.sideways);
    }
  }
  FontInstance(const FontInstance&) = delete;
  FontInstance& operator=(const FontInstance&) = delete;

  FontKey key;
  std::vector<ScaledFace> scaledFaces;
  std::array<std::unique_ptr<GlyphPage>, 256> pages;
  std::optional<PixelArena> pixels{std::in_place};
  uint64_t lastUse = 0;
};

}  // namespace

struct RasterFont {
  std::shared_ptr<FontInstance> instance;
};

namespace {

std::mutex& Lock() {
  static std::mutex lock;
  return lock;
}

// Never destroyed: the sizes inside belong to faces that stay open.
std::map<FontKey, std::shared_ptr<FontInstance>>& Instances() {
  static auto* instances = new std::map<FontKey, std::shared_ptr<FontInstance>>;
  return *instances;
}

uint64_t NextUse() {
  static uint64_t clock = 0;
  return ++clock;
}

// Drops the least recently used released fonts beyond the kept number.
void TrimReleased(size_t keep) {
  auto& instances = Instances();
  for (;;) {
    size_t released = 0;
    auto oldest = instances.end();
    for (auto it = instances.begin(); it != instances.end(); ++it) {
      if (it->second.use_count() > 1) continue;
      ++released;
      if (oldest == instances.end() || it->second->lastUse < oldest->second->lastUse) oldest = it;
    }
    if (released <= keep) return;
    instances.erase(oldest);
  }
}

int32_t ClampSize(int32_t value) { return std::min(std::abs(std::max(value, -kMaxCellPixels)), kMaxCellPixels); }

FT_Size NewSize(FT_Face face, int32_t emWidth, int32_t emHeight) {
  FT_Size size = nullptr;
  if (FT_New_Size(face, &size) != 0) return nullptr;
  FT_Activate_Size(size);
  if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(std::max(emWidth, 1)), static_cast<FT_UInt>(std::max(emHeight, 1))) != 0) {
    FT_Done_Size(size);
    return nullptr;
  }
  return size;
}

ScaledFace* Scaled(FontInstance& font, FontFace* face) {
  for (auto& scaled : font.scaledFaces)
    if (scaled.face == face) return &scaled;
  const FontKey& k = font.key;
  ScaledFace scaled;
  scaled.face = face;
  scaled.upright = k.vertical ? NewSize(face->face, k.height, 2 * k.width) : NewSize(face->face, 2 * k.width, k.height);
  if (k.vertical) scaled.sideways = NewSize(face->face, 2 * k.width, k.height);
  font.scaledFaces.push_back(scaled);
  return &font.scaledFaces.back();
}

// The eight 0/255 bytes of one byte of a mono bitmap, most significant first.
const uint64_t& ExpandedByte(uint8_t bits) {
  static const auto table = [] {
    std::array<uint64_t, 256> t{};
    for (unsigned v = 0; v < 256; ++v) {
      uint8_t bytes[8];
      for (int i = 0; i < 8; ++i) bytes[i] = (v & (0x80 >> i)) ? 255 : 0;
      std::memcpy(&t[v], bytes, 8);
    }
    return t;
  }();
  return table[bits];
}

// Zero bytes around a bitmap row copied for bold: enough for the widest
// bold (64 columns, at a 2048 px em) and a word's reach either side.
constexpr int32_t kRowPadBytes = 16;
constexpr int32_t kSmearSpan = 32;

// Columns `column` to `column` + 7 of a padded row of bits (most significant
// first), each the OR of itself and the `span` (at most kSmearSpan) columns
// before it: from a big-endian word holding the 32 columns before the eight.
uint8_t SmearedEight(const uint8_t* rowBits, int32_t column, int32_t span) {
  uint64_t word;
  std::memcpy(&word, rowBits + (column >> 3) - 4, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  uint64_t wide = word;
  for (int32_t k = 1; k <= span; ++k) wide |= word >> k;
  return static_cast<uint8_t>(wide >> (24 - (column & 7)));
}

// Scan-converts one glyph with its pen on the baseline of a cell of
// `cellWidth` x `cellHeight` whose top-left is (0, 0); ink outside the cell
// is dropped, and bold widens every stroke to the right within it.
Ink DrawInCell(FontFace& face, FT_Size size, uint32_t glyph, int32_t cellWidth, int32_t cellHeight, bool bold) {
  Ink ink;
  if (!size || FT_Activate_Size(size) != 0) return ink;
  FT_Face ft = face.face;
  if (FT_Load_Glyph(ft, glyph, kLoadFlags) != 0) return ink;
  if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_MONO) != 0) return ink;
  const FT_Bitmap& bitmap = ft->glyph->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO || bitmap.width == 0 || bitmap.rows == 0) return ink;
  int32_t baseline = static_cast<int32_t>(std::lround(face.ascentRatio * cellHeight));
  int32_t left = ft->glyph->bitmap_left;
  int32_t top = baseline - ft->glyph->bitmap_top;
  int32_t widen = bold ? std::max(1, static_cast<int32_t>(size->metrics.x_ppem) / 32) : 0;
  int32_t x0 = std::max(left, 0), y0 = std::max(top, 0);
  int32_t x1 = std::min(left + static_cast<int32_t>(bitmap.width) + widen, cellWidth);
  int32_t y1 = std::min(top + static_cast<int32_t>(bitmap.rows), cellHeight);
  if (x1 <= x0 || y1 <= y0) return ink;
  ink.left = x0;
  ink.top = y0;
  ink.width = x1 - x0;
  ink.height = y1 - y0;
  ink.pixels.resize(static_cast<size_t>(ink.width) * ink.height);
  // Bold works on the row's bits, eight columns at a time.
  thread_local std::vector<uint8_t> row;
  const int32_t rowBytes = (static_cast<int32_t>(bitmap.width) + 7) / 8;
  row.assign(static_cast<size_t>(kRowPadBytes + rowBytes + kRowPadBytes), 0);
  uint8_t* rowBits = row.data() + kRowPadBytes;
  const int32_t pitch = bitmap.pitch;
  const uint8_t lastByteMask = static_cast<uint8_t>(0xFF00 >> ((bitmap.width - 1) % 8 + 1));
  unsigned inked = 0;
  for (int32_t y = y0; y < y1; ++y) {
    const int32_t line = y - top;
    const uint8_t* bits = pitch >= 0 ? bitmap.buffer + static_cast<ptrdiff_t>(line) * pitch
                                     : bitmap.buffer + static_cast<ptrdiff_t>(bitmap.rows - 1 - line) * -pitch;
    std::memcpy(rowBits, bits, static_cast<size_t>(rowBytes));
    rowBits[rowBytes - 1] &= lastByteMask;  // bits past the last column may be anything
    uint8_t* out = &ink.At(0, y - y0);
    for (int32_t x = 0; x < ink.width; x += 8) {
      const int32_t column = x + x0 - left;
      unsigned eight = 0;
      for (int32_t start = 0; start <= widen; start += kSmearSpan + 1)
        eight |= SmearedEight(rowBits, column - start, std::min(kSmearSpan, widen - start));
      inked |= eight;
      std::memcpy(out + x, &ExpandedByte(static_cast<uint8_t>(eight)), static_cast<size_t>(std::min(8, ink.width - x)));
    }
  }
  if (!inked) return Ink{};
  return ink;
}

// Turns ink drawn in a horizontal cell a quarter turn clockwise, so that the
// cell's top edge lies along the reference point's vertical.
Ink TurnClockwise(const Ink& flat) {
  Ink turned;
  if (flat.Empty()) return turned;
  turned.left = -(flat.top + flat.height);
  turned.top = flat.left;
  turned.width = flat.height;
  turned.height = flat.width;
  turned.pixels.resize(flat.pixels.size());
  for (int32_t y = 0; y < turned.height; ++y)
    for (int32_t x = 0; x < turned.width; ++x) turned.At(x, y) = flat.At(y, flat.height - 1 - x);
  return turned;
}

Ink Offset(Ink ink, int32_t dx, int32_t dy) {
  ink.left += dx;
  ink.top += dy;
  return ink;
}

// The union of two inks.
Ink Merge(const Ink& a, const Ink& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  Ink merged;
  merged.left = std::min(a.left, b.left);
  merged.top = std::min(a.top, b.top);
  merged.width = std::max(a.left + a.width, b.left + b.width) - merged.left;
  merged.height = std::max(a.top + a.height, b.top + b.height) - merged.top;
  merged.pixels.assign(static_cast<size_t>(merged.width) * merged.height, 0);
  for (const Ink* part : {&a, &b})
    for (int32_t y = 0; y < part->height; ++y)
      for (int32_t x = 0; x < part->width; ++x)
        merged.At(part->left - merged.left + x, part->top - merged.top + y) |= part->At(x, y);
  return merged;
}

// The face that has the character: the font's own, else a Japanese fallback.
FontFace* FaceFor(const FontInstance& font, char32_t codePoint, uint32_t& glyph) {
  glyph = 0;
  if (codePoint == 0 || !font.key.face) return nullptr;
  FontFace* face = font.key.face;
  if ((glyph = FT_Get_Char_Index(face->face, codePoint)) != 0) return face;
  face = FallbackFontFace(codePoint, font.key.face);
  if (face) glyph = FT_Get_Char_Index(face->face, codePoint);
  return glyph ? face : nullptr;
}

// One character in its own cell: a one-byte character advances W, a
// double-byte one 2W; in vertical writing one-byte characters lie turned.
Ink DrawCharacter(FontInstance& font, uint16_t code) {
  const FontKey& k = font.key;
  uint32_t glyph = 0;
  char32_t codePoint = Cp932CodePoint(code);
  FontFace* face = FaceFor(font, codePoint, glyph);
  if (!face) return Ink{};
  ScaledFace* scaled = Scaled(font, face);
  if (code < 0x100) {
    if (!k.vertical) return DrawInCell(*face, scaled->upright, glyph, k.width, k.height, k.bold);
    return TurnClockwise(DrawInCell(*face, scaled->sideways, glyph, k.width, k.height, k.bold));
  }
  if (!k.vertical) return DrawInCell(*face, scaled->upright, glyph, 2 * k.width, k.height, k.bold);
  glyph = VerticalAlternate(*face, codePoint, glyph);
  return Offset(DrawInCell(*face, scaled->upright, glyph, k.height, 2 * k.width, k.bold), -k.height, 0);
}

// A code whose high byte is no lead byte holds two one-byte characters that
// share one cell, the second a half cell further along.
GlyphInk Draw(FontInstance& font, uint16_t code) {
  const FontKey& k = font.key;
  bool pair = code >= 0x100 && !IsSjisLeadByte(static_cast<unsigned char>(code >> 8));
  Ink ink;
  int32_t advance = code < 0x100 ? k.width : 2 * k.width;
  if (pair) {
    Ink second = DrawCharacter(font, code & 0xFF);
    ink = Merge(DrawCharacter(font, code >> 8), k.vertical ? Offset(second, 0, k.width) : Offset(second, k.width, 0));
  } else {
    ink = DrawCharacter(font, code);
  }
  GlyphInk glyph;
  glyph.advance = advance;
  if (!ink.Empty()) {
    glyph.left = ink.left;
    glyph.top = ink.top;
    glyph.width = ink.width;
    glyph.height = ink.height;
    glyph.stride = ink.width;
    glyph.bits = font.pixels->Store(ink.pixels);
    if (!glyph.bits) glyph = GlyphInk{.advance = advance};
  }
  return glyph;
}

RasterFont* CreateFont(const FontRequest& request) {
  std::lock_guard guard(Lock());
  std::string_view face = request.face;
  if (auto nul = face.find('\0'); nul != std::string_view::npos) face = face.substr(0, nul);
  bool vertical = request.escapement == -900;
  if (!face.empty() && face.front() == '@') {
    vertical = true;
    face.remove_prefix(1);
  }
  FontKey key{};
  key.face = ResolveFontFace(face);
  key.height = request.height == 0 ? kDefaultHeight : std::max(ClampSize(request.height), 1);
  key.width = request.width == 0 ? std::max(key.height / 2, 1) : std::max(ClampSize(request.width), 1);
  key.bold = request.weight >= 700;
  key.vertical = vertical;
  auto& slot = Instances()[key];
  if (!slot) slot = std::make_shared<FontInstance>(key);
  slot->lastUse = NextUse();
  return new RasterFont{slot};
}

void DestroyFont(RasterFont* font) {
  if (!font) return;
  std::lock_guard guard(Lock());
  font->instance->lastUse = NextUse();
  delete font;
  TrimReleased(kKeptReleasedFonts);
}

const GlyphInk* RenderGlyph(RasterFont* handle, uint16_t code) {
  static const GlyphInk kNothing{};
  if (!handle) return &kNothing;
  std::lock_guard guard(Lock());
  FontInstance& font = *handle->instance;
  auto& page = font.pages[code >> 8];
  if (!page) page = std::make_unique<GlyphPage>();
  GlyphInk& entry = (*page)[code & 0xFF];
  if (entry.advance == 0) entry = Draw(font, code);
  return &entry;
}

std::vector<std::string> ListFixedPitchFaces() {
  std::lock_guard guard(Lock());
  return FixedPitchJapaneseFaces();
}

constexpr GlyphRasterizer kRealRasterizer{&CreateFont, &DestroyFont, &RenderGlyph, &ListFixedPitchFaces};

}  // namespace

GlyphRasterizer RealGlyphRasterizer() { return kRealRasterizer; }

void DropGlyphCaches() {
  std::lock_guard guard(Lock());
  for (auto& [key, instance] : Instances()) {
    instance->pages = {};
    instance->pixels.emplace();
  }
  TrimReleased(0);
}

GlyphRasterizer glyphRasterizer = kRealRasterizer;

}  // namespace platform
