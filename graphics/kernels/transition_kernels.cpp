// Pixel kernels of the transitions: AVX2 forms where the machine has them,
// SSE2 forms below it (every x86-64 has SSE2), and plain loops through the
// multiply table for the short ends of rows; every copy clipped.
#include "graphics/kernels/transition_kernels.h"

#include <algorithm>
#include <cstring>

#include "graphics/bit_blt.h"
#include "graphics/kernels/blend_rows.h"
#include "graphics/dib.h"
#include "graphics/multiply_table.h"

#if defined(__x86_64__)
#define OMBREL_TRANSITION_AVX2 1
#include <immintrin.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using platform::ImageView;

namespace {

#if OMBREL_TRANSITION_AVX2
// The AVX2 forms follow the blend kernels' level, which tests and benchmarks
// hold back to compare them with the plain loops.
bool UseAvx2() { return BlendKernelsUseAvx2(); }

// T[a][x] for 16-bit lanes holding x <= 255: (a * x * 0x8081) >> 23, exact.
__attribute__((target("avx2"))) inline __m256i MulTable16(__m256i x, __m256i a) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(x, a), _mm256_set1_epi16(int16_t(0x8081))), 7);
}

// The cross-fade of one row, 32 bytes at a time: the updated bytes are the
// low (parity 0) or high byte of each 16-bit lane counted from the row start.
__attribute__((target("avx2"))) size_t CrossFadeRowAvx2(uint8_t* o, const uint8_t* n, const uint8_t* d, size_t bytes,
                                                        int alpha, int parity) {
  const __m256i toNew = _mm256_set1_epi16(int16_t(alpha));
  const __m256i toOld = _mm256_set1_epi16(int16_t(255 - alpha));
  const __m256i low = _mm256_set1_epi16(0x00FF);
  size_t b = 0;
  for (; b + 32 <= bytes; b += 32) {
    __m256i nv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n + b));
    __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + b));
    __m256i ov = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(o + b));
    if (parity) {
      nv = _mm256_srli_epi16(nv, 8);
      dv = _mm256_srli_epi16(dv, 8);
    } else {
      nv = _mm256_and_si256(nv, low);
      dv = _mm256_and_si256(dv, low);
    }
    __m256i r = _mm256_add_epi16(MulTable16(nv, toNew), MulTable16(dv, toOld));
    ov = parity ? _mm256_or_si256(_mm256_and_si256(ov, low), _mm256_slli_epi16(r, 8))
                : _mm256_or_si256(_mm256_andnot_si256(low, ov), r);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + b), ov);
  }
  return b;
}

// Whether any of the 32 pixels at m has a blue byte at most the threshold.
__attribute__((target("avx2"))) inline bool AnyBlueAtMost(const uint8_t* m, __m256i threshold, const __m256i* blue) {
  __m256i hit = _mm256_setzero_si256();
  for (int k = 0; k < 3; ++k) {
    __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + 32 * k));
    __m256i le = _mm256_cmpeq_epi8(_mm256_min_epu8(x, threshold), x);
    hit = _mm256_or_si256(hit, _mm256_and_si256(le, blue[k]));
  }
  return !_mm256_testz_si256(hit, hit);
}

// Blue-byte positions of 32 pixels laid over three vectors.
__attribute__((target("avx2"))) void BluePattern(__m256i* blue) {
  alignas(32) uint8_t bytes[96];
  for (int i = 0; i < 96; ++i) bytes[i] = i % 3 == 0 ? 0xFF : 0;
  for (int k = 0; k < 3; ++k) blue[k] = _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes + 32 * k));
}
#endif

void MaskWipePixels(uint8_t* d, const uint8_t* n, uint8_t* m, int from, int to, int threshold) {
  for (int i = from * 3; i < to * 3; i += 3) {
    if (m[i] > threshold) continue;
    d[i] = n[i];
    d[i + 1] = n[i + 1];
    d[i + 2] = n[i + 2];
    m[i] = 255;
  }
}

#if defined(__SSE2__)
// The portable forms, in SSE2 (which every x86-64 has), 16 bytes at a time as
// the AVX2 forms take 32. T[a][x] for 16-bit lanes holding x <= 255, exact.
inline __m128i MulTable16Sse2(__m128i x, __m128i a) {
  return _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(x, a), _mm_set1_epi16(int16_t(0x8081))), 7);
}

size_t CrossFadeRowSse2(uint8_t* o, const uint8_t* n, const uint8_t* d, size_t bytes, int alpha, int parity) {
  const __m128i toNew = _mm_set1_epi16(int16_t(alpha));
  const __m128i toOld = _mm_set1_epi16(int16_t(255 - alpha));
  const __m128i low = _mm_set1_epi16(0x00FF);
  size_t b = 0;
  for (; b + 16 <= bytes; b += 16) {
    __m128i nv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + b));
    __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + b));
    const __m128i ov = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o + b));
    if (parity) {
      nv = _mm_srli_epi16(nv, 8);
      dv = _mm_srli_epi16(dv, 8);
    } else {
      nv = _mm_and_si128(nv, low);
      dv = _mm_and_si128(dv, low);
    }
    const __m128i r = _mm_add_epi16(MulTable16Sse2(nv, toNew), MulTable16Sse2(dv, toOld));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + b),
                     parity ? _mm_or_si128(_mm_and_si128(ov, low), _mm_slli_epi16(r, 8))
                            : _mm_or_si128(_mm_andnot_si128(low, ov), r));
  }
  return b;
}

// Groups of 16 pixels (three vectors) without a mask value at most the
// threshold are passed over after three compares, as in the AVX2 form.
void MaskWipeRowSse2(uint8_t* d, const uint8_t* n, uint8_t* m, int w, int threshold) {
  alignas(16) static constexpr uint8_t kBlue[48] = {0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF,
                                                    0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0,
                                                    0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0};
  const __m128i t = _mm_set1_epi8(static_cast<char>(std::clamp(threshold, 0, 255)));
  int x = 0;
  for (; x + 16 <= w; x += 16) {
    __m128i hit = _mm_setzero_si128();
    for (int k = 0; k < 3; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + x * 3 + 16 * k));
      const __m128i atMost = _mm_cmpeq_epi8(_mm_min_epu8(v, t), v);
      hit = _mm_or_si128(hit, _mm_and_si128(atMost, _mm_load_si128(reinterpret_cast<const __m128i*>(kBlue + 16 * k))));
    }
    if (_mm_movemask_epi8(hit) != 0) MaskWipePixels(d, n, m, x, x + 16, threshold);
  }
  MaskWipePixels(d, n, m, x, w, threshold);
}
#endif

#if OMBREL_TRANSITION_AVX2
// Most pixels wait for a later threshold, so groups of 32 without a hit are
// passed over after three compares.
__attribute__((target("avx2"))) void MaskWipeRowAvx2(uint8_t* d, const uint8_t* n, uint8_t* m, int w,
                                                     int threshold) {
  __m256i blue[3];
  BluePattern(blue);
  const __m256i t = _mm256_set1_epi8(static_cast<char>(std::clamp(threshold, 0, 255)));
  int x = 0;
  for (; x + 32 <= w; x += 32)
    if (AnyBlueAtMost(m + x * 3, t, blue)) MaskWipePixels(d, n, m, x, x + 32, threshold);
  MaskWipePixels(d, n, m, x, w, threshold);
}
#endif

// The soft fade blends each pixel by its weight clamp(level - m, 0, 255), m
// the mask pixel's blue byte: T[w][next] + T[255 - w][old] on every channel,
// weight and blend in one pass over the row.

// The plain form, 64 pixels at a time in loops of fixed length that the
// compiler vectorises: the weight of every mask byte first, then each byte
// takes the weight of its pixel's first byte (one, two or no bytes back, by
// masks of the channel) and is blended into a local row (which the compiler
// knows aliases nothing), copied to the display after.
constexpr size_t kSoftChunkPixels = 64, kSoftChunkBytes = kSoftChunkPixels * 3;

struct ChannelMasks {
  uint8_t of[3][kSoftChunkBytes];  // 0xFF on the bytes of channel c
  constexpr ChannelMasks() : of{} {
    for (size_t j = 0; j < kSoftChunkBytes; ++j) of[j % 3][j] = 0xFF;
  }
};
constexpr ChannelMasks kChannels;

void SoftFadeChunk(uint8_t* d, size_t bytes, const uint8_t* n, const uint8_t* o, const uint8_t* m, int level) {
  // Two bytes before the chunk's weights, so byte j reads j - 2 safely.
  uint8_t w[kSoftChunkBytes + 2];
  w[0] = w[1] = 0;
  if (level <= 255) {
    const uint8_t l = static_cast<uint8_t>(std::max(level, 0));
    for (size_t j = 0; j < kSoftChunkBytes; ++j) w[j + 2] = static_cast<uint8_t>(m[j] < l ? l - m[j] : 0);
  } else {
    const uint8_t c = static_cast<uint8_t>(std::min(level - 255, 255));
    for (size_t j = 0; j < kSoftChunkBytes; ++j) w[j + 2] = static_cast<uint8_t>(255 - (m[j] > c ? m[j] - c : 0));
  }
  uint8_t r[kSoftChunkBytes];
  for (size_t j = 0; j < kSoftChunkBytes; ++j) {
    const uint8_t v = static_cast<uint8_t>((w[j + 2] & kChannels.of[0][j]) | (w[j + 1] & kChannels.of[1][j]) |
                                           (w[j] & kChannels.of[2][j]));
    r[j] = static_cast<uint8_t>(MulDiv255In16Bits(v, n[j]) + MulDiv255In16Bits(static_cast<uint16_t>(255 - v), o[j]));
  }
  std::memcpy(d, r, bytes);
}

void SoftFadeRowPortable(uint8_t* d, const uint8_t* n, const uint8_t* o, const uint8_t* m, size_t pixels,
                         int level) {
  size_t p = 0;
  for (; p + kSoftChunkPixels <= pixels; p += kSoftChunkPixels)
    SoftFadeChunk(d + p * 3, kSoftChunkBytes, n + p * 3, o + p * 3, m + p * 3, level);
  if (p == pixels) return;
  // The short last chunk runs on copies padded with zeros.
  const size_t bytes = (pixels - p) * 3;
  uint8_t nc[kSoftChunkBytes] = {}, oc[kSoftChunkBytes] = {}, mc[kSoftChunkBytes] = {};
  std::memcpy(nc, n + p * 3, bytes);
  std::memcpy(oc, o + p * 3, bytes);
  std::memcpy(mc, m + p * 3, bytes);
  SoftFadeChunk(d + p * 3, bytes, nc, oc, mc, level);
}

#if OMBREL_TRANSITION_AVX2
// The AVX2 form, 32 pixels (three vectors) at a time. A product is taken in a
// 16-bit lane as floor((256 w + 1) * 257 x / 2^24), which is T[w][x] for every
// pair of bytes: the weight sits in the lane's high byte over a low byte of 1,
// the pixel byte in both bytes, and the result lands in the high byte of the
// lane's high product. Even and odd bytes go through lanes of their own, one
// multiply per product and no unpacking.
struct SoftFadeShuffles {
  int from[3][2];                                   // mask window of each lane half
  alignas(32) uint8_t evenWeight[3][32], oddWeight[3][32];  // mask byte to the high byte
  alignas(32) uint8_t evenPixel[32], oddPixel[32];  // pixel byte to both bytes
  constexpr SoftFadeShuffles() : from{}, evenWeight{}, oddWeight{}, evenPixel{}, oddPixel{} {
    constexpr uint8_t kZero = 0x80;
    for (int k = 0; k < 3; ++k)
      for (int h = 0; h < 2; ++h) {
        const int at = 32 * k + 16 * h;
        from[k][h] = at / 3 * 3;
        for (int j = 0; j < 16; j += 2) {
          evenWeight[k][16 * h + j] = oddWeight[k][16 * h + j] = kZero;
          evenWeight[k][16 * h + j + 1] = static_cast<uint8_t>((at + j) / 3 * 3 - from[k][h]);
          oddWeight[k][16 * h + j + 1] = static_cast<uint8_t>((at + j + 1) / 3 * 3 - from[k][h]);
        }
      }
    for (int j = 0; j < 32; ++j) {
      evenPixel[j] = static_cast<uint8_t>(j % 16 / 2 * 2);
      oddPixel[j] = static_cast<uint8_t>(j % 16 / 2 * 2 + 1);
    }
  }
};
constexpr SoftFadeShuffles kSoftFade;

#define OMBREL_SOFT_FADE_AVX2 __attribute__((target("avx2"), always_inline)) inline

// The weights of one level as byte operations on the spread mask bytes (whose
// low bytes are 0): below 256, w = level - m saturated; past it, w = 255 -
// (m - (level - 255)) saturated. Either leaves 1 in the low bytes.
struct SoftFadeLevel {
  __m256i operand, flip;
  bool past;
};

OMBREL_SOFT_FADE_AVX2 __m256i SoftFadeLanes(const uint8_t* mask, int k, const uint8_t (&shuffle)[3][32],
                                            const SoftFadeLevel& l) {
  const __m256i window = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + kSoftFade.from[k][0]))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + kSoftFade.from[k][1])), 1);
  const __m256i m = _mm256_shuffle_epi8(window, _mm256_load_si256(reinterpret_cast<const __m256i*>(shuffle[k])));
  return l.past ? _mm256_xor_si256(_mm256_subs_epu8(m, l.operand), l.flip) : _mm256_subs_epu8(l.operand, m);
}

// T[w][x] + T[255 - w][y] in the high byte of each lane (the low byte is
// below 256, so the sum carries nothing into it).
OMBREL_SOFT_FADE_AVX2 __m256i SoftFadeHalf(__m256i w, __m256i x, __m256i y, const __m256i& pixel) {
  const __m256i high = _mm256_set1_epi16(static_cast<short>(0xFF00));
  const __m256i rest = _mm256_xor_si256(w, high);  // 256 (255 - w) + 1
  const __m256i a = _mm256_mulhi_epu16(w, _mm256_shuffle_epi8(x, pixel));
  const __m256i b = _mm256_mulhi_epu16(rest, _mm256_shuffle_epi8(y, pixel));
  return _mm256_add_epi16(_mm256_and_si256(a, high), b);
}

OMBREL_SOFT_FADE_AVX2 void SoftFadeGroupAvx2(uint8_t* d, const uint8_t* n, const uint8_t* o, const uint8_t* m,
                                             const SoftFadeLevel& l) {
  const __m256i high = _mm256_set1_epi16(static_cast<short>(0xFF00));
  const __m256i evenPixel = _mm256_load_si256(reinterpret_cast<const __m256i*>(kSoftFade.evenPixel));
  const __m256i oddPixel = _mm256_load_si256(reinterpret_cast<const __m256i*>(kSoftFade.oddPixel));
#pragma GCC unroll 3
  for (int k = 0; k < 3; ++k) {
    const __m256i we = SoftFadeLanes(m, k, kSoftFade.evenWeight, l);
    const __m256i wo = SoftFadeLanes(m, k, kSoftFade.oddWeight, l);
    __m256i* out = reinterpret_cast<__m256i*>(d + 32 * k);
    // Pixels the level has not reached keep the old picture, finished ones
    // take the new: most of a real fade.
    if (_mm256_testz_si256(_mm256_or_si256(we, wo), high)) {
      _mm256_storeu_si256(out, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(o + 32 * k)));
      continue;
    }
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(n + 32 * k));
    if (_mm256_testc_si256(_mm256_and_si256(we, wo), high)) {
      _mm256_storeu_si256(out, x);
      continue;
    }
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(o + 32 * k));
    const __m256i even = SoftFadeHalf(we, x, y, evenPixel), odd = SoftFadeHalf(wo, x, y, oddPixel);
    _mm256_storeu_si256(out, _mm256_blendv_epi8(_mm256_srli_epi16(even, 8), odd, high));
  }
}

__attribute__((target("avx2"))) void SoftFadeRowAvx2(uint8_t* d, const uint8_t* n, const uint8_t* o,
                                                     const uint8_t* m, size_t pixels, int level) {
  SoftFadeLevel l{};
  l.past = level > 255;
  const int operand = l.past ? std::min(level - 255, 255) : std::max(level, 0);
  l.operand = _mm256_set1_epi16(static_cast<short>(l.past ? operand << 8 : operand << 8 | 1));
  l.flip = _mm256_set1_epi16(static_cast<short>(0xFF01));
  size_t p = 0;
  for (; p + 32 <= pixels; p += 32) SoftFadeGroupAvx2(d + p * 3, n + p * 3, o + p * 3, m + p * 3, l);
  if (p == pixels) return;
  const size_t bytes = (pixels - p) * 3;
  alignas(32) uint8_t dc[96] = {}, nc[96] = {}, oc[96] = {}, mc[96] = {};
  std::memcpy(nc, n + p * 3, bytes);
  std::memcpy(oc, o + p * 3, bytes);
  std::memcpy(mc, m + p * 3, bytes);
  SoftFadeGroupAvx2(dc, nc, oc, mc, l);
  std::memcpy(d + p * 3, dc, bytes);
}
#endif

}  // namespace

void CopyImageRect(const ImageView& target, int x, int y, const ImageView& source, int sx, int sy, int w, int h) {
  if (!target.bits || !source.bits) return;
  if (sx < 0) { x -= sx; w += sx; sx = 0; }
  if (sy < 0) { y -= sy; h += sy; sy = 0; }
  if (x < 0) { sx -= x; w += x; x = 0; }
  if (y < 0) { sy -= y; h += y; y = 0; }
  w = std::min({w, source.width - sx, target.width - x});
  h = std::min({h, source.height - sy, target.height - y});
  if (w <= 0 || h <= 0) return;
  for (int row = 0; row < h; ++row)
    std::memcpy(target.PixelAt(x, y + row), source.PixelAt(sx, sy + row), static_cast<size_t>(w) * 3);
}

void ScrollImage(const ImageView& image, int dx, int dy) {
  if (!image.bits) return;
  int w = image.width - std::abs(dx);
  int h = image.height - std::abs(dy);
  if (w <= 0 || h <= 0) return;
  int fromX = std::max(0, -dx), toX = std::max(0, dx);
  // Rows move away from the side they came from, so walk against the motion.
  if (dy > 0) {
    for (int row = h - 1; row >= 0; --row)
      std::memmove(image.PixelAt(toX, row + dy), image.PixelAt(fromX, row), static_cast<size_t>(w) * 3);
  } else {
    int fromY = -dy;
    for (int row = 0; row < h; ++row)
      std::memmove(image.PixelAt(toX, row), image.PixelAt(fromX, row + fromY), static_cast<size_t>(w) * 3);
  }
}

void CrossFadeStep(const ImageView& out, const ImageView& next, const ImageView& old, const InclusiveRect& r,
                   int alpha, int parity) {
  const uint8_t* toNew = multiplyTable + (alpha << 8);
  const uint8_t* toOld = multiplyTable + ((255 - alpha) << 8);
  const int rowBytes = (r.right - r.left + 1) * 3;
  for (int y = r.top; y <= r.bottom; ++y) {
    uint8_t* o = out.PixelAt(r.left, y);
    const uint8_t* n = next.PixelAt(r.left, y);
    const uint8_t* d = old.PixelAt(r.left, y);
    int start = 0;
#if OMBREL_TRANSITION_AVX2
    if (UseAvx2()) start = static_cast<int>(CrossFadeRowAvx2(o, n, d, static_cast<size_t>(rowBytes), alpha, parity));
#endif
#if defined(__SSE2__)
    // Whole vectors from the row start keep each byte's parity.
    start += static_cast<int>(CrossFadeRowSse2(o + start, n + start, d + start, static_cast<size_t>(rowBytes - start), alpha, parity));
#endif
    for (int b = start + parity; b < rowBytes; b += 2) o[b] = static_cast<uint8_t>(toNew[n[b]] + toOld[d[b]]);
  }
}

void MaskWipeStep(const ImageView& display, const ImageView& next, const ImageView& mask, const InclusiveRect& r,
                  int threshold) {
  const int w = r.right - r.left + 1;
  for (int y = r.top; y <= r.bottom; ++y) {
    uint8_t* d = display.PixelAt(r.left, y);
    const uint8_t* n = next.PixelAt(r.left, y);
    uint8_t* m = mask.PixelAt(r.left, y);
#if OMBREL_TRANSITION_AVX2
    if (UseAvx2()) {
      MaskWipeRowAvx2(d, n, m, w, threshold);
      continue;
    }
#endif
#if defined(__SSE2__)
    MaskWipeRowSse2(d, n, m, w, threshold);
#else
    MaskWipePixels(d, n, m, 0, w, threshold);
#endif
  }
}

void SoftMaskFadeStep(const ImageView& display, const ImageView& next, const ImageView& old, const ImageView& mask,
                      const InclusiveRect& r, int level) {
  // Level only grows, so a pixel below the band still shows the old picture
  // and a finished one the new: blending every pixel by clamp(level - m)
  // leaves both as they are and needs no per-pixel flags.
  const size_t w = static_cast<size_t>(r.right - r.left + 1);
  for (int y = r.top; y <= r.bottom; ++y) {
    uint8_t* d = display.PixelAt(r.left, y);
    const uint8_t *n = next.PixelAt(r.left, y), *o = old.PixelAt(r.left, y), *m = mask.PixelAt(r.left, y);
#if OMBREL_TRANSITION_AVX2
    if (UseAvx2()) {
      SoftFadeRowAvx2(d, n, o, m, w, level);
      continue;
    }
#endif
    SoftFadeRowPortable(d, n, o, m, w, level);
  }
}

void FillMosaic(const ImageView& target, const ImageView& source, int block) {
  if (!target.bits || !source.bits || block < 1) return;
  const int w = std::min(target.width, source.width);
  const int h = std::min(target.height, source.height);
  // Memory rows run bottom-up, so block rows start at the bottom edge.
  for (int by = 0; by < h; by += block) {
    const uint8_t* sample = source.bits + static_cast<size_t>(by) * source.Stride();
    const int rows = std::min(block, h - by);
    uint8_t* first = target.bits + static_cast<size_t>(by) * target.Stride();
    for (int bx = 0; bx < w; bx += block) {
      const uint8_t* c = sample + bx * 3;
      const int cols = std::min(block, w - bx);
      uint8_t* p = first + bx * 3;
      for (int i = 0; i < cols; ++i, p += 3) {
        p[0] = c[0];
        p[1] = c[1];
        p[2] = c[2];
      }
    }
    for (int row = 1; row < rows; ++row)
      std::memcpy(first + static_cast<size_t>(row) * target.Stride(), first, static_cast<size_t>(w) * 3);
  }
}

void TileMask(Dib* target, const Dib* mask, int cellWidth) {
  if (!target->bits) return;
  if (!mask || !mask->bits || cellWidth <= 0 || mask->height <= 0) {
    std::memset(target->bits, 0, static_cast<size_t>(target->Stride()) * target->height);
    return;
  }
  for (int x = 0; x < target->width; x += cellWidth)
    for (int y = 0; y < target->height; y += mask->height) BitBlt(target, x, y, cellWidth, mask->height, mask, 0, 0);
}
