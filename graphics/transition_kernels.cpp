// Pixel kernels of the transitions: AVX2 forms where the machine has them and
// plain loops through the multiply table otherwise, with every copy clipped.
#include "graphics/transition_kernels.h"

#include <algorithm>
#include <cstring>

#include "graphics/bit_blt.h"
#include "graphics/blend_rows.h"
#include "graphics/dib.h"
#include "graphics/multiply_table.h"

#if defined(__x86_64__)
#define OMBREL_TRANSITION_AVX2 1
#include <immintrin.h>
#endif

using platform::ImageView;

namespace {

bool vectorKernelsAllowed = true;

#if OMBREL_TRANSITION_AVX2
bool UseAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has && vectorKernelsAllowed;
}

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

#if OMBREL_TRANSITION_AVX2
__attribute__((target("avx2"))) size_t SoftFadeWeightsAvx2(uint8_t* w, size_t count, int level) {
  const __m256i below = _mm256_set1_epi8(static_cast<char>(std::clamp(level, 0, 255)));
  const __m256i past = _mm256_set1_epi8(static_cast<char>(std::clamp(level - 255, 0, 255)));
  const __m256i all = _mm256_set1_epi8(static_cast<char>(0xFF));
  size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + i));
    __m256i r = level <= 255 ? _mm256_subs_epu8(below, m) : _mm256_sub_epi8(all, _mm256_subs_epu8(m, past));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + i), r);
  }
  return i;
}
#endif

// Soft-fade weights from the mask values copied to all three channels:
// clamp(level - m, 0, 255), in saturating byte arithmetic.
void SoftFadeWeights(uint8_t* w, size_t count, int level) {
  size_t i = 0;
#if OMBREL_TRANSITION_AVX2
  if (UseAvx2()) i = SoftFadeWeightsAvx2(w, count, level);
#endif
  if (level <= 255) {
    const uint8_t l = static_cast<uint8_t>(std::max(level, 0));
    for (; i < count; ++i) w[i] = w[i] < l ? static_cast<uint8_t>(l - w[i]) : 0;
  } else {
    const uint8_t c = static_cast<uint8_t>(std::min(level - 255, 255));
    for (; i < count; ++i) w[i] = static_cast<uint8_t>(255 - (w[i] > c ? w[i] - c : 0));
  }
}

}  // namespace

void UseVectorTransitionKernels(bool allowed) { vectorKernelsAllowed = allowed; }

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
    MaskWipePixels(d, n, m, 0, w, threshold);
  }
}

void SoftMaskFadeStep(const ImageView& display, const ImageView& next, const ImageView& old, const ImageView& mask,
                      uint8_t* weights, const InclusiveRect& r, int level) {
  // Level only grows, so a pixel below the band still shows the old picture
  // and a finished one the new: blending every pixel by clamp(level - m)
  // leaves both as they are and needs no per-pixel flags.
  const int w = r.right - r.left + 1;
  const size_t bytes = static_cast<size_t>(w) * 3;
  for (int y = r.top; y <= r.bottom; ++y) {
    MaskWeights(mask.PixelAt(r.left, y), static_cast<size_t>(w), weights);
    SoftFadeWeights(weights, bytes, level);
    BlendRowWeighted(display.PixelAt(r.left, y), next.PixelAt(r.left, y), old.PixelAt(r.left, y), weights, bytes);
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
