// The glyph blend row kernels. The vector forms divide by 255 exactly, as
// MulDiv255 does, so they agree with the multiply table bit for bit.
#include "textwindow/glyph_blend_rows.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "graphics/blend_rows.h"
#include "graphics/multiply_table.h"

#if defined(__x86_64__) || defined(__i386__)
#define OMBREL_GLYPH_X86 1
#include <immintrin.h>
#endif

namespace {

// Byte `i` of a row of pixels in 0xRRGGBB: blue, green, red in memory.
uint8_t Channel(uint32_t rgb, size_t i) { return static_cast<uint8_t>(rgb >> (8 * (i % 3))); }

#if OMBREL_GLYPH_X86

bool UseAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has && BlendKernelLimit() >= BlendKernels::kAvx2;
}

// floor(p / 255) of 16-bit products of two bytes.
__attribute__((target("avx2"))) inline __m256i Div255x16(__m256i p) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(p, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

// T[w][x] on 32 bytes.
__attribute__((target("avx2"))) inline __m256i Times32(__m256i x, __m256i w) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = Div255x16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(x, zero), _mm256_unpacklo_epi8(w, zero)));
  const __m256i hi = Div255x16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(x, zero), _mm256_unpackhi_epi8(w, zero)));
  return _mm256_packus_epi16(lo, hi);
}

// 32 bytes of the blend; the saturating add is the min() of the reference.
__attribute__((target("avx2"))) inline void Blend32(uint8_t* display, uint8_t* layer, const uint8_t* spread,
                                                    const uint8_t* prev, const uint8_t* colour, bool nearShadow) {
  const __m256i ones = _mm256_set1_epi8(-1);
  const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(spread));
  __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(display));
  if (nearShadow) d = Times32(d, _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(prev)), ones));
  const __m256i ink = Times32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(colour)), c);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(layer), ink);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(display), _mm256_adds_epu8(Times32(d, _mm256_xor_si256(c, ones)), ink));
}

// Rows go through in blocks, their weights spread to bytes on the stack.
constexpr size_t kBlockPixels = 256;

__attribute__((target("avx2"))) void BlendGlyphRowAvx2(uint8_t* display, uint8_t* layer, const uint8_t* coverage,
                                                       size_t pixels, uint32_t rgb, bool nearShadow) {
  alignas(32) uint8_t colour[3 * kBlockPixels + 32];
  for (size_t i = 0, n = 3 * std::min(pixels, kBlockPixels) + 32; i < n; ++i) colour[i] = Channel(rgb, i);
  for (size_t p = 0; p < pixels; p += kBlockPixels) {
    const size_t n = std::min(kBlockPixels, pixels - p), bytes = 3 * n;
    alignas(32) uint8_t spread[3 * kBlockPixels + 32], prev[3 * kBlockPixels + 32];
    const uint8_t left = p == 0 ? 0 : coverage[p - 1];
    for (size_t k = 0; k < n; ++k) {
      const uint8_t c = coverage[p + k], l = k == 0 ? left : coverage[p + k - 1];
      spread[3 * k] = spread[3 * k + 1] = spread[3 * k + 2] = c;
      prev[3 * k] = prev[3 * k + 1] = prev[3 * k + 2] = l;
    }
    uint8_t* d = display + 3 * p;
    uint8_t* out = layer + 3 * p;
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32) Blend32(d + i, out + i, spread + i, prev + i, colour + i, nearShadow);
    if (i < bytes) {
      // The last bytes through a whole vector on the stack.
      alignas(32) uint8_t dTail[32] = {}, layerTail[32];
      std::memcpy(dTail, d + i, bytes - i);
      Blend32(dTail, layerTail, spread + i, prev + i, colour + i, nearShadow);
      std::memcpy(d + i, dTail, bytes - i);
      std::memcpy(out + i, layerTail, bytes - i);
    }
  }
}

#define OMBREL_GLYPH_VBMI __attribute__((target("avx512bw,avx512vbmi,avx512vl,bmi2")))

OMBREL_GLYPH_VBMI inline __m512i Div255x32(__m512i p) {
  return _mm512_srli_epi16(_mm512_mulhi_epu16(p, _mm512_set1_epi16(static_cast<short>(0x8081))), 7);
}

OMBREL_GLYPH_VBMI inline __m512i Times64(__m512i x, __m512i w) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i lo = Div255x32(_mm512_mullo_epi16(_mm512_unpacklo_epi8(x, zero), _mm512_unpacklo_epi8(w, zero)));
  const __m512i hi = Div255x32(_mm512_mullo_epi16(_mm512_unpackhi_epi8(x, zero), _mm512_unpackhi_epi8(w, zero)));
  return _mm512_packus_epi16(lo, hi);
}

// Byte j of a 64-byte vector starting at phase f (its first byte is channel
// f of a pixel) belongs to pixel (f + j) / 3 and channel (f + j) % 3.
struct PhaseTables {
  alignas(64) uint8_t pixel[3][64];
  alignas(64) uint8_t channel[3][64];
};
constexpr PhaseTables kPhases = [] {
  PhaseTables t{};
  for (int f = 0; f < 3; ++f)
    for (int j = 0; j < 64; ++j) {
      t.pixel[f][j] = static_cast<uint8_t>((f + j) / 3);
      t.channel[f][j] = static_cast<uint8_t>((f + j) % 3);
    }
  return t;
}();

OMBREL_GLYPH_VBMI __mmask64 FirstBytes(size_t n) { return n >= 64 ? ~0ull : _bzhi_u64(~0ull, static_cast<unsigned>(n)); }

// The weights spread to bytes in registers, 64 bytes (21 1/3 pixels) a step.
OMBREL_GLYPH_VBMI void BlendGlyphRowVbmi(uint8_t* display, uint8_t* layer, const uint8_t* coverage, size_t pixels,
                                         uint32_t rgb, bool nearShadow) {
  const __m512i ones = _mm512_set1_epi8(-1);
  const __m512i channels = _mm512_set1_epi32(static_cast<int>(rgb));
  __m512i pixelOf[3], colour[3];
  for (int f = 0; f < 3; ++f) {
    pixelOf[f] = _mm512_load_si512(kPhases.pixel[f]);
    colour[f] = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, _mm512_load_si512(kPhases.channel[f]), channels);
  }
  const size_t bytes = 3 * pixels;
  for (size_t at = 0, step = 0; at < bytes; at += 64, ++step) {
    const int f = static_cast<int>(step % 3);
    const size_t first = at / 3;
    const __mmask64 part = FirstBytes(bytes - at);
    const __m512i c = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, pixelOf[f], _mm512_maskz_loadu_epi8(FirstBytes(pixels - first), coverage + first));
    __m512i d = _mm512_maskz_loadu_epi8(part, display + at);
    if (nearShadow) {
      __m512i l;
      if (first == 0) {
        // The first pixel has no left neighbour: its bytes keep their value.
        const __m512i shifted = _mm512_sub_epi8(pixelOf[0], _mm512_set1_epi8(1));
        l = _mm512_maskz_permutexvar_epi8(~0x7ull, shifted, _mm512_maskz_loadu_epi8(FirstBytes(pixels), coverage));
      } else {
        l = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, pixelOf[f],
                                    _mm512_maskz_loadu_epi8(FirstBytes(pixels - first + 1), coverage + first - 1));
      }
      d = Times64(d, _mm512_xor_si512(l, ones));
    }
    const __m512i ink = Times64(colour[f], c);
    _mm512_mask_storeu_epi8(layer + at, part, ink);
    _mm512_mask_storeu_epi8(display + at, part, _mm512_adds_epu8(Times64(d, _mm512_xor_si512(c, ones)), ink));
  }
}

#endif

}  // namespace

void BlendGlyphRowReference(uint8_t* display, uint8_t* layer, const uint8_t* coverage, size_t pixels, uint32_t rgb,
                            bool nearShadow) {
  for (size_t i = 0; i < 3 * pixels; ++i) {
    const uint32_t c = coverage[i / 3];
    uint32_t d = display[i];
    if (nearShadow && i >= 3) d = MulDiv255(d, 255 - coverage[i / 3 - 1]);
    const uint32_t ink = MulDiv255(Channel(rgb, i), c);
    layer[i] = static_cast<uint8_t>(ink);
    display[i] = static_cast<uint8_t>(std::min<uint32_t>(255, MulDiv255(d, 255 - c) + ink));
  }
}

void BlendGlyphRow(uint8_t* display, uint8_t* layer, const uint8_t* coverage, size_t pixels, uint32_t rgb,
                   bool nearShadow) {
#if OMBREL_GLYPH_X86
  if (BlendKernelsUseAvx512Vbmi()) return BlendGlyphRowVbmi(display, layer, coverage, pixels, rgb, nearShadow);
  if (UseAvx2()) return BlendGlyphRowAvx2(display, layer, coverage, pixels, rgb, nearShadow);
#endif
  BlendGlyphRowReference(display, layer, coverage, pixels, rgb, nearShadow);
}
