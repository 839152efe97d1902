// A 256-entry byte table held in four AVX-512 registers and looked up 64
// bytes at a time with byte permutes: the multiply-table rows of the blend
// kernels, and per-channel palette planes.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#include <cstdint>

#include "graphics/multiply_table.h"

// Always inlined: the callers are compiled for wider instruction sets, and a
// call across that difference would pass the registers through memory.
#define OMBREL_BYTE_TABLE_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi"), always_inline))

struct ByteTable {
  __m512i q0, q1, q2, q3;
};

OMBREL_BYTE_TABLE_TARGET inline ByteTable LoadByteTable(const uint8_t* t) {
  return {_mm512_loadu_si512(t), _mm512_loadu_si512(t + 64), _mm512_loadu_si512(t + 128), _mm512_loadu_si512(t + 192)};
}

// Row a of the multiply table: T[a][x] for every byte x.
OMBREL_BYTE_TABLE_TARGET inline ByteTable LoadMultiplyRow(int a) { return LoadByteTable(multiplyTable + (a << 8)); }

OMBREL_BYTE_TABLE_TARGET inline __m512i LookUp(const ByteTable& t, __m512i index) {
  const __m512i low = _mm512_permutex2var_epi8(t.q0, index, t.q1);
  const __m512i high = _mm512_permutex2var_epi8(t.q2, index, t.q3);
  return _mm512_mask_mov_epi8(low, _mm512_movepi8_mask(index), high);
}

#endif
