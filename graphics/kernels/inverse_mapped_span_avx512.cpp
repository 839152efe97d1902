// The turned draws' spans in AVX-512 with the byte permutes: sixteen pixels a
// step, gathered, or picked from source rows loaded whole when the steps are small.
#include <algorithm>
#include <cstring>

#include "graphics/kernels/blend_rows.h"
#include "graphics/kernels/inverse_mapped_avx512.h"
#include "graphics/kernels/inverse_mapped_internal.h"

#if defined(__x86_64__)

namespace inverse_mapped {
namespace {

// Byte permutations between sixteen three-byte pixels and sixteen dwords.
struct DwordPermutes {
  alignas(64) uint8_t pack[64];      // dword lane i's low three bytes to bytes 3i..3i+2
  alignas(64) uint8_t toDwords[64];  // bytes 3i..3i+2 to dword lane i
  constexpr DwordPermutes() : pack{}, toDwords{} {
    for (int j = 0; j < 64; ++j) {
      pack[j] = static_cast<uint8_t>(j < 48 ? (j / 3) * 4 + j % 3 : 0);
      toDwords[j] = static_cast<uint8_t>((j / 4) * 3 + (j % 4 < 3 ? j % 4 : 0));
    }
  }
};
constexpr DwordPermutes kDwordPermutes;

// Stores the first 48 bytes of v under the mask as 32 + 16 bytes: a 64-byte
// store would reach into the next block, whose target load would then wait
// for it to complete.
OMBREL_BW_TARGET inline void StorePixels48(uint8_t* out, uint64_t mask, __m512i v) {
  _mm256_mask_storeu_epi8(out, static_cast<__mmask32>(mask), _mm512_castsi512_si256(v));
  _mm_mask_storeu_epi8(out + 32, static_cast<__mmask16>(mask >> 32), _mm512_extracti32x4_epi32(v, 2));
}

// Stores the drawn ones of sixteen pixels packed in the first 48 bytes of v.
OMBREL_BW_TARGET inline void StoreDrawn(uint8_t* out, __mmask16 drawn, __m512i v) {
  if (drawn == 0xFFFF) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_castsi512_si256(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm512_extracti32x4_epi32(v, 2));
    return;
  }
  const uint64_t drawnBits = _pdep_u64(drawn, 0x249249249249ull);
  StorePixels48(out, drawnBits | (drawnBits << 1) | (drawnBits << 2), v);
}

// start + l * step in lane l, in 32 bits.
OMBREL_BW_TARGET inline __m512i LaneSteps16(int64_t start, int64_t step) {
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  return _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(start)),
                          _mm512_mullo_epi32(lanes, _mm512_set1_epi32(static_cast<int32_t>(step))));
}

// The reuse rule on a step of sixteen pixels: runs of equal samples take the
// result of their first lane; lane 0 compares with the sample carried from
// before the step. Each of `steps` passes settles one more lane of every run.
OMBREL_BW_TARGET __attribute__((always_inline)) inline __m512i SettleRuns16(__m512i result, __m512i offset, __mmask16 inside,
                                                                            __m512i carryOffset, __m512i carryResult, int steps) {
  const __mmask16 newRun = inside & ~_mm512_cmpeq_epi32_mask(offset, _mm512_alignr_epi32(offset, carryOffset, 15));
  __mmask16 pending = inside & ~newRun;
  for (int step = 0; step < steps; ++step, pending &= static_cast<__mmask16>(pending << 1)) {
    result = _mm512_mask_mov_epi32(result, pending, _mm512_alignr_epi32(result, carryResult, 15));
  }
  return result;
}

// Carries the sample and result of the step's last lane (of `n`) in lane 15.
OMBREL_BW_TARGET __attribute__((always_inline)) inline void CarryLast16(__m512i offset, __m512i final, int64_t n,
                                                                        __m512i* carryOffset, __m512i* carryResult) {
  if (n >= 16) {
    *carryOffset = offset, *carryResult = final;
    return;
  }
  const __m512i lastLane = _mm512_set1_epi32(static_cast<int32_t>(n - 1));
  *carryOffset = _mm512_permutexvar_epi32(lastLane, offset);
  *carryResult = _mm512_permutexvar_epi32(lastLane, final);
}

OMBREL_BW_TARGET inline void StoreCarry16(__m512i carryOffset, __m512i carryResult, ReuseCarry* carry) {
  carry->offset = _mm_cvtsi128_si32(_mm512_castsi512_si128(_mm512_alignr_epi32(carryOffset, carryOffset, 15)));
  carry->result = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm512_castsi512_si128(_mm512_alignr_epi32(carryResult, carryResult, 15))));
}

// Packs sixteen pixels, colours and masks loaded three bytes a pixel.
template <bool kBlended>
OMBREL_SPAN_TARGET __attribute__((always_inline)) inline __m512i PackedShares(__m512i colours, __m512i masks,
                                                                               const ByteTable& opacityRow) {
  alignas(64) static constexpr auto kPackIndex = [] {
    struct Table {
      uint8_t index[64];
    } t{};
    for (int j = 0; j < 64; ++j) t.index[j] = static_cast<uint8_t>((j / 4) * 3 + (j % 4 < 3 ? j % 4 : 64));
    return t;
  }();
  const __m512i ones = _mm512_set1_epi8(-1);
  const __m512i lastByte = SpreadDwordByte(3);
  const __m512i pixels = _mm512_permutex2var_epi8(colours, _mm512_load_si512(kPackIndex.index), masks);
  const __m512i clear = _mm512_xor_si512(pixels, ones);  // 255 - m in byte 3
  const __m512i w = _mm512_shuffle_epi8(kBlended ? LookUp(opacityRow, clear) : clear, lastByte);
  return _mm512_mask_mov_epi8(TimesWeight(pixels, w), 0x8888888888888888ull, _mm512_xor_si512(w, ones));
}

template <bool kBlended>
OMBREL_SPAN_TARGET void PackMaskedRows(const uint8_t* cellTop, ptrdiff_t stride, int width, int height,
                                       ptrdiff_t maskOffset, int opacity, uint32_t* packed) {
  const ByteTable opacityRow = LoadMultiplyRow(opacity);
  const int whole = width / 16 * 16;
  for (int row = 0; row < height; ++row) {
    const uint8_t* in = cellTop - row * stride;
    uint32_t* out = packed + static_cast<ptrdiff_t>(row) * width;
    // Whole groups are stored unmasked: a masked store costs several times a plain one.
    for (int x = 0; x < whole; x += 16) {
      const __mmask64 bytes = 0xFFFFFFFFFFFFull;
      _mm512_storeu_si512(out + x, PackedShares<kBlended>(_mm512_maskz_loadu_epi8(bytes, in + 3 * x),
                                                          _mm512_maskz_loadu_epi8(bytes, in + maskOffset + 3 * x), opacityRow));
    }
    if (const int n = width - whole; n > 0) {
      const __mmask64 bytes = (__mmask64{1} << (3 * n)) - 1;
      const __m512i group = PackedShares<kBlended>(_mm512_maskz_loadu_epi8(bytes, in + 3 * whole),
                                                   _mm512_maskz_loadu_epi8(bytes, in + maskOffset + 3 * whole), opacityRow);
      _mm512_mask_storeu_epi32(out + whole, static_cast<__mmask16>((1u << n) - 1), group);
    }
  }
}

// kWindows: when a step moves at most one source pixel across and little down
// (|uStep| <= 1.0, |vStep| <= kWindowRowStep), the sixteen lanes of a block
// fall within sixteen consecutive source columns of at most three rows; a load
// and a byte permute per row are then cheaper than the gather (with four rows
// or more the gather wins).

// Every one of the `count` pixels must sample inside the cell (the caller cuts
// the row to its exact span), so only the last block of a row is partial.
// kCopy: the result is the source pixel itself, so neither the target nor the
// reuse rule matters.
template <bool kPacked, bool kWindows, bool kCopy = false>
OMBREL_SPAN_TARGET void GeneralSpanAvx512(const GeneralSpan& g, uint8_t* out, int64_t u0, int64_t v0, int64_t uStep,
                                          int64_t vStep, int64_t count, ReuseCarry* carry) {
  constexpr int kPixelBytes = kPacked ? 4 : 3;
  const int64_t cellColumns = g.uLimit >> 16, cellRows = g.vLimit >> 16;
  const ptrdiff_t sourceRowStep = kPacked ? g.stride : -g.stride;
  int64_t uBlock = u0, vBlock = v0;
  __m512i u = LaneSteps16(u0, uStep), v = LaneSteps16(v0, vStep);
  const __m512i uStep16 = _mm512_set1_epi32(static_cast<int32_t>(uStep * 16));
  const __m512i vStep16 = _mm512_set1_epi32(static_cast<int32_t>(vStep * 16));
  const __m512i zero = _mm512_setzero_si512();
  const int32_t rowStep32 = static_cast<int32_t>(sourceRowStep);
  const __m512i rowStep = _mm512_set1_epi32(rowStep32);
  // Source offset = row * rowStep + col * pixel bytes, in one multiply-add of
  // 16-bit halves when the row step and the cell fit them.
  const bool pairedOffsets = rowStep32 >= -32768 && rowStep32 <= 32767 && cellColumns <= 32767 && cellRows <= 32767;
  const __m512i offsetFactors = _mm512_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(rowStep32) << 16) | kPixelBytes));
  const __m512i low24 = _mm512_set1_epi32(0xFFFFFF), ones = _mm512_set1_epi8(-1);
  const __m512i vkey = _mm512_set1_epi32(static_cast<int32_t>(g.key));
  const __m512i maskOffset = _mm512_set1_epi32(g.maskOffset), skipFlag = _mm512_set1_epi32(1 << 24);
  const __m512i firstByte = SpreadDwordByte(0);
  const __m512i lastByte = SpreadDwordByte(3);
  const __m512i toDwords = _mm512_load_si512(kDwordPermutes.toDwords), pack = _mm512_load_si512(kDwordPermutes.pack);
  const ByteTable opacity = LoadMultiplyRow(g.opacity), rest = LoadMultiplyRow(255 - g.opacity);
  const bool keyed = g.key != 0xFFFFFFFFu, masked = g.masked, additive = g.additive, blended = g.opacity < 255;
  const int runSteps = g.runSteps;
  const __mmask16 all = 0xFFFF;
  // Lane 15 of these holds the sample and result before the current block.
  __m512i carryOffset = _mm512_set1_epi32(carry->offset);
  __m512i carryResult = _mm512_set1_epi32(static_cast<int32_t>(carry->result));
  for (int64_t i = 0; i < count; i += 16, out += 48, uBlock += uStep * 16, vBlock += vStep * 16) {
    const bool whole = count - i >= 16;
    const __mmask16 inside = whole ? all : static_cast<__mmask16>((1u << (count - i)) - 1);
    const __m512i row = _mm512_srai_epi32(v, 16);
    __m512i offset, colBytes = zero;
    if (!kWindows && pairedOffsets) {
      offset = _mm512_madd_epi16(_mm512_mask_blend_epi16(0xAAAAAAAA, _mm512_srli_epi32(u, 16), v), offsetFactors);
    } else {
      const __m512i col = _mm512_srai_epi32(u, 16);
      colBytes = kPacked ? _mm512_slli_epi32(col, 2) : _mm512_add_epi32(col, _mm512_add_epi32(col, col));
      offset = _mm512_add_epi32(_mm512_mullo_epi32(row, rowStep), colBytes);
    }
    u = _mm512_add_epi32(u, uStep16);
    v = _mm512_add_epi32(v, vStep16);
    __m512i colour;
    if constexpr (kWindows) {
      // Inside lanes sample columns base .. base + 15 of rows top .. bottom.
      const int64_t uLast = uBlock + uStep * 15, vLast = vBlock + vStep * 15;
      const int64_t base = std::max<int64_t>(std::min(uBlock, uLast) >> 16, 0);
      const int64_t top = std::max<int64_t>(std::min(vBlock, vLast) >> 16, 0);
      const int64_t bottom = std::min<int64_t>(std::max(vBlock, vLast) >> 16, cellRows - 1);
      const int64_t available = (cellColumns - base) * kPixelBytes;
      const __mmask64 loaded = available >= 64 ? ~__mmask64{0} : (__mmask64{1} << available) - 1;
      const __m512i first = _mm512_sub_epi32(colBytes, _mm512_set1_epi32(static_cast<int32_t>(base * kPixelBytes)));
      const __m512i index = _mm512_add_epi32(_mm512_shuffle_epi8(first, firstByte), _mm512_set1_epi32(0x03020100));
      colour = zero;
      for (int64_t r = top; r <= bottom; ++r) {
        const uint8_t* at = g.cellTop + r * sourceRowStep + base * kPixelBytes;
        const __m512i window = available >= 64 ? _mm512_loadu_si512(at) : _mm512_maskz_loadu_epi8(loaded, at);
        const __m512i picked = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, index, window);
        if (top == bottom) {
          colour = picked;
        } else {
          const __mmask16 onRow = _mm512_cmpeq_epi32_mask(row, _mm512_set1_epi32(static_cast<int32_t>(r)));
          colour = _mm512_mask_mov_epi32(colour, onRow, picked);
        }
      }
    } else {
      colour = _mm512_mask_i32gather_epi32(zero, inside, offset, g.cellTop, 1);
    }
    if constexpr (kCopy) {
      const __mmask16 drawn =
          keyed ? inside & ~_mm512_cmpeq_epi32_mask(_mm512_and_si512(colour, low24), vkey) : inside;
      StoreDrawn(out, drawn, _mm512_maskz_permutexvar_epi8(~__mmask64{0}, pack, colour));
      continue;
    }
    const uint64_t laneBytes = _pdep_u64(inside, 0x249249249249ull);
    const __mmask64 insideBytes = laneBytes | (laneBytes << 1) | (laneBytes << 2);
    const __m512i targetBytes =
        whole ? _mm512_inserti32x4(_mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(out))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + 32)), 2)
              : _mm512_maskz_loadu_epi8(insideBytes, out);
    const __m512i target = _mm512_maskz_permutexvar_epi8(0x7777777777777777ull, toDwords, targetBytes);
    __m512i result;
    if (masked && kPacked) {
      // The source's share is packed already, the target's weight on top.
      result = _mm512_and_si512(additive ? _mm512_adds_epu8(target, colour)
                                         : _mm512_add_epi8(colour, TimesWeight(target, _mm512_shuffle_epi8(colour, lastByte))),
                                low24);
    } else {
      const __m512i clear = masked ? _mm512_xor_si512(_mm512_mask_i32gather_epi32(zero, inside, _mm512_add_epi32(offset, maskOffset),
                                                                                  g.cellTop, 1),
                                                      ones)
                                   : zero;
      result = BlendSamples(colour, target, clear, masked, additive, blended, keyed, opacity, rest, vkey);
    }

    // The count of passes is the same for the whole draw, so the loop costs
    // no mispredicted branches; a row's first block takes one more, as its
    // first lane may repeat the last sample of an earlier row whatever the
    // steps are.
    const __m512i final = SettleRuns16(result, offset, inside, carryOffset, carryResult, i == 0 ? runSteps + 1 : runSteps);
    const __mmask16 drawn = keyed ? inside & ~_mm512_test_epi32_mask(final, skipFlag) : inside;
    StoreDrawn(out, drawn, _mm512_maskz_permutexvar_epi8(~__mmask64{0}, pack, final));
    CarryLast16(offset, final, count - i, &carryOffset, &carryResult);
  }
  StoreCarry16(carryOffset, carryResult, carry);
}

// Sixteen three-byte pixels (48 bytes) to sixteen dwords and back without
// byte permutes: a dword permute puts each lane's twelve bytes in its 128 bits,
// where a byte shuffle spreads them.
OMBREL_BW_TARGET __attribute__((always_inline)) inline __m512i ToDwordsBw(__m512i bytes) {
  const __m512i lanes = _mm512_permutexvar_epi32(_mm512_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 9, 10, 11, 0), bytes);
  return _mm512_shuffle_epi8(lanes, _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1)));
}
OMBREL_BW_TARGET __attribute__((always_inline)) inline __m512i ToBytesBw(__m512i dwords) {
  const __m512i lanes = _mm512_shuffle_epi8(dwords, _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1)));
  return _mm512_permutexvar_epi32(_mm512_setr_epi32(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 15, 15, 15, 15), lanes);
}

// The gather form for AVX-512 without the byte permutes: sixteen pixels a
// step, the blend by exact products (T[a][x] = (x (257 a + 1)) >> 16 for
// a <= 254) where the other forms look the table up, masks gathered beside
// their colours. kCopy: the result is the sample itself; kBlended: opacity
// below 255 (draws that neither mask nor add always are).
template <bool kCopy, bool kMasked, bool kAdditive, bool kBlended, bool kKeyed>
OMBREL_BW_TARGET void GatherSpanBw(const GeneralSpan& g, uint8_t* out, int64_t u0, int64_t v0, int64_t uStep, int64_t vStep,
                                   int64_t count, ReuseCarry* carry) {
  __m512i u = LaneSteps16(u0, uStep), v = LaneSteps16(v0, vStep);
  const __m512i uStep16 = _mm512_set1_epi32(static_cast<int32_t>(uStep * 16));
  const __m512i vStep16 = _mm512_set1_epi32(static_cast<int32_t>(vStep * 16));
  const __m512i zero = _mm512_setzero_si512(), ones = _mm512_set1_epi8(-1);
  const int32_t rowStep = -g.stride;
  const bool pairedOffsets = rowStep >= -32768 && (g.uLimit >> 16) <= 32767 && (g.vLimit >> 16) <= 32767;
  const __m512i offsetFactors = _mm512_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(rowStep) << 16) | 3));
  const __m512i rowSteps = _mm512_set1_epi32(rowStep);
  const __m512i low24 = _mm512_set1_epi32(0xFFFFFF), skipFlag = _mm512_set1_epi32(1 << 24);
  const __m512i key = _mm512_set1_epi32(static_cast<int32_t>(g.key)), maskOffset = _mm512_set1_epi32(g.maskOffset);
  const __m512i firstByte = SpreadDwordByte(0);
  const __m512i opacityFactor = _mm512_set1_epi16(static_cast<int16_t>(257 * g.opacity + 1));
  const __m512i restFactor = _mm512_set1_epi16(static_cast<int16_t>(257 * (255 - g.opacity) + 1));
  const int runSteps = g.runSteps;
  __m512i carryOffset = _mm512_set1_epi32(carry->offset);
  __m512i carryResult = _mm512_set1_epi32(static_cast<int32_t>(carry->result));
  for (int64_t i = 0; i < count; i += 16, out += 48) {
    const bool whole = count - i >= 16;
    const __mmask16 inside = whole ? 0xFFFF : static_cast<__mmask16>((1u << (count - i)) - 1);
    const __m512i offset =
        pairedOffsets ? _mm512_madd_epi16(_mm512_mask_blend_epi16(0xAAAAAAAA, _mm512_srli_epi32(u, 16), v), offsetFactors)
                      : _mm512_add_epi32(_mm512_mullo_epi32(_mm512_srai_epi32(v, 16), rowSteps),
                                         _mm512_mullo_epi32(_mm512_srai_epi32(u, 16), _mm512_set1_epi32(3)));
    u = _mm512_add_epi32(u, uStep16);
    v = _mm512_add_epi32(v, vStep16);
    const __m512i colour = _mm512_mask_i32gather_epi32(zero, inside, offset, g.cellTop, 1);
    const uint64_t laneBytes = _pdep_u64(inside, 0x249249249249ull);
    const __mmask64 insideBytes = laneBytes | (laneBytes << 1) | (laneBytes << 2);
    if constexpr (kCopy) {
      const __mmask16 drawn = kKeyed ? inside & ~_mm512_cmpeq_epi32_mask(_mm512_and_si512(colour, low24), key) : inside;
      StoreDrawn(out, drawn, ToBytesBw(colour));
      continue;
    }
    const __m512i target = ToDwordsBw(_mm512_maskz_loadu_epi8(insideBytes, out));
    __m512i result;
    if constexpr (kMasked) {
      const __m512i gathered = _mm512_mask_i32gather_epi32(zero, inside, _mm512_add_epi32(offset, maskOffset), g.cellTop, 1);
      const __m512i m = _mm512_shuffle_epi8(gathered, firstByte);  // the mask's first byte in all four
      if constexpr (kBlended) {
        const __m512i w = TimesByFactor(_mm512_xor_si512(m, ones), opacityFactor);  // T[a][255 - m]
        result = kAdditive ? _mm512_adds_epu8(target, TimesWeight(colour, w)) : WeightedSum(colour, target, w);
      } else {
        result = kAdditive ? _mm512_adds_epu8(target, TimesByFactor(colour, ClearFactor(m))) : WeightedByMask(colour, target, m);
      }
    } else {
      const __m512i scaled = kBlended ? TimesByFactor(colour, opacityFactor) : colour;
      result = kAdditive ? _mm512_adds_epu8(target, scaled) : _mm512_add_epi8(scaled, TimesByFactor(target, restFactor));
    }
    if constexpr (kKeyed) {
      result = _mm512_mask_mov_epi32(_mm512_and_si512(result, low24), _mm512_cmpeq_epi32_mask(_mm512_and_si512(colour, low24), key),
                                     skipFlag);
    }
    // The reuse rule as in GeneralSpanAvx512.
    const __m512i final = SettleRuns16(result, offset, inside, carryOffset, carryResult, i == 0 ? runSteps + 1 : runSteps);
    const __mmask16 drawn = kKeyed ? inside & ~_mm512_test_epi32_mask(final, skipFlag) : inside;
    StoreDrawn(out, drawn, ToBytesBw(final));
    CarryLast16(offset, final, count - i, &carryOffset, &carryResult);
  }
  if constexpr (!kCopy) StoreCarry16(carryOffset, carryResult, carry);
}

template <bool kCopy, bool kMasked, bool kAdditive, bool kBlended>
SpanKernel GatherSpanBwOfKey(bool keyed) {
  return keyed ? GatherSpanBw<kCopy, kMasked, kAdditive, kBlended, true> : GatherSpanBw<kCopy, kMasked, kAdditive, kBlended, false>;
}

}  // namespace

// Mask images are first packed into one dword per pixel, so that each sample
// needs one gather, not two. The source's share of the blend depends on the
// source pixel alone, so it is taken here once per pixel: the colour bytes
// hold T[w][colour] and the top byte the target's weight 255 - w, where
// w = 255 - m, or T[255 - m][a] under opacity a. Rows run from the top;
// `packed` holds width * height entries.
void PackMaskedCell(const uint8_t* cellTop, ptrdiff_t stride, int width, int height, ptrdiff_t maskOffset,
                    int opacity, uint32_t* packed) {
  opacity < 255 ? PackMaskedRows<true>(cellTop, stride, width, height, maskOffset, opacity, packed)
                : PackMaskedRows<false>(cellTop, stride, width, height, maskOffset, opacity, packed);
}


SpanKernel ChooseSpanAvx512Bw(const GeneralSpan& g, bool copy) {
  const bool keyed = g.key != 0xFFFFFFFFu, blended = g.opacity < 255;
  if (copy) return GatherSpanBwOfKey<true, false, false, false>(keyed);
  // Masked draws have no key; draws that neither mask nor add are always blended.
  if (g.masked) {
    if (g.additive) return blended ? GatherSpanBw<false, true, true, true, false> : GatherSpanBw<false, true, true, false, false>;
    return blended ? GatherSpanBw<false, true, false, true, false> : GatherSpanBw<false, true, false, false, false>;
  }
  if (g.additive) return blended ? GatherSpanBwOfKey<false, false, true, true>(keyed) : GatherSpanBwOfKey<false, false, true, false>(keyed);
  return GatherSpanBwOfKey<false, false, false, true>(keyed);
}

bool SpanAvx512BwRuns() {
  static const bool runs = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("bmi2");
  return runs && BlendKernelLimit() >= BlendKernels::kAvx512;
}

SpanKernel ChooseSpanAvx512(bool packed, bool window, bool copy) {
  if (copy) return window ? GeneralSpanAvx512<false, true, true> : GeneralSpanAvx512<false, false, true>;
  if (window) return packed ? GeneralSpanAvx512<true, true> : GeneralSpanAvx512<false, true>;
  return packed ? GeneralSpanAvx512<true, false> : GeneralSpanAvx512<false, false>;
}

}  // namespace inverse_mapped

#endif
