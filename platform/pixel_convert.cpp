// BGR to xRGB rows: one shuffle puts a zero byte after every pixel, sixteen
// pixels a pass (SSSE3, taken when the processor has it); the scalar form
// ends the row and decides what is right.
#include "platform/pixel_convert.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define OMBREL_PIXEL_SSSE3 1
#endif

namespace platform {
namespace {

#ifdef OMBREL_PIXEL_SSSE3
__attribute__((target("ssse3"))) size_t ConvertSsse3(const uint8_t* in, uint32_t* out, size_t pixels) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  size_t i = 0;
  // Each 16-byte load uses 12 bytes, so a pass reads 4 bytes past its 48;
  // stop while that still lies inside the row.
  for (; i + 18 <= pixels; i += 16) {
    const uint8_t* p = in + i * 3;
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12));
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 24));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 36));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_shuffle_epi8(a, spread));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), _mm_shuffle_epi8(b, spread));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_shuffle_epi8(c, spread));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 12), _mm_shuffle_epi8(d, spread));
  }
  return i;
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

}  // namespace

void ConvertBgrToXrgbScalar(const uint8_t* in, uint32_t* out, size_t pixels) {
  for (size_t x = 0; x < pixels; ++x, in += 3) out[x] = (uint32_t{in[2]} << 16) | (uint32_t{in[1]} << 8) | in[0];
}

void ConvertBgrToXrgb(const uint8_t* in, uint32_t* out, size_t pixels) {
  size_t done = 0;
#ifdef OMBREL_PIXEL_SSSE3
  if (HasSsse3()) done = ConvertSsse3(in, out, pixels);
#endif
  ConvertBgrToXrgbScalar(in + done * 3, out + done, pixels - done);
}

}  // namespace platform
